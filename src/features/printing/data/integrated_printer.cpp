/*
 * Prints a receipt by passing its rows, as plain maps, to the native printer channel. No ESC/POS
 * bytes are built here: the layout flags travel with each row and the width goes along as a column
 * count.
 */
#include "features/printing/data/integrated_printer.h"

#include "core/errors.h"
#include "features/printing/data/printer_channel.h"
#include "features/printing/data/ticket.h"

#include <QVariantList>

namespace verallo {

namespace {

QVariantMap rowMap(const TicketRow& row) {
    return {{QStringLiteral("left"), row.left},
            {QStringLiteral("right"), row.right ? QVariant(*row.right) : QVariant()},
            {QStringLiteral("center"), row.center},
            {QStringLiteral("bold"), row.bold},
            {QStringLiteral("big"), row.big},
            {QStringLiteral("rule"), row.rule}};
}

} // namespace

IntegratedPrinter::IntegratedPrinter(std::shared_ptr<PrinterChannel> channel)
    : m_channel(std::move(channel)) {}

QCoro::Task<> IntegratedPrinter::printReceipt(Receipt receipt) {
    const auto channel = m_channel;
    QVariantList rows;
    for (const TicketRow& row : ticketRows(receipt))
        rows.append(rowMap(row));
    std::optional<QString> nativeFailure;
    try {
        co_await channel->invoke(QStringLiteral("print"),
                                 {{QStringLiteral("width"), kColumns}, {QStringLiteral("rows"), rows}});
    } catch (const PlatformChannelError& error) {
        nativeFailure = error.message();
    }
    if (nativeFailure)
        throw StateError(QStringLiteral("PRINTER_INTEGRATED ") + *nativeFailure);
}

} // namespace verallo

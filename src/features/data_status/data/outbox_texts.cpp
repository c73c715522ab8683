/*
 * Turns outbox records and the stored sync time into the Spanish words shown to the user. Nothing
 * is kept between calls but one constant table, so the functions can be called in any order.
 * Unknown kinds and unreadable payloads fall back to a general text or a count instead of raising
 * an error. parseLastSync reads the stored time and lastSyncWhen words it.
 */
#include "features/data_status/data/outbox_texts.h"

#include "core/json/json.h"
#include "core/json/json_decimal.h"
#include "core/money/money.h"
#include "core/time/spanish_dates.h"

#include <map>

namespace verallo {

QString outboxKindLabel(const QString& kind, const QString& payload) {
    if (kind == QLatin1String("create_sale")) {
        // Counted as the cart counts them: units (2,5 for 2.5 kg), not lines.
        Decimal items(0);
        // With exceptions turned off, malformed text gives a discarded value, which is not an
        // object: the sum stays 0 and takes the plural.
        const Json parsed = Json::parse(payload.toStdString(), nullptr, false);
        if (parsed.is_object() && parsed.contains("p_items") && parsed["p_items"].is_array())
            for (const Json& item : parsed["p_items"]) {
                // Stays 1 when the item has no quantity or reading it throws: items of 2.5, an
                // unreadable one and 1 sum to 4.5.
                Decimal quantity(1);
                try {
                    if (item.is_object() && item.contains("quantity"))
                        quantity = decimalFromJson(item["quantity"]);
                } catch (...) {
                    // An unreadable quantity still is a line of the sale: it counts as one.
                }
                items = items + quantity;
            }
        return QStringLiteral("Venta local · ") + Money::qty(items) + QLatin1Char(' ') +
               (items == Decimal(1) ? QStringLiteral("artículo") : QStringLiteral("artículos"));
    }
    static const std::map<QString, QString> labels{
        {QStringLiteral("cash_movement"), QStringLiteral("Movimiento de caja")},
        {QStringLiteral("start_shift"), QStringLiteral("Inicio de turno")},
        {QStringLiteral("close_shift"), QStringLiteral("Cierre de turno")},
        {QStringLiteral("collect_sale"), QStringLiteral("Cobro de venta")},
        {QStringLiteral("uncollect_sale"), QStringLiteral("Deshacer cobro")},
        {QStringLiteral("undo_sale"), QStringLiteral("Deshacer venta")},
        {QStringLiteral("receive_goods"), QStringLiteral("Recepción de mercancía")},
    };
    // A kind that is not in the table still gets a row title, so an operation is not left without
    // words.
    const auto found = labels.find(kind);
    return found == labels.end() ? QStringLiteral("Operación pendiente") : found->second;
}

QString outboxStatusLabel(OutboxStatus status) {
    switch (status) {
    case OutboxStatus::Pending:
        return QStringLiteral("Pendiente");
    case OutboxStatus::Syncing:
        return QStringLiteral("Enviando");
    case OutboxStatus::Conflict:
        return QStringLiteral("Por revisar");
    case OutboxStatus::Failed:
        return QStringLiteral("No se pudo enviar");
    case OutboxStatus::Synced:
        break;
    }
    return QStringLiteral("Enviada");
}

QString lastSyncWhen(const QDateTime& at, const QDateTime& now) {
    const QDateTime local = at.toLocalTime();
    const QString time = local.toString(QStringLiteral("H:mm"));
    // Calendar days are compared, not elapsed hours: a sync at 23:50 seen at 0:10 already shows
    // its date. Both sides are made local first, since a UTC date can differ from the user's.
    if (local.date() == now.toLocalTime().date())
        return QStringLiteral("hoy ") + time;
    return QStringLiteral("%1 de %2 %3")
        .arg(local.date().day())
        .arg(spanishShortMonthName(local.date().month()), time);
}

std::optional<QDateTime> parseLastSync(const std::optional<QString>& stored) {
    if (!stored)
        return std::nullopt;
    // Text that does not read in the format with milliseconds gets a second try without them
    // before it counts as no time.
    QDateTime at = QDateTime::fromString(*stored, Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(*stored, Qt::ISODate);
    if (!at.isValid())
        return std::nullopt;
    return at;
}

} // namespace verallo

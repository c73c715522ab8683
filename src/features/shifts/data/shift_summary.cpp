/*
 * Turns shift data into display lines, with no widgets involved. summaryLines walks the server's
 * summary from top to bottom and hands each cash or transfer code to cashRowLines, while the
 * smaller functions at the end format floats, moves and team shifts for their lists. The JSON is
 * read through helpers that answer a missing key or a wrong type with zero or an empty container,
 * so the builders need few checks of their own. Expected amounts and differences are taken from
 * the server as given; nothing here recalculates them.
 */
#include "features/shifts/data/shift_summary.h"

#include "core/errors.h"
#include "core/json/json_fields.h"
#include "core/money/money.h"
#include "core/money/pay_method.h"
#include "core/time/spanish_dates.h"
#include "features/payments/data/payment_config.h"
#include "features/shifts/data/cash_codes.h"
#include "features/shifts/data/shift_info.h"
#include "features/shifts/data/shift_lists.h"

namespace verallo {

namespace {

// The true minus sign, not the keyboard hyphen; a text compared with these lines needs the same
// character.
const QString kMinus = QStringLiteral("\u2212");
const QString kPlus = QStringLiteral("+");

// An amount of the summary; absent or unreadable is 0.
Decimal amount(const Json& value) {
    try {
        return Money::parse(value);
    } catch (const FormatException&) {
        // A summary is shown as far as it reads: an amount the server wrote otherwise counts as nothing.
        return Decimal(0);
    }
}

// The type is tested first because value() throws on JSON that is not an object.
Decimal amountAt(const Json& object, const char* key) {
    return object.is_object() ? amount(object.value(key, Json())) : Decimal(0);
}

// For keys known only at run time, such as payment codes. The temporary string lives until the
// inner call returns.
Decimal amountAt(const Json& object, const QString& key) {
    return amountAt(object, sstr(key).c_str());
}

// The result is an object in every case, so callers can test empty() or look up keys without
// asking for the type again.
Json objectAt(const Json& summary, const char* key) {
    const Json value = summary.is_object() ? summary.value(key, Json()) : Json();
    return value.is_object() ? value : Json::object();
}

Json listAt(const Json& summary, const char* key) {
    const Json value = summary.is_object() ? summary.value(key, Json()) : Json();
    return value.is_array() ? value : Json::array();
}

// A missing, empty or non-text currency falls back to the app's own label.
QString baseCurrencyOf(const Json& summary) {
    const Json given = summary.is_object() ? summary.value("base_currency", Json()) : Json();
    if (given.is_string() && !given.get<std::string>().empty())
        return qstr(given.get<std::string>());
    return Money::baseCurrencyLabel();
}

SummaryLine row(QString left, QString right, bool bold = false) {
    return SummaryLine{SummaryLine::Kind::Row, std::move(left), std::move(right), bold, LineTone::Plain};
}

SummaryLine heading(const char* text) {
    return SummaryLine{SummaryLine::Kind::Heading, QString::fromUtf8(text), {}, true, LineTone::Plain};
}

SummaryLine divider() {
    return SummaryLine{SummaryLine::Kind::Divider, {}, {}, false, LineTone::Plain};
}

QString methodOf(const Json& byMethodRow) {
    return byMethodRow.is_object() && byMethodRow.contains("method") ? jsonText(byMethodRow["method"])
                                                                     : QString();
}

} // namespace

QList<SummaryLine> summaryLines(const Json& summary, const PaymentConfig& config, bool live) {
    QList<SummaryLine> lines;
    const QString base = baseCurrencyOf(summary);
    const Json countValue = summary.is_object() ? summary.value("sales_count", Json()) : Json();
    // The count goes through the same lenient reading as the amounts, so an unreadable one gives
    // 0. The noun follows the number: 1 gives "1 venta", while 0 and 8 give "ventas".
    const int count = countValue.is_null() ? 0 : int(amount(countValue).toInt64());
    lines << SummaryLine{SummaryLine::Kind::Headline,
                         Money::cur(amountAt(summary, "revenue_base"), base) + QStringLiteral(" en ") +
                             QString::number(count) +
                             (count == 1 ? QStringLiteral(" venta") : QStringLiteral(" ventas")),
                         {},
                         true,
                         LineTone::Plain};
    const Decimal pending = amountAt(summary, "pending_base");
    // Nothing to collect means no line at all, rather than a line with zero.
    if (pending > Decimal(0))
        lines << SummaryLine{SummaryLine::Kind::Pending,
                             QStringLiteral("Pendiente de cobro: ") + Money::cur(pending, base),
                             {},
                             false,
                             LineTone::Plain};

    lines << heading("Se hizo");
    const Json byMethod = listAt(summary, "by_method");
    QStringList codes = shiftCodes(config, summary);
    // Methods that appear in the summary but not among the shift's codes are added at the end, so
    // their money is not left out. With codes A and B and rows for B and C, the order becomes A,
    // B, C.
    for (const Json& each : byMethod) {
        const QString method = methodOf(each);
        if (!codes.contains(method))
            codes << method;
    }
    // One line is made per matching row, not per code: a method with rows in two currencies gets
    // two lines. A code without a row, such as A in the case above, gets a single line with zero.
    for (const QString& code : codes) {
        bool any = false;
        for (const Json& each : byMethod) {
            if (methodOf(each) != code)
                continue;
            any = true;
            QString left = methodLabel(code);
            if (each.contains("sales") && !each["sales"].is_null())
                left += QStringLiteral(" · ") + jsonText(each["sales"]);
            const Json currency = each.value("currency", Json());
            // The currency named by the row wins; the code's usual one is used just when the row
            // gives none.
            const QString shown = currency.is_string() && !currency.get<std::string>().empty()
                                      ? qstr(currency.get<std::string>())
                                      : codeCurrency(code);
            lines << row(left, Money::amount(amountAt(each, "paid_in_currency")) + QLatin1Char(' ') + shown);
        }
        if (!any)
            lines << row(methodLabel(code),
                         Money::amount(Decimal(0)) + QLatin1Char(' ') + codeCurrency(code));
    }

    // Kept in a local because items() refers to the object it walks and does not own it; on a
    // temporary the loop would read destroyed data.
    const Json cash = objectAt(summary, "cash");
    if (!cash.empty()) {
        lines << divider() << heading("Cuadre de efectivo");
        for (const auto& [code, reconciliation] : cash.items())
            lines << cashRowLines(qstr(code), reconciliation, summary, false);
    }
    const Json transfers = objectAt(summary, "transfers");
    if (!transfers.empty()) {
        lines << divider() << heading("Cuadre de transferencias");
        for (const auto& [code, reconciliation] : transfers.items())
            lines << cashRowLines(qstr(code), reconciliation, summary, true);
    }
    const Json movements = listAt(summary, "movements");
    if (!movements.empty()) {
        lines << divider() << heading("Movimientos de caja");
        for (const Json& move : movements) {
            // Everything except "out" is shown with a plus. An entry that is not an object has no
            // reason and an amount of 0.
            const bool out = move.is_object() && move.value("kind", Json()) == "out";
            const QString method = move.is_object() ? jsonText(move.value("method", Json(""))) : QString();
            lines << row(move.is_object() ? jsonText(move.value("reason", Json(""))) : QString(),
                         (out ? kMinus : kPlus) + Money::amount(amountAt(move, "amount")) + QLatin1Char(' ') +
                             codeCurrency(method));
        }
    }
    if (live)
        lines << SummaryLine{SummaryLine::Kind::Note,
                             QStringLiteral("El cuadre se calcula al terminar el turno."),
                             {},
                             false,
                             LineTone::Secondary};
    return lines;
}

// The parts are shown to explain the result, not to compute it. With a float of 1000, sales of
// 2500, 200 put in and 300 taken out, those four lines come from the summary, while the expected
// line prints what the reconciliation holds, even if it is not 3400.
QList<SummaryLine> cashRowLines(const QString& code, const Json& reconciliation, const Json& summary,
                                bool transfer) {
    const QString baseCode = baseCashCode(baseCurrencyOf(summary));
    const QString currency = codeCurrency(code);
    const Json openingExtra = objectAt(summary, "opening_extra");
    Decimal opening = amountAt(openingExtra, code);
    // "opening_cash" belongs to the base cash code alone. With 500 there and 20 under another code
    // in "opening_extra", the base code shows 500 and the other one 20.
    if (code == baseCode)
        opening += amountAt(summary, "opening_cash");
    // A code may have several rows, so they are added up: 300 and 200 give 500. For a transfer
    // neither this sum nor the float is shown.
    Decimal sales = 0;
    for (const Json& each : listAt(summary, "by_method"))
        if (methodOf(each) == code)
            sales += amountAt(each, "paid_in_currency");
    const Decimal in = amountAt(objectAt(summary, "cash_in"), code);
    const Decimal out = amountAt(objectAt(summary, "cash_out"), code);

    QList<SummaryLine> lines;
    lines << SummaryLine{SummaryLine::Kind::MethodTitle, methodLabel(code), {}, true, LineTone::Plain};
    if (!transfer) {
        lines << row(QStringLiteral("Fondo inicial"), Money::cur(opening, currency));
        lines << row(QStringLiteral("Ventas en efectivo"), kPlus + Money::cur(sales, currency));
    }
    // Moves in and out appear just when above zero, whereas the float and the sales of a cash code
    // are shown even at 0.
    if (in > Decimal(0))
        lines << row(QStringLiteral("Entradas de caja"), kPlus + Money::cur(in, currency));
    if (out > Decimal(0))
        lines << row(QStringLiteral("Salidas de caja"), kMinus + Money::cur(out, currency));
    lines << row(transfer ? QStringLiteral("Debe haber llegado") : QStringLiteral("Efectivo esperado"),
                 Money::cur(amountAt(reconciliation, "expected"), currency), true);
    // A missing or null count means that nothing was counted and gives no line; a count of 0 is a
    // real result and is shown.
    if (reconciliation.is_object() && reconciliation.contains("counted") &&
        !reconciliation["counted"].is_null())
        lines << row(transfer ? QStringLiteral("Escrito al cerrar") : QStringLiteral("Efectivo contado"),
                     Money::cur(amountAt(reconciliation, "counted"), currency));
    if (reconciliation.is_object() && reconciliation.contains("difference") &&
        !reconciliation["difference"].is_null()) {
        const Decimal difference = amountAt(reconciliation, "difference");
        QString text;
        // The word carries the sign, so a shortage is negated before it is printed: -50 reads
        // "Faltan" with 50, and 50 reads "Sobran" with 50. Just an exact zero gets the good tone;
        // a surplus is marked as bad too.
        if (difference.isZero())
            text = QStringLiteral("Cuadra exacto");
        else if (difference > Decimal(0))
            text = QStringLiteral("Sobran ") + Money::cur(difference, currency);
        else
            text = QStringLiteral("Faltan ") + Money::cur(-difference, currency);
        lines << SummaryLine{SummaryLine::Kind::Difference,
                             text,
                             {},
                             true,
                             difference.isZero() ? LineTone::Good : LineTone::Bad};
    }
    return lines;
}

// A time that is already local is not shifted by the conversion, so callers may pass either kind.
QString shiftClock(const QDateTime& at) {
    const QDateTime local = at.toLocalTime();
    return QStringLiteral("%1 %2, %3")
        .arg(local.date().day())
        .arg(spanishShortMonthName(local.date().month()), local.toString(QStringLiteral("HH:mm")));
}

QString fundText(const ShiftInfo& shift) {
    QStringList parts;
    // An opening of 0 is left out when an extra float follows: 0 with an extra 20 shows just the
    // 20. Without extras the 0 is printed, so the text is never empty.
    if (shift.opening > Decimal(0) || shift.extra.empty())
        parts << Money::cup(shift.opening);
    for (const auto& [code, amount] : shift.extra)
        parts << Money::amount(amount) + QLatin1Char(' ') + codeCurrency(code);
    return parts.join(QStringLiteral(" + "));
}

MoveLine moveLine(const CashMove& move) {
    MoveLine line;
    line.out = move.kind == QLatin1String("out");
    line.title = move.reason;
    line.subtitle = shiftClock(move.at);
    // An empty `pending` equals none of these statuses, so a move listed by the server gets the
    // time alone.
    if (move.pending == OutboxStatus::Failed || move.pending == OutboxStatus::Conflict)
        line.subtitle += QStringLiteral(" · no se pudo enviar");
    else if (move.pending == OutboxStatus::Pending || move.pending == OutboxStatus::Syncing)
        line.subtitle += QStringLiteral(" · pendiente de enviar");
    // The sign comes from the kind of move, not from the amount.
    line.amount = (line.out ? kMinus : kPlus) + Money::amount(move.amount) + QLatin1Char(' ') +
                  codeCurrency(move.method);
    return line;
}

TeamShiftLine teamShiftLine(const ShiftEntry& entry, const std::map<QString, QString>& names) {
    TeamShiftLine line;
    line.open = !entry.endedAt.has_value();
    const auto name = names.find(entry.userId);
    // Trimming serves just the test for a blank name; a name that passes is shown exactly as
    // stored.
    line.title =
        name != names.end() && !name->second.trimmed().isEmpty() ? name->second : QStringLiteral("Usuario");
    line.subtitle = shiftClock(entry.startedAt) + QStringLiteral(" → ") +
                    (entry.endedAt ? shiftClock(*entry.endedAt) : QStringLiteral("en turno ahora"));
    return line;
}

} // namespace verallo

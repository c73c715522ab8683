/*
 * Turns what is typed and tapped on the shift sheets into checked values, and counts the queued
 * operations those sheets report on. The readers and CashMoveForm::submit share one contract: the
 * variant holds either the finished answer or the message for the first problem found, so nothing
 * half-read leaves them. The functions are pure and touch neither widgets nor the database.
 * CashMoveForm alone keeps state, its method and shortcut, which must be chosen before submit is
 * called.
 */
#include "features/shifts/data/shift_forms.h"

#include "core/money/money.h"
#include "core/money/number_input.h"
#include "core/money/pay_method.h"
#include "core/text/visible.h"

namespace verallo {

namespace {

// A code with no entry in the map reads the same as a blank field, so callers need only test for
// an empty text.
QString textOf(const std::map<QString, QString>& texts, const QString& code) {
    const auto found = texts.find(code);
    return found == texts.end() ? QString() : found->second.trimmed();
}

} // namespace

// With codes A and B, base A and texts "50" and "0", the result is opening 50 and no extra floats;
// with "20" for B, extra holds (B, 20).
std::variant<OpeningFloats, QString> readOpeningFloats(const QStringList& codes, const QString& baseCode,
                                                       const std::map<QString, QString>& texts) {
    OpeningFloats floats;
    for (const QString& code : codes) {
        const QString text = textOf(texts, code);
        if (text.isEmpty())
            continue;
        const std::optional<Decimal> amount = Money::tryParseAmount(text);
        // A negative float would make the count at closing show money that never was there.
        if (!amount || (code == baseCode && amount->isNegative()))
            return QStringLiteral("Revisa el fondo de ") + methodLabel(code);
        // An empty refusal means the amount passed the rule; any other text goes back to the
        // caller as the message.
        if (QString refusal = refusalOf(
                *amount, NumberRule::money(QStringLiteral("Fondo de ") + methodLabel(code)).signedValue());
            !refusal.isEmpty())
            return refusal;
        if (code == baseCode)
            floats.opening = *amount;
        else if (*amount > Decimal(0))
            floats.extra.emplace_back(code, *amount);
    }
    return floats;
}

// Unlike the opening floats, zeros are kept, so a successful count holds one pair for each code:
// "50" and "0" give both (A, 50) and (B, 0). The closing can thus tell a counted zero from a field
// nobody filled in, which is refused.
std::variant<ClosingCount, QString>
readClosingCount(const QStringList& codes, const std::map<QString, QString>& texts, const QString& note) {
    ClosingCount count;
    for (const QString& code : codes) {
        const QString text = textOf(texts, code);
        if (text.isEmpty())
            return QStringLiteral("Falta ") + methodLabel(code) + QStringLiteral(". Si no hubo nada, pon 0");
        const std::optional<Decimal> amount = Money::tryParseAmount(text);
        if (!amount || amount->isNegative())
            return QStringLiteral("Revisa ") + methodLabel(code);
        if (QString refusal = refusalOf(*amount, NumberRule::money(methodLabel(code))); !refusal.isEmpty())
            return refusal;
        count.counted.emplace_back(code, *amount);
    }
    const QString trimmed = note.trimmed();
    if (!trimmed.isEmpty())
        count.note = trimmed;
    return count;
}

// A sale in conflict still counts here, because only Failed and Synced are left out; waitingOps
// would not count it. Two pending sales, one in conflict and one failed give 3 here and 2 there.
int unsentSalesCount(const QList<OutboxOp>& ops) {
    int count = 0;
    for (const OutboxOp& op : ops)
        if (op.kind == QLatin1String("create_sale") && op.status != OutboxStatus::Failed &&
            op.status != OutboxStatus::Synced)
            ++count;
    return count;
}

int waitingOps(const QList<OutboxOp>& ops, const QString& kind) {
    int count = 0;
    for (const OutboxOp& op : ops)
        if (op.kind == kind && (op.status == OutboxStatus::Pending || op.status == OutboxStatus::Syncing))
            ++count;
    return count;
}

QString unsentSalesWarning(int count) {
    return QString::number(count) +
           (count == 1 ? QStringLiteral(" venta está guardada") : QStringLiteral(" ventas están guardadas")) +
           QStringLiteral(" en este teléfono y aún no llegó al servidor, así que no entra en el cuadre. "
                          "Conéctate a internet y espera a que se envíe, o termina igual.");
}

// The labels double as keys: submit finds the category by comparing whole labels, and
// chooseShortcut tests how they begin. A changed label must keep both working. A kind other than
// "out" gets the short list.
QList<MoveShortcut> moveShortcuts(const QString& kind) {
    if (kind == QLatin1String("out"))
        return {{QStringLiteral("Mercancía"), QStringLiteral("mercancia")},
                {QStringLiteral("Transporte"), QStringLiteral("transporte")},
                {QStringLiteral("Servicios"), QStringLiteral("servicios")},
                {QStringLiteral("Alquiler"), QStringLiteral("alquiler")},
                {QStringLiteral("Otro gasto"), QStringLiteral("otros")},
                {QStringLiteral("Retiro del dueño"), std::nullopt},
                {QStringLiteral("Cambio"), std::nullopt}};
    return {{QStringLiteral("Cambio"), std::nullopt}, {QStringLiteral("Otro"), std::nullopt}};
}

// The parameters have been moved from by the time the body runs, so it must use the members. A
// preselected code that is not on offer gives way to the first code; with no codes at all it stays
// as given.
CashMoveForm::CashMoveForm(QString kind, QStringList codes, QString preselected)
    : m_kind(std::move(kind)), m_codes(std::move(codes)), m_method(std::move(preselected)) {
    if (!m_codes.contains(m_method) && !m_codes.isEmpty())
        m_method = m_codes.first();
}

// An unknown code leaves the earlier choice in place, so the method cannot leave the offered
// codes.
void CashMoveForm::chooseMethod(const QString& code) {
    if (m_codes.contains(code))
        m_method = code;
}

// The prefix covers both "Otro" and "Otro gasto". The empty reason makes the user write one, since
// submit refuses a blank reason.
QString CashMoveForm::chooseShortcut(const QString& label) {
    m_shortcut = label;
    return label.startsWith(QLatin1String("Otro")) ? QString() : label;
}

// For kind "out", shortcut "Transporte", amount "15" and the reason left as "Transporte", the
// answer is 15, category "transporte", the chosen method and that reason. Rewriting the reason
// afterwards does not change the category, which follows the shortcut alone.
std::variant<CashMoveAnswer, QString> CashMoveForm::submit(const QString& amountText,
                                                           const QString& reasonText) const {
    const std::optional<Decimal> amount = Money::tryParseAmount(amountText);
    if (!amount || !(*amount > Decimal(0)))
        return QStringLiteral("Escribe un monto mayor que cero");
    if (QString refusal = refusalOf(*amount, NumberRule::money(QStringLiteral("Monto"))); !refusal.isEmpty())
        return refusal;
    const bool out = m_kind == QLatin1String("out");
    // This check also guards the dereference of m_shortcut in the loop below.
    if (out && !m_shortcut)
        return QStringLiteral("Toca en qué se fue el dinero");
    const QString reason = reasonText.trimmed();
    if (visibleLength(reason) < 2)
        return QStringLiteral("Escribe el motivo (o toca uno de los atajos)");
    // Stays none for money put in, and for "out" shortcuts that carry no category, such as
    // "Cambio".
    std::optional<QString> category;
    if (out)
        for (const MoveShortcut& shortcut : moveShortcuts(m_kind))
            if (shortcut.label == *m_shortcut)
                category = shortcut.category;
    return CashMoveAnswer{*amount, category, m_method, reason};
}

} // namespace verallo

/*
 * Turns what is typed in the salary and pay dialogs into a request to send, or into the message
 * that refuses it. Both forms start from a SalaryStatus copied in, so later changes to the list
 * don't reach an open dialog. The edit form is plain fields checked in read(). The pay form also
 * keeps a running total: its salary and commission setters go through recompute(), which stops
 * acting once setTotalText() has been called.
 */
#include "features/team/ui/salary_forms.h"

#include "core/money/money.h"
#include "core/time/spanish_dates.h"

namespace verallo {

namespace {

// Zero passes; text that could not be parsed and negative amounts are refused.
bool readsAsAmount(const std::optional<Decimal>& amount) {
    return amount && !amount->isNegative();
}

} // namespace

SalaryEditForm::SalaryEditForm(SalaryStatus row, QDate today) : m_row(std::move(row)), m_today(today) {
    amountText = m_row.salaryAmount ? Money::amount(*m_row.salaryAmount) : QString();
    note = m_row.salaryNote.value_or(QString());
    // A stored currency or cadence outside the offered lists is replaced here, so the dialog
    // starts on a choice it can show.
    currency =
        kSalaryCurrencies.contains(m_row.salaryCurrency) ? m_row.salaryCurrency : QStringLiteral("CUP");
    payEvery = m_row.payEvery && kSalaryCadences.contains(*m_row.payEvery) ? *m_row.payEvery
                                                                           : QStringLiteral("monthly");
    nextDate = m_row.payDate();
}

QString SalaryEditForm::title() const {
    return QStringLiteral("Salario de ") + m_row.name;
}

QString SalaryEditForm::dateButtonText() const {
    if (!nextDate)
        return QStringLiteral("Próximo pago: elige el día");
    return QStringLiteral("Próximo pago: ") + spanishWeekdayShortDay(*nextDate);
}

std::variant<QString, SalaryChange> SalaryEditForm::read() const {
    const std::optional<Decimal> amount = Money::tryParseAmount(amountText);
    if (!readsAsAmount(amount))
        return QStringLiteral("Escribe cuánto gana, con números.");
    // The note is trimmed before the cut, so leading blanks don't use up the 200 characters; a
    // longer note is shortened without a message.
    return SalaryChange{m_row.userId, Money::round(*amount),        currency, payEvery,
                        nextDate,     note.trimmed().left(kNoteMax)};
}

// The rate is worked out from m_row and m_base, not from the parameters, which have been moved
// from by then; this relies on those two members being declared before m_rate. An owed commission
// starts included.
SalaryPayForm::SalaryPayForm(SalaryStatus row, QString baseCurrency, std::optional<Decimal> rate)
    : m_row(std::move(row)), m_base(std::move(baseCurrency)),
      m_rate(m_row.salaryCurrency == m_base ? std::optional(Decimal(1)) : rate),
      m_include(m_row.owedCommissionCup > Decimal(0)) {
    m_salaryText = m_row.salaryAmount ? Money::amount(*m_row.salaryAmount) : QString();
    recompute();
}

QString SalaryPayForm::title() const {
    return QStringLiteral("Pagar a ") + m_row.name;
}

void SalaryPayForm::setSalaryText(const QString& text) {
    m_salaryText = text;
    recompute();
}

void SalaryPayForm::setIncludeCommission(bool include) {
    // Without a commission owed the switch cannot turn on, whatever the caller passes.
    m_include = include && offersCommission();
    recompute();
}

void SalaryPayForm::setTotalText(const QString& text) {
    m_totalText = text;
    // Nothing sets this back, so from the first call on the total no longer follows the salary or
    // the commission.
    m_totalEdited = true;
}

QString SalaryPayForm::commissionLine() const {
    return Money::cup(m_row.owedCommissionCup) + QStringLiteral(" por sus ventas desde el último pago");
}

std::optional<Decimal> SalaryPayForm::convertedCommission() const {
    if (!differs())
        return m_row.owedCommissionCup;
    // With 2050 CUP owed and a rate of 410 CUP per USD this gives 5 USD.
    return Money::cupToUsd(m_row.owedCommissionCup, m_rate);
}

Decimal SalaryPayForm::typedSalary() const {
    return Money::tryParseAmount(m_salaryText).value_or(Decimal(0));
}

QString SalaryPayForm::infoText() const {
    const std::optional<Decimal> commission = convertedCommission();
    if (!commission)
        return QStringLiteral("Falta la tasa del ") + currency() +
               QStringLiteral(" para convertir la comisión. Escríbela en Más → Monedas y pagos.");
    const Decimal salary = typedSalary();
    QString text = QStringLiteral("Salario ") + Money::cur(salary, currency()) +
                   QStringLiteral(" + comisión ") + Money::cup(m_row.owedCommissionCup);
    if (differs())
        text += QStringLiteral(" ≈ ") + Money::cur(*commission, currency());
    // The sum comes from the salary and commission, not from a total written by hand: 100 USD plus
    // 2050 CUP at 410 ends in 105 USD.
    return text + QStringLiteral(" = ") + Money::cur(salary + *commission, currency());
}

QString SalaryPayForm::rateLine() const {
    if (!differs() || !m_rate)
        return {};
    return QStringLiteral("Tasa: 1 ") + currency() + QStringLiteral(" = ") + Money::cur(*m_rate, m_base);
}

QString SalaryPayForm::totalHint() const {
    return m_totalEdited ? QStringLiteral("Lo escribiste tú")
                         : QStringLiteral("Puedes cambiarlo antes de confirmar");
}

void SalaryPayForm::recompute() {
    if (m_totalEdited)
        return;
    Decimal total = typedSalary();
    // A commission that cannot be converted adds zero, so the total is then the salary alone while
    // infoText() shows the missing rate.
    if (m_include)
        total += convertedCommission().value_or(Decimal(0));
    m_totalText = Money::amount(total);
}

std::variant<QString, SalaryPaymentRequest> SalaryPayForm::read() const {
    const QString refusal = QStringLiteral("Escribe cuánto le pagas, con números.");
    const std::optional<Decimal> salary = Money::tryParseAmount(m_salaryText);
    if (!readsAsAmount(salary))
        return refusal;
    // Stays empty unless the total was written by hand, so the request tells a typed total from a
    // worked-out one. The salary must be readable in both cases.
    std::optional<Decimal> total;
    if (m_totalEdited) {
        total = Money::tryParseAmount(m_totalText);
        if (!readsAsAmount(total))
            return refusal;
        total = Money::round(*total);
    }
    return SalaryPaymentRequest{
        QString(), m_row.userId, Money::round(*salary), currency(), m_note.trimmed().left(kNoteMax),
        m_include, total};
}

} // namespace verallo

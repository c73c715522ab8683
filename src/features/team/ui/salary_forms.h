#pragma once

#include "core/money/decimal.h"
#include "features/team/data/salary_data.h"
#include "features/team/data/team_repository.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace verallo {

// The currencies and cadences a salary may have, in the order the dialog offers them.
inline const QStringList kSalaryCurrencies{QStringLiteral("CUP"), QStringLiteral("USD"),
                                           QStringLiteral("EUR")};
inline const QStringList kSalaryCadences{QStringLiteral("weekly"), QStringLiteral("biweekly"),
                                         QStringLiteral("monthly")};

// What the salary dialog holds while it is open: the amount and note typed, the currency and cadence chosen
// and the next pay date set (none: the server counts from today).
class SalaryEditForm {
public:
    static constexpr int kNoteMax = 200;

    // Starts from the member's salary, or CUP, monthly and no date; `today` is the shop's.
    SalaryEditForm(SalaryStatus row, QDate today);

    const SalaryStatus& row() const { return m_row; }
    QString title() const;

    QString amountText;
    QString note;
    QString currency;
    QString payEvery;
    std::optional<QDate> nextDate;

    // The days the date picker offers: 60 days back to 365 ahead.
    QDate firstDate() const { return m_today.addDays(-60); }
    QDate lastDate() const { return m_today.addDays(365); }
    // The day the picker opens on.
    QDate pickerStart() const { return nextDate.value_or(m_today); }
    // "Próximo pago: elige el día", or the date set.
    QString dateButtonText() const;

    // What is sent once "Guardar" closed the dialog, or the message that refuses it.
    std::variant<QString, SalaryChange> read() const;

private:
    SalaryStatus m_row;
    QDate m_today;
};

// What the pay dialog holds while it is open, and its total: the salary typed plus the commission in the
// salary's currency while it is included, until the total is written by hand.
class SalaryPayForm {
public:
    static constexpr int kNoteMax = 200;

    // `rate`: base-currency units per unit of the salary's currency, as the shop has it (none without one).
    SalaryPayForm(SalaryStatus row, QString baseCurrency, std::optional<Decimal> rate);

    const SalaryStatus& row() const { return m_row; }
    QString title() const;
    const QString& currency() const { return m_row.salaryCurrency; }
    const QString& salaryText() const { return m_salaryText; }
    const QString& totalText() const { return m_totalText; }
    const QString& note() const { return m_note; }
    bool includesCommission() const { return m_include; }
    bool totalEditedByHand() const { return m_totalEdited; }

    void setSalaryText(const QString& text);
    void setIncludeCommission(bool include);
    void setTotalText(const QString& text);
    void setNote(const QString& text) { m_note = text; }

    // Only with a commission owed.
    bool offersCommission() const { return m_row.owedCommissionCup > Decimal(0); }
    // "2.050 CUP por sus ventas desde el último pago".
    QString commissionLine() const;
    // The rate of the salary's currency: 1 for the base currency.
    std::optional<Decimal> rate() const { return m_rate; }
    // The commission in the salary's currency; none without a rate above zero.
    std::optional<Decimal> convertedCommission() const;
    // The card shown while the commission is included: the warning that the rate is missing, or the sum.
    bool showsInfo() const { return m_include; }
    bool infoIsWarning() const { return !convertedCommission(); }
    QString infoText() const;
    // "Tasa: 1 USD = 410 CUP" when the currencies differ and the rate is known; else empty.
    QString rateLine() const;
    // The line under the total.
    QString totalHint() const;

    // What is sent once "Registrar pago" closed the dialog (without its id), or the message that refuses it.
    std::variant<QString, SalaryPaymentRequest> read() const;

private:
    bool differs() const { return m_row.salaryCurrency != m_base; }
    Decimal typedSalary() const;
    void recompute();

    SalaryStatus m_row;
    QString m_base;
    std::optional<Decimal> m_rate;
    QString m_salaryText;
    QString m_totalText;
    QString m_note;
    bool m_include;
    bool m_totalEdited = false;
};

} // namespace verallo

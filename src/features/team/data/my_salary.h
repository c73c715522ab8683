#pragma once

#include "core/cache/cached_fetch.h"
#include "core/json/json.h"
#include "core/money/decimal.h"
#include "core/state/state.h"
#include "features/team/data/salary_data.h"

#include <QList>
#include <QString>

#include <optional>

namespace verallo {

// A member's own fixed salary, commission and payments received, as "my_salary" answers.
struct MySalary {
    std::optional<QString> payEvery;
    std::optional<Decimal> salaryAmount;
    // "CUP" when the server sends none.
    QString salaryCurrency = QStringLiteral("CUP");
    std::optional<QString> nextPayDate;
    std::optional<QString> baseCurrency;
    // Earned since the last payment, in the base currency.
    Decimal commissionCup;
    // In percent of the member's sales.
    Decimal commissionPct;
    // The commission in the salary's currency at today's rate.
    std::optional<Decimal> commissionAmount;
    // In the server's order.
    QList<SalaryPayment> payments;

    // A cadence, an amount and a next pay date.
    bool hasSalary() const { return payEvery && salaryAmount && nextPayDate; }
    // The shop's base currency, else the one the money texts show.
    QString baseCurrencyCode() const;

    // FormatException for anything but an object, or a figure that does not read.
    static MySalary fromJson(const Json& answer);
};

// "my_salary:<business>:<user>": where the member's last copy is kept.
QString mySalaryCacheKey(const QString& businessId, const QString& userId);

// The signed-in member's own salary ("my_salary", 20 s), the last saved copy (with its time) when the server
// cannot be reached; StateError "NOT_A_MEMBER" without a membership or a signed-in user.
extern const FutureProvider<Cached<MySalary>> mySalaryProvider;

} // namespace verallo

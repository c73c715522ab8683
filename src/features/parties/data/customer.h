#pragma once

#include "core/json/json.h"
#include "core/money/decimal.h"
#include "features/parties/data/party_record.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace verallo {

// One customer of the shop's book as "list_customers" gives it, with what the customer owes and has bought.
class Customer : public PartyRecord {
public:
    // The record of `map`: an object whose "id" is a text (FormatException otherwise, and for an amount
    // that is neither null, a number nor a decimal text). Missing or null amounts count as 0.
    static Customer fromJson(const Json& map);

    // None: no limit.
    const std::optional<Decimal>& creditLimit() const { return m_creditLimit; }
    int owedCount() const { return m_owedCount; }
    const std::optional<QDateTime>& oldestPendingAt() const { return m_oldestPendingAt; }
    const Decimal& totalBought() const { return m_totalBought; }

    bool isOwing() const { return owed() > Decimal(0); }
    // Owes strictly more than the credit limit; never without a limit, and any debt is over a limit of 0.
    bool overLimit() const;
    // Whole days from the oldest pending sale to `now`, truncated; 0 without one.
    int daysOwed(const QDateTime& now) const;

    bool operator==(const Customer& other) const { return json() == other.json(); }

private:
    std::optional<Decimal> m_creditLimit;
    int m_owedCount = 0;
    std::optional<QDateTime> m_oldestPendingAt;
    Decimal m_totalBought;
};

// One sale of a customer as "customer_sales" gives it.
struct CustomerSale {
    QString id;
    int saleNumber = 0;
    std::optional<QDateTime> soldAt;
    Decimal total;
    // Still to collect ("payment_status" "pending"); any other status counts as collected.
    bool pending = false;

    // Requires a text "id" (FormatException otherwise); a null total reads as 0.
    static CustomerSale fromJson(const Json& map);
    bool operator==(const CustomerSale& other) const = default;
};

// Days after which a debt is overdue and shown in red.
inline constexpr int kOverdueDays = 15;

// Whole days between `from` and `now`, truncated toward zero.
int wholeDaysBetween(const QDateTime& from, const QDateTime& now);

// "hoy" for 0 days or less, "hace 1 día", else "hace N días".
QString ageText(int days);

// The parties' one search (matchesPartySearch) on a customer.
bool matchesCustomerSearch(const Customer& customer, const QString& search);

} // namespace verallo

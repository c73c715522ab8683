#pragma once

#include "core/json/json.h"
#include "core/money/decimal.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace verallo {

// One customer of the shop's book as "list_customers" gives it. The server computes what the customer owes
// and has bought; the record only carries it. The map is kept whole, so the offline copy is the server's.
class Customer {
public:
    // The record of `map`: an object whose "id" is a text (FormatException otherwise, and for an amount
    // that is neither null, a number nor a decimal text). Missing or null amounts count as 0.
    static Customer fromJson(const Json& map);

    const Json& json() const { return m_json; }
    const QString& id() const { return m_id; }
    // The name as text: a text as it stands, null as empty, anything else in its JSON form.
    const QString& name() const { return m_name; }
    // The phone as stored (not trimmed); empty for null.
    const QString& phone() const { return m_phone; }
    const QString& notes() const { return m_notes; }
    // None: no limit.
    const std::optional<Decimal>& creditLimit() const { return m_creditLimit; }
    const Decimal& owed() const { return m_owed; }
    int owedCount() const { return m_owedCount; }
    const std::optional<QDateTime>& oldestPendingAt() const { return m_oldestPendingAt; }
    const Decimal& totalBought() const { return m_totalBought; }
    const std::optional<QDateTime>& lastPurchaseAt() const { return m_lastPurchaseAt; }

    bool isOwing() const { return m_owed > Decimal(0); }
    // Owes strictly more than the credit limit; never without a limit, and any debt is over a limit of 0.
    bool overLimit() const;
    // Whole days from the oldest pending sale to `now`, truncated; 0 without one.
    int daysOwed(const QDateTime& now) const;

    bool operator==(const Customer& other) const { return m_json == other.m_json; }

private:
    Json m_json;
    QString m_id;
    QString m_name;
    QString m_phone;
    QString m_notes;
    std::optional<Decimal> m_creditLimit;
    Decimal m_owed;
    int m_owedCount = 0;
    std::optional<QDateTime> m_oldestPendingAt;
    Decimal m_totalBought;
    std::optional<QDateTime> m_lastPurchaseAt;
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

/*
 * Builds customers and their sales from the server's JSON and derives the debt facts that other
 * code shows. A record without a text id is refused, while absent counts, amounts and times are
 * tolerated. Debt age is computed from a time passed in, so the results depend on no clock here.
 */
#include "features/parties/data/customer.h"

#include "core/errors.h"
#include "core/money/money.h"
#include "features/parties/data/party_search_flow.h"

namespace verallo {

namespace {

constexpr qint64 kDayMs = 86'400'000;

// Absent and null both read as 0; a count may also arrive as decimal text, since it is parsed as
// an amount first.
int wholeNumberOf(const Json& map, const char* key) {
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return 0;
    return int(Money::parse(*it).toInt64());
}

QString requiredId(const Json& map) {
    if (!map.is_object() || !map.contains("id") || !map["id"].is_string())
        throw FormatException(QStringLiteral("A record needs a text \"id\""));
    return qstr(map["id"].get<std::string>());
}

} // namespace

Customer Customer::fromJson(const Json& map) {
    Customer customer;
    customer.readRecord(map, requiredId(map));
    if (const auto limit = map.find("credit_limit_cup"); limit != map.end() && !limit->is_null())
        customer.m_creditLimit = Money::parse(*limit);
    customer.m_owedCount = wholeNumberOf(map, "owed_count");
    customer.m_oldestPendingAt = recordTime(map, "oldest_pending_at");
    customer.m_totalBought = recordAmount(map, "total_bought_cup");
    return customer;
}

bool Customer::overLimit() const {
    // A debt of 500 against a limit of 500 is still within it.
    return m_creditLimit && owed() > *m_creditLimit;
}

int Customer::daysOwed(const QDateTime& now) const {
    return m_oldestPendingAt ? wholeDaysBetween(*m_oldestPendingAt, now) : 0;
}

CustomerSale CustomerSale::fromJson(const Json& map) {
    CustomerSale sale;
    sale.id = requiredId(map);
    sale.saleNumber = wholeNumberOf(map, "sale_number");
    sale.soldAt = recordTime(map, "sold_at");
    sale.total = recordAmount(map, "total_cup");
    // A missing status becomes a null JSON value, which differs from the text, so such a sale
    // counts as collected.
    sale.pending = map.value("payment_status", Json()) == "pending";
    return sale;
}

int wholeDaysBetween(const QDateTime& from, const QDateTime& now) {
    // Integer division drops the started day: 47 hours are 169,200,000 ms and give 1.
    return int(from.msecsTo(now) / kDayMs);
}

QString ageText(int days) {
    if (days <= 0)
        return QStringLiteral("hoy");
    if (days == 1)
        return QStringLiteral("hace 1 día");
    return QStringLiteral("hace %1 días").arg(days);
}

bool matchesCustomerSearch(const Customer& customer, const QString& search) {
    return matchesPartySearch(customer.name(), customer.phone(), search);
}

} // namespace verallo

/*
 * Turns the server's JSON into customers and sales, and works out ages and the credit check from
 * them. Small readers take one key each and decide what an absent value becomes: empty text, no
 * date or 0. Both `fromJson` functions are put together from these readers and start with the id,
 * so a record without a text id is refused before anything else is read.
 */
#include "features/customers/data/customer.h"

#include "core/errors.h"
#include "core/money/money.h"
#include "core/time/server_time.h"
#include "features/parties/data/party_search_flow.h"

namespace verallo {

namespace {

constexpr qint64 kDayMs = 86'400'000;

QString textOf(const Json& map, const char* key) {
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return {};
    if (it->is_string())
        return qstr(it->get<std::string>());
    // A number or other JSON value is kept as its JSON form, so a phone sent as the number 555
    // becomes "555".
    return qstr(it->dump());
}

std::optional<QDateTime> timeOf(const Json& map, const char* key) {
    const auto it = map.find(key);
    // A date that is not a text counts as absent instead of raising.
    if (it == map.end() || !it->is_string())
        return std::nullopt;
    return parseServerTime(qstr(it->get<std::string>()));
}

Decimal amountOf(const Json& map, const char* key) {
    const auto it = map.find(key);
    // A missing key is passed on as a JSON null, so both cases give the same amount.
    return Money::parse(it == map.end() ? Json() : *it);
}

int wholeNumberOf(const Json& map, const char* key) {
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return 0;
    // Read through the money parser, so a count sent as the text "3" works like the number 3.
    return int(Money::parse(*it).toInt64());
}

QString requiredId(const Json& map) {
    // The order matters: `contains` needs an object, and indexing a const map is only defined for
    // a key that exists.
    if (!map.is_object() || !map.contains("id") || !map["id"].is_string())
        throw FormatException(QStringLiteral("A record needs a text \"id\""));
    return qstr(map["id"].get<std::string>());
}

} // namespace

Customer Customer::fromJson(const Json& map) {
    Customer customer;
    customer.m_id = requiredId(map);
    customer.m_json = map;
    customer.m_name = textOf(map, "name");
    customer.m_phone = textOf(map, "phone");
    customer.m_notes = textOf(map, "notes");
    // A null limit leaves the field unset, which is not the same as 0: with a limit of 0 any debt
    // is over it.
    if (const auto limit = map.find("credit_limit_cup"); limit != map.end() && !limit->is_null())
        customer.m_creditLimit = Money::parse(*limit);
    customer.m_owed = amountOf(map, "owed_cup");
    customer.m_owedCount = wholeNumberOf(map, "owed_count");
    customer.m_oldestPendingAt = timeOf(map, "oldest_pending_at");
    customer.m_totalBought = amountOf(map, "total_bought_cup");
    customer.m_lastPurchaseAt = timeOf(map, "last_purchase_at");
    return customer;
}

bool Customer::overLimit() const {
    return m_creditLimit && m_owed > *m_creditLimit;
}

int Customer::daysOwed(const QDateTime& now) const {
    return m_oldestPendingAt ? wholeDaysBetween(*m_oldestPendingAt, now) : 0;
}

CustomerSale CustomerSale::fromJson(const Json& map) {
    CustomerSale sale;
    sale.id = requiredId(map);
    sale.saleNumber = wholeNumberOf(map, "sale_number");
    sale.soldAt = timeOf(map, "sold_at");
    sale.total = amountOf(map, "total_cup");
    // The default is a JSON null, which differs from "pending", so a sale without a status counts
    // as collected.
    sale.pending = map.value("payment_status", Json()) == "pending";
    return sale;
}

int wholeDaysBetween(const QDateTime& from, const QDateTime& now) {
    // Elapsed time, not calendar days: 36 hours are 129,600,000 ms and give 1, while 23:00 to
    // 01:00 the next day gives 0.
    return int(from.msecsTo(now) / kDayMs);
}

QString ageText(int days) {
    // Covers a date later than `now` too, whose count is 0 or negative.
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

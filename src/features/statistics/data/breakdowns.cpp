/*
 * Reads two sales breakdowns, by payment method and by a seller's products, and turns their raw
 * rows into display text. Each provider looks up the membership, calls the server with a time
 * limit and passes the answer through one shape check, so the row builders get only JSON objects.
 * The payment breakdown goes through the offline cache, while the seller's goes straight to the
 * server. The builders also differ in strictness: bad amounts become 0 in the payment rows but
 * raise in the product rows.
 */
#include "features/statistics/data/breakdowns.h"

#include "core/backend/backend_client.h"
#include "core/cache/cached_fetch.h"
#include "core/errors.h"
#include "core/json/json_fields.h"
#include "core/money/money.h"
#include "core/money/pay_method.h"
#include "core/providers.h"
#include "features/reports/data/report_providers.h"

namespace verallo {

namespace {

// A list of objects, or FormatException.
std::vector<Json> objectsOf(const Json& answer, const char* what) {
    // One bad row rejects the whole answer, so a partial list never passes for a complete one;
    // `what` names the call in the error text.
    if (!answer.is_array())
        throw FormatException(QStringLiteral("The answer of \"%1\" is not a list").arg(QLatin1String(what)));
    std::vector<Json> rows;
    rows.reserve(answer.size());
    for (const Json& row : answer) {
        if (!row.is_object())
            throw FormatException(
                QStringLiteral("A row of \"%1\" is not an object").arg(QLatin1String(what)));
        rows.push_back(row);
    }
    return rows;
}

// `period` is taken by value because the coroutine outlives the caller's reference once it
// suspends. The shared pointer likewise keeps the database alive across the awaits.
QCoro::Task<std::vector<Json>> readByMethod(Ref& ref, Period period) {
    std::shared_ptr<AppDatabase> db = ref.watch(databaseProvider);
    BackendClient* client = ref.watch(backendProvider);
    const std::optional<Membership> membership = co_await ref.watchFuture(membershipProvider);
    if (!membership)
        co_return std::vector<Json>{};
    const QString business = membership->businessId();
    // The request lambda captures copies for the same reason, and the business and period that
    // form the cache key are also the ones sent.
    const Cached<std::vector<Json>> read = co_await cachedFetchParsed<std::vector<Json>>(
        *db, byMethodKey(business, period),
        [client, business, period]() -> QCoro::Task<Json> {
            co_return co_await client->rpc(QStringLiteral("sales_by_payment"), periodParams(business, period))
                .timeout(kByMethodLimit);
        },
        [](const Json& answer) { return objectsOf(answer, "sales_by_payment"); });
    co_return read.value;
}

QCoro::Task<std::vector<Json>> readSellerProducts(Ref& ref, std::pair<Period, QString> key) {
    BackendClient* client = ref.watch(backendProvider);
    const std::optional<Membership> membership = co_await ref.watchFuture(membershipProvider);
    if (!membership)
        co_return std::vector<Json>{};
    Json params = periodParams(membership->businessId(), key.first);
    params["p_seller"] = sstr(key.second);
    const Json answer = co_await client->rpc(QStringLiteral("seller_products"), std::move(params))
                            .timeout(kSellerProductsLimit);
    co_return objectsOf(answer, "seller_products");
}

// A number or a decimal text; 0 for anything that does not read as one.
Decimal leniently(const Json& value) {
    try {
        return Money::parse(value);
    } catch (const FormatException&) {
        return Decimal(0);
    }
}

// The count as the answer wrote it.
QString countText(const Json& value) {
    return value.is_string() ? qstr(value.get<std::string>()) : qstr(value.dump());
}

} // namespace

// The business is part of the key, so copies of two businesses for the same period stay apart.
QString byMethodKey(const QString& businessId, const Period& period) {
    return QStringLiteral("bymethod:") + businessId + QLatin1Char(':') + period.boundsKey();
}

const Family<FutureProvider<std::vector<Json>>, Period> byMethodProvider{
    "statistics.byMethod", [](Ref& ref, const Period& period) { return readByMethod(ref, period); }};

const Family<FutureProvider<std::vector<Json>>, std::pair<Period, QString>> sellerProductsProvider{
    "statistics.sellerProducts",
    [](Ref& ref, const std::pair<Period, QString>& key) { return readSellerProducts(ref, key); },
    Lifetime::autoDispose};

QList<MethodRow> methodRows(const std::vector<Json>& rows, const QString& baseLabel) {
    QList<MethodRow> shown;
    for (const Json& row : rows) {
        const Json& method = fieldOrNull(row, "method");
        const Json& count = fieldOrNull(row, "sales_count");
        // A numeric count is compared by value, since 1.0 would be written "1.0" and fail the text
        // test; a count sent as text must be exactly "1" to take the singular.
        const bool one =
            count.is_number() ? count.get<double>() == 1 : countText(count) == QLatin1String("1");
        MethodRow line;
        line.label =
            methodLabel(method.is_string() ? std::optional(qstr(method.get<std::string>())) : std::nullopt) +
            QStringLiteral(" · ") + countText(count) +
            (one ? QStringLiteral(" venta") : QStringLiteral(" ventas"));
        // The exact decimal feeds the text, and only the bar's length uses the rounded double.
        const Decimal base = leniently(fieldOrNull(row, "revenue_base"));
        line.value = base.toDouble();
        const QString baseAmount = Money::amount(base) + QLatin1Char(' ') + baseLabel;
        const Json& currency = fieldOrNull(row, "currency");
        const Json& paid = fieldOrNull(row, "paid_in_currency");
        // The string test comes first because get<std::string>() throws on other types. With base
        // "CUP", a row of 20 USD worth 7000 gives "20 USD (7.000 CUP)"; a row already in CUP, or
        // without a paid amount, shows the base amount alone.
        if (!currency.is_string() || qstr(currency.get<std::string>()) == baseLabel || paid.is_null())
            line.amount = baseAmount;
        else
            line.amount = Money::amount(leniently(paid)) + QLatin1Char(' ') +
                          qstr(currency.get<std::string>()) + QStringLiteral(" (") + baseAmount +
                          QLatin1Char(')');
        shown.append(line);
    }
    return shown;
}

QString sheetUnits(const Decimal& units) {
    // Three decimals always follow the point: the zeros at the end, then a bare point, go.
    QString text = units.toFixed(3);
    // The point stops this loop, so whole-number zeros survive: 10 goes "10.000", "10.", "10",
    // while 2.5 goes "2.500", "2.5", "2,5".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

QList<SellerProductRow> sellerProductRows(const std::vector<Json>& rows, const QString& baseLabel) {
    QList<SellerProductRow> shown;
    for (const Json& row : rows) {
        SellerProductRow line;
        line.name = requiredText(row, "product_name", QStringLiteral("A product of a seller"));
        // Unlike in methodRows, an amount that does not parse raises here and no rows are
        // returned.
        line.units = sheetUnits(Money::parse(fieldOrNull(row, "units"))) + QStringLiteral(" uds");
        line.amount =
            Money::amount(Money::parse(fieldOrNull(row, "revenue_cup"))) + QLatin1Char(' ') + baseLabel;
        shown.append(line);
    }
    return shown;
}

} // namespace verallo

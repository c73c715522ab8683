/*
 * Applies physical stock counts to the test backend's products and lists the counts applied
 * earlier. Applying takes two passes: the first resolves and validates every line without writing,
 * the second turns each difference into a stock movement and adds up its cost. The result is
 * stored as one finished row, with names and quantities copied into it, so the history filters,
 * sorts and trims rows without recalculating anything.
 */
#include "support/backend/stock_count_procedures.h"

#include "core/json/json_decimal.h"
#include "core/money/decimal.h"
#include "support/backend/procedure_support.h"
#include "support/backend/test_backend.h"

#include <algorithm>
#include <vector>

namespace verallo {

using namespace procedures;

namespace {

const QString kCounts = QStringLiteral("stock_counts");

// The quantity must arrive as text: a JSON number such as 5 is refused just like "-1" or a text
// that does not parse. "0" passes, since a shelf can turn out empty.
Decimal countedOf(const Json& item) {
    const Json& counted = item.value("counted", Json());
    if (!counted.is_string())
        throw RpcError::business(QStringLiteral("INVALID_QUANTITY"));
    const std::optional<Decimal> value = Decimal::tryParse(counted.get<std::string>());
    if (!value || value->isNegative())
        throw RpcError::business(QStringLiteral("INVALID_QUANTITY"));
    return *value;
}

// Gives null both for a user without a profile row and for a profile without a "full_name".
Json memberName(TestBackend& backend, const QString& userId) {
    for (const Json& profile : backend.table(QStringLiteral("profiles")))
        if (profile.value("id", Json()) == sstr(userId))
            return profile.value("full_name", Json());
    return nullptr;
}

Json applyStockCount(const Json& params, const RequestContext& context) {
    TestBackend& backend = context.backend;
    const QString business = text(params, "p_business");
    const Json& items = params.value("p_items", Json());
    if (!items.is_array())
        throw RpcError::business(QStringLiteral("INVALID_ITEMS"));
    if (items.empty())
        throw RpcError::business(QStringLiteral("EMPTY_COUNT"));
    // Keeps pointers to the product rows, so the products' table must not gain or lose rows until
    // the second loop ends. As every check happens in this first loop, a bad last line leaves the
    // stock of the lines before it untouched.
    std::vector<std::pair<Json*, Decimal>> lines;
    for (const Json& item : items) {
        if (!item.is_object())
            throw RpcError::business(QStringLiteral("INVALID_ITEMS"));
        Json& product = existingProduct(backend, business, text(item, "product_id"));
        lines.emplace_back(&product, countedOf(item));
    }
    int adjusted = 0;
    Decimal shortage;
    Decimal surplus;
    Json recorded = Json::array();
    for (auto& [product, counted] : lines) {
        const Decimal expected = decimalFromJson(product->value("stock_quantity", Json(0)));
        const Decimal diff = counted - expected;
        // Rounded per line, so the totals are sums of rounded costs. With 10 expected, 7 counted
        // and a cost of 2.50, the difference is -3 and 7.50 goes to the shortage; with 12 counted,
        // 5.00 goes to the surplus.
        const Decimal value = (diff.abs() * decimalFromJson(product->value("cost_cup", Json(0)))).round(2);
        if (diff.isNegative())
            shortage += value;
        else
            surplus += value;
        // A line that matches the stock makes no movement and does not raise "adjusted", but it is
        // still recorded below with a difference of 0.
        if (!diff.isZero()) {
            ++adjusted;
            moveStock(backend, *product, diff, "adjustment", text(params, "p_id"));
        }
        recorded.push_back(Json{{"name", product->value("name", Json())},
                                {"expected", number(expected)},
                                {"counted", number(counted)},
                                {"diff", number(diff)}});
    }
    const Json& note = params.value("p_note", Json());
    backend.table(kCounts).push_back(Json{{"id", sstr(text(params, "p_id"))},
                                          {"business_id", sstr(business)},
                                          {"created_at", nowIso(backend)},
                                          {"adjusted", adjusted},
                                          {"shortage_cost_cup", number(shortage)},
                                          {"surplus_cost_cup", number(surplus)},
                                          {"by_name", memberName(backend, context.userId)},
                                          {"note", note.is_string() ? note : Json()},
                                          {"items", std::move(recorded)}});
    return Json{{"adjusted", adjusted}};
}

Json stockCountHistory(const Json& params, const RequestContext& context) {
    const std::string business = sstr(text(params, "p_business"));
    std::vector<Json> counts;
    for (const Json& row : context.backend.table(kCounts))
        if (row.value("business_id", Json()) == business)
            counts.push_back(row);
    // The dates are compared as JSON texts, which follows time only while all rows use the same
    // format. Counts with equal dates keep the order in which they were applied.
    std::stable_sort(counts.begin(), counts.end(), [](const Json& a, const Json& b) {
        return a.value("created_at", Json()) > b.value("created_at", Json());
    });
    Json answer = Json::array();
    for (Json& row : counts) {
        // These are copies of the rows, so dropping the internal fields leaves the table intact.
        row.erase("business_id");
        row.erase("id");
        answer.push_back(std::move(row));
    }
    return answer;
}

} // namespace

void installStockCountProcedures(TestBackend& backend) {
    KeyStore keys;
    backend.registerProcedure(
        QStringLiteral("apply_stock_count"), ProcedureParams{{"p_business", "p_id", "p_items", "p_note"}},
        keys.wrap(QStringLiteral("apply_stock_count"), "p_id", applyStockCount), Access::Admin);
    backend.registerProcedure(QStringLiteral("stock_count_history"), ProcedureParams{{"p_business"}},
                              stockCountHistory, Access::Admin);
}

} // namespace verallo

/*
 * Answers what each seller sold in a period: salesBySeller does the counting, and this code picks
 * the rows the caller may see, orders them and adds the names. The caller's role decides twice,
 * first which sellers are kept and then whether profit is shown.
 */
#include "support/backend/seller_procedures.h"

#include "support/backend/procedure_support.h"
#include "support/backend/report_procedures.h"
#include "support/backend/test_backend.h"

#include <algorithm>
#include <vector>

namespace verallo {

namespace {

using namespace procedures;

// Gives null both without a profile and for a profile without a name, so the seller's row is still
// listed.
Json profileName(TestBackend& backend, const QString& userId) {
    for (const Json& profile : backend.table(QStringLiteral("profiles")))
        if (profile.value("id", Json()) == sstr(userId))
            return profile.value("full_name", Json());
    return nullptr;
}

Json salesBySellerCall(const Json& params, const RequestContext& context) {
    const QString role = requireMember(params, context);
    const bool admin = role == QLatin1String("admin");
    const QString business = text(params, "p_business");
    const auto [from, to] = periodParams(params);
    std::vector<std::pair<QString, SellerTotals>> sellers;
    // A seller missing from the totals gets an empty array, not a row of zeros.
    for (const auto& [seller, totals] : salesBySeller(context.backend, business, from, to))
        if (admin || seller == context.userId)
            sellers.emplace_back(seller, totals);
    // Highest revenue first; equal revenues keep the order salesBySeller gave them.
    std::stable_sort(sellers.begin(), sellers.end(),
                     [](const auto& a, const auto& b) { return a.second.revenue > b.second.revenue; });
    Json rows = Json::array();
    for (const auto& [seller, totals] : sellers) {
        Json row{{"seller_id", sstr(seller)},
                 {"seller_name", profileName(context.backend, seller)},
                 {"sales_count", totals.salesCount},
                 {"units", number(totals.units)},
                 {"revenue_cup", number(totals.revenue)},
                 {"last_sale_at", sstr(totals.lastSaleAt.toUTC().toString(Qt::ISODateWithMs))}};
        // Sellers do not get the key at all, while an administrator gets null for an unknown cost.
        // Revenue 500 with cost 320 gives 180.
        if (admin)
            row["gross_profit_cup"] = totals.cost ? number(totals.revenue - *totals.cost) : Json(nullptr);
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace

void installSellerProcedures(TestBackend& backend) {
    for (const char* table : {"sales", "sale_items", "profiles"})
        backend.table(QString::fromLatin1(table));
    backend.registerProcedure(QStringLiteral("sales_by_seller"),
                              ProcedureParams{{"p_business", "p_from", "p_to"}}, salesBySellerCall);
}

} // namespace verallo

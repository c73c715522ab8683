/*
 * Supplies the sales by seller of one period and the texts that describe them. The provider waits
 * for the membership, fetches through the offline cache under a key made of business and period,
 * and parses the stored JSON into rows. The share and total helpers work on those rows alone.
 */
#include "features/statistics/data/sellers.h"

#include "core/backend/backend_client.h"
#include "core/cache/cached_fetch.h"
#include "core/errors.h"
#include "core/money/money.h"
#include "core/providers.h"
#include "features/reports/data/report_providers.h"
#include "features/reports/data/waiting_ops.h"

namespace verallo {

namespace {

// `period` is taken by value because the coroutine uses it after suspending, when the reference
// the provider received may no longer be valid.
QCoro::Task<SellersResult> readSellers(Ref& ref, Period period) {
    // The count itself is not used; watching it is what makes the provider run again when it
    // changes.
    ref.watch(waitingOpsCountProvider);
    std::shared_ptr<AppDatabase> db = ref.watch(databaseProvider);
    BackendClient* client = ref.watch(backendProvider);
    const std::optional<Membership> membership = co_await ref.watchFuture(membershipProvider);
    if (!membership)
        throw StateError(QStringLiteral("NOT_A_MEMBER"));
    const QString business = membership->businessId();
    // Kept as the server answered; each row is read again from the copy, so a bad row never costs the rest.
    const Cached<Json> read = co_await cachedFetchParsed<Json>(
        *db, sellersKey(business, period),
        [client, business, period]() -> QCoro::Task<Json> {
            co_return co_await client->rpc(QStringLiteral("sales_by_seller"), periodParams(business, period))
                .timeout(kSellersLimit);
        },
        [](const Json& answer) {
            // Run only for the FormatException it raises when the answer is no list; its rows are
            // discarded and the raw answer is returned.
            sellerSalesOf(answer);
            return answer;
        });
    co_return SellersResult{sellerSalesOf(read.value), read.savedAt};
}

} // namespace

QString sellersKey(const QString& businessId, const Period& period) {
    // Both parts are needed, or two businesses or two periods would share one offline copy.
    return QStringLiteral("sellers:") + businessId + QLatin1Char(':') + period.boundsKey();
}

const Family<FutureProvider<SellersResult>, Period> sellersProvider{
    "statistics.sellers", [](Ref& ref, const Period& period) { return readSellers(ref, period); },
    Lifetime::autoDispose};

Decimal sellersTotal(const QList<SellerSales>& rows) {
    Decimal total;
    for (const SellerSales& row : rows)
        total += row.revenueCup;
    return total;
}

std::optional<QString> sellerShare(const Decimal& revenue, const Decimal& total) {
    // Also keeps the division below from dividing by zero.
    if (!(total > Decimal(0)))
        return std::nullopt;
    // 85 of 200 is 42.5 and reads "43 %". Each share is rounded by itself, so they need not add up
    // to 100: three equal sellers read "33 %" each.
    return Money::round(revenue * Decimal(100) / total, 0).toString() + QStringLiteral(" %");
}

QString sellerCounts(const SellerSales& seller) {
    return QString::number(seller.salesCount) +
           (seller.salesCount == 1 ? QStringLiteral(" venta") : QStringLiteral(" ventas")) +
           QStringLiteral(" · ") + Money::qty(seller.units) + QStringLiteral(" uds");
}

} // namespace verallo

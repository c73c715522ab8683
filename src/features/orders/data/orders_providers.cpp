#include "features/orders/data/orders_providers.h"

#include "core/backend/api_query.h"
#include "core/backend/backend_client.h"
#include "core/errors.h"
#include "core/logging/log.h"
#include "core/providers.h"
#include "core/time/clock.h"

#include <QLoggingCategory>

namespace verallo {

namespace {

Q_LOGGING_CATEGORY(lcOrders, "verallo.orders")

constexpr Millis kCountLimit{10000};

QCoro::Task<int> countPending(BackendClient* backend, QString businessId) {
    try {
        const std::vector<Json> rows = co_await backend->from(QStringLiteral("catalog_orders"))
                                           .select(QStringLiteral("id"))
                                           .eq(QStringLiteral("business_id"), sstr(businessId))
                                           .eq(QStringLiteral("status"), "pending")
                                           .timeout(kCountLimit);
        co_return int(rows.size());
    } catch (...) {
        // A badge is not worth a message: the count simply shows nothing until the next read.
        qCWarning(lcOrders) << "pending orders count failed:" << errorLogText(std::current_exception());
        co_return 0;
    }
}

} // namespace

const FutureProvider<int> pendingOrdersCountProvider{
    "pendingOrdersCount",
    [](Ref& ref) -> QCoro::Task<int> {
        const auto membership = ref.watch(membershipProvider);
        if (membership.hasError())
            std::rethrow_exception(membership.error());
        if (!membership.hasValue() || !membership.value() || !membership.value()->isAdmin())
            return detail::readyTask(0);
        return countPending(ref.watch(backendProvider), membership.value()->businessId());
    },
    Lifetime::autoDispose};

} // namespace verallo

/*
 * Supplies the orders list and the pending count to whatever watches them, both depending on the
 * membership. The list goes through the offline cache, the count straight to the repository.
 * `refreshOrders` marks both as out of date, and `orderStatusNow` builds on it to learn what
 * became of an order after a write with an uncertain end.
 */
#include "features/orders/data/orders_providers.h"

#include "core/cache/cached_fetch.h"
#include "core/database/app_database.h"
#include "core/logging/log.h"
#include "core/providers.h"
#include "features/orders/data/orders_repository.h"

namespace verallo {

namespace {

QCoro::Task<CatalogOrders> loadOrders(Ref& ref) {
    // `ref` is used only before the coroutine first suspends; afterwards it works with the shared
    // pointers it holds, which keep repository and database alive during the fetch.
    std::shared_ptr<OrdersRepository> repository = ref.watch(ordersRepositoryProvider);
    std::shared_ptr<AppDatabase> db = ref.watch(databaseProvider);
    const std::optional<Membership> membership = co_await ref.watchFuture(membershipProvider);
    if (!membership)
        co_return CatalogOrders{};
    const QString business = membership->businessId();
    // The key contains the business id, so the copy kept for one business is not shown for
    // another.
    Cached<std::vector<Json>> cached = co_await cachedFetch<std::vector<Json>>(
        *db, catalogOrdersKey(business), [repository, business] { return repository->list(business); });
    co_return CatalogOrders{std::move(cached.value), cached.savedAt};
}

// Takes its arguments by value because they must live in the coroutine's frame after
// `countPending` has returned.
QCoro::Task<int> countIn(std::shared_ptr<OrdersRepository> repository, QString businessId) {
    try {
        co_return co_await repository->countPending(businessId);
    } catch (...) {
        // A badge is not worth a message: the count simply shows nothing until the next read.
        qCWarning(lcApp) << "pending orders count failed:" << errorLogText(std::current_exception());
    }
    co_return 0;
}

// Not a coroutine itself: it hands back a finished 0 or the task of `countIn`, and a membership
// error is thrown before there is a task.
QCoro::Task<int> countPending(Ref& ref) {
    std::shared_ptr<OrdersRepository> repository = ref.watch(ordersRepositoryProvider);
    // The membership as it stands: while it loads the badge shows nothing, and its value builds this again.
    const AsyncValue<std::optional<Membership>> membership = ref.watch(membershipProvider);
    if (membership.hasError())
        std::rethrow_exception(membership.error());
    // The order matters: each test makes the dereference in the next one valid. Only an
    // administrator's membership gets as far as the server.
    if (!membership.hasValue() || !*membership.valueOrNull() || !(*membership.valueOrNull())->isAdmin())
        return detail::readyTask(0);
    return countIn(std::move(repository), (*membership.valueOrNull())->businessId());
}

} // namespace

QString catalogOrdersKey(const QString& businessId) {
    return QStringLiteral("orders:") + businessId;
}

const FutureProvider<CatalogOrders> catalogOrdersProvider{"catalogOrders", loadOrders, Lifetime::autoDispose};

const FutureProvider<int> pendingOrdersCountProvider{"pendingOrdersCount", countPending,
                                                     Lifetime::autoDispose};

QCoro::Task<std::optional<QString>> orderStatusNow(ProviderContainer& container, Json orderId) {
    ProviderContainer* scope = &container;
    // Invalidating comes before the read, which could otherwise return the list already held from
    // before the write.
    refreshOrders(container);
    // Kept watched until the read is in: the list may have no other watcher by now.
    ProviderSubscription watching =
        scope->listen(catalogOrdersProvider, [](const AsyncValue<CatalogOrders>&) {});
    try {
        const CatalogOrders orders = co_await scope->readFuture(catalogOrdersProvider);
        // A saved copy may be older than the write being judged, so it proves nothing about the
        // order.
        if (orders.savedAt)
            co_return std::nullopt;
        // The ids are compared as JSON, type included: the number 7 does not match the text "7".
        for (const Json& row : orders.rows)
            if (row.value("id", Json()) == orderId) {
                const Json status = row.value("status", Json());
                co_return status.is_string() ? std::optional<QString>(qstr(status.get<std::string>()))
                                             : std::nullopt;
            }
    } catch (...) {
        qCWarning(lcApp) << "The orders were not read back:" << errorLogText(std::current_exception());
    }
    // Reached when the read failed or the order is not in the list. None equals no status, so
    // callers do not take it for success.
    co_return std::nullopt;
}

void refreshOrders(ProviderContainer& container) {
    container.invalidate(catalogOrdersProvider);
    container.invalidate(pendingOrdersCountProvider);
}

} // namespace verallo

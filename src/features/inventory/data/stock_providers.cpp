/*
 * Supplies a product's movements as a provider keyed by product id, combining the product
 * repository with the business of the current membership.
 */
#include "features/inventory/data/stock_providers.h"

#include "core/providers.h"
#include "features/products/data/products_providers.h"

namespace verallo {

namespace {

QCoro::Task<QList<Movement>> readMovements(Ref& ref, QString productId) {
    std::shared_ptr<ProductRepository> repository = ref.watch(productRepositoryProvider);
    const std::optional<Membership> membership = co_await ref.watchFuture(membershipProvider);
    // Without a membership there is no business to ask for, so the list is empty and the
    // repository is not called.
    if (!membership)
        co_return QList<Movement>{};
    co_return co_await repository->movements(membership->businessId(), productId);
}

} // namespace

const Family<FutureProvider<QList<Movement>>, QString> productMovementsProvider{
    "productMovements", [](Ref& ref, const QString& productId) { return readMovements(ref, productId); },
    Lifetime::autoDispose};

} // namespace verallo

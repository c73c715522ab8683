/*
 * Takes a product out of sale by updating two flags on the server and then refreshing the local
 * mirror. The update has to succeed first: when it throws, no refresh is started and the error
 * reaches the caller.
 */
#include "features/products/data/product_deletion.h"

#include "core/errors.h"
#include "core/logging/log.h"
#include "core/providers.h"
#include "core/sync/sync_service.h"
#include "features/products/data/product_outbox_kinds.h"
#include "features/products/data/products_log.h"
#include "features/products/data/products_providers.h"

namespace verallo {

// The id is taken by value so that the coroutine keeps its own copy across waits, and the
// container is not touched after the first one.
QCoro::Task<> deactivateProduct(ProviderContainer& container, QString productId) {
    // Everything the steps need is taken before the first wait.
    std::shared_ptr<ProductRepository> repository = container.read(productRepositoryProvider);
    std::shared_ptr<SyncService> sync = container.read(syncServiceProvider);
    SharedFuture<std::optional<Membership>> membershipFuture = container.readFuture(membershipProvider);
    const std::optional<Membership> membership = co_await membershipFuture;
    if (!membership)
        throw StateError(QStringLiteral("NO_MEMBERSHIP"));
    co_await repository->update(membership->businessId(), productId,
                                Json{{"is_active", false}, {"show_in_catalog", false}});
    // The server has already accepted the change here, so letting a refresh error out would report
    // a finished deletion as failed.
    try {
        co_await sync->refresh(kProductsRefresh, membership->businessId());
    } catch (...) {
        qCWarning(lcProducts, "mirror refresh after a deletion failed: %s",
                  qUtf8Printable(errorLogText(std::current_exception())));
    }
}

} // namespace verallo

/*
 * Wires the sales state into the provider system: the cart is built on a database read once, while
 * the repository watches its dependencies.
 */
#include "features/sales/data/sales_providers.h"

#include "core/providers.h"

namespace verallo {

const NotifierProvider<CartNotifier> cartProvider{
    "cart", [](Ref& ref) {
        ProviderContainer* container = &ref.container();
        // The user id is asked for at each call, not captured when the cart is built.
        return std::make_unique<CartNotifier>(ref.read(databaseProvider),
                                              [container] { return container->read(currentUserIdProvider); });
    }};

const Provider<std::shared_ptr<SalesRepository>> salesRepositoryProvider{
    "salesRepository", [](Ref& ref) {
        return std::make_shared<SalesRepository>(ref.watch(databaseProvider), ref.watch(syncServiceProvider));
    }};

} // namespace verallo

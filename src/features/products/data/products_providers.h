#pragma once

#include "core/database/records.h"
#include "core/providers.h"
#include "core/state/state.h"
#include "features/products/data/price_tiers.h"
#include "features/products/data/product.h"
#include "features/products/data/product_repository.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <map>
#include <memory>

namespace verallo {

extern const Provider<std::shared_ptr<ProductRepository>> productRepositoryProvider;

// The products of the current business in the mirror's order (by name), each with what this user's unsent
// stock operations still take and with its tiers. Never reads the backend.
extern const Provider<AsyncValue<QList<Product>>> productsProvider;

// The same products read once from the mirror as it stands, without their tiers: for a reader that has just
// refreshed the mirror and needs what the refresh wrote, which productsProvider follows a moment later.
QCoro::Task<QList<Product>> readProducts(std::shared_ptr<AppDatabase> db, QString businessId, QString userId);

// Every operation of the business and user not yet synced, whatever its kind; empty without a membership or
// a user.
extern const StreamProvider<QList<OutboxOp>> unsyncedOpsProvider;

// The tiers of every product, from the local copy "tiers:v1".
extern const StreamProvider<TiersByProduct> priceTiersProvider;

// The business's categories by name; offline from the copy of the last successful read, else empty. Never
// fails.
extern const FutureProvider<QList<ProductCategory>> categoriesProvider;

// Admins only; empty maps for anybody else. A failed call is their error state.
extern const FutureProvider<std::map<QString, Decimal>> productCostsProvider;
extern const FutureProvider<std::map<QString, ProductFx>> productFxProvider;

// "last" or "average" (the default); offline from the saved copy. Never fails.
extern const FutureProvider<QString> costMethodProvider;

// Sets the business's cost method ("average" or "last") on the server, then keeps a copy on this device and
// has costMethodProvider read it again. Raises when the server refused or could not be reached; the copy is
// then left as it was.
QCoro::Task<> changeCostMethod(ProviderContainer& container, QString businessId, QString method);

// Creates a category of the current business (surrounding blanks removed) and returns its id. Raises
// without a membership or when the call fails.
QCoro::Task<QString> createCategory(ProviderContainer& container, QString name);

} // namespace verallo

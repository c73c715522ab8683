/*
 * Replaces the providers behind the new-sale screen with fixed values, apart from sales, which use
 * a real repository over the given database.
 */
#include "new_sale_shop.h"

#include "gallery_support.h"

#include "core/providers.h"
#include "features/products/data/product_image_cache.h"
#include "features/products/data/products_providers.h"
#include "features/sales/data/sales_providers.h"
#include "features/shifts/data/shift_gate.h"

namespace verallo::test {

// The repository and `databaseProvider` must share one database, so that what a test stores there
// is what the screen reads. Products are given as loaded data, so there is no loading state.
std::vector<Override> newSaleShop(std::shared_ptr<AppDatabase> database, const QList<Product>& products,
                                  std::shared_ptr<ProductImageCache> cache) {
    return {
        databaseProvider.overrideWithValue(database),
        currentUserIdProvider.overrideWithValue(std::optional<QString>(QStringLiteral("u-1"))),
        membershipProvider.overrideWithValue(std::optional<Membership>(galleryMember(false))),
        productsProvider.overrideWithValue(AsyncValue<QList<Product>>::data(products)),
        categoriesProvider.overrideWithValue(galleryShopCategories()),
        shiftGateProvider.overrideWithValue(false),
        salesRepositoryProvider.overrideWithValue(std::make_shared<SalesRepository>(database, nullptr)),
        productImageCacheProvider.overrideWithValue(std::move(cache)),
    };
}

} // namespace verallo::test

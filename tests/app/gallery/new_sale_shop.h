#pragma once

#include "core/state/state.h"
#include "features/products/data/product.h"

#include <memory>
#include <vector>

namespace verallo {

class AppDatabase;
class ProductImageCache;

namespace test {

// The seller "u-1" of "Bodega La Esquina" selling `products` from the local database, no shift required:
// the providers of the new-sale screen's shots.
std::vector<Override> newSaleShop(std::shared_ptr<AppDatabase> database, const QList<Product>& products,
                                  std::shared_ptr<ProductImageCache> cache);

} // namespace test

} // namespace verallo

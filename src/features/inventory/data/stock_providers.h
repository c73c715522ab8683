#pragma once

#include "core/state/state.h"
#include "features/products/data/product_repository.h"

#include <QList>
#include <QString>

namespace verallo {

// A product's last 200 stock movements, newest first, by product id. Read from the server when first watched
// and again only when invalidated (after an operation the server took); dropped when nothing watches it.
// Empty without a membership.
extern const Family<FutureProvider<QList<Movement>>, QString> productMovementsProvider;

} // namespace verallo

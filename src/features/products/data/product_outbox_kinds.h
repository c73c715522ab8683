#pragma once

#include <QString>

namespace verallo {

class OutboxKindRegistry;

// The product refresh among the sync's refreshes; realtime "products" events run it too.
inline const QString kProductsRefresh = QStringLiteral("products");

// Registers the kinds products and stock queue ("create_product", "register_stock_entry",
// "adjust_inventory", "receive_goods") and the product refresh. A refused new product leaves the mirror: it
// was shown before the server confirmed it, and it never will.
void registerProductOutboxKinds(OutboxKindRegistry& registry);

} // namespace verallo

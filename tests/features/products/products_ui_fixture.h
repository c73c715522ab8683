#pragma once

#include "products_fixture.h"

#include "features/products/data/product_refresh.h"
#include "support/with_window.h"

namespace verallo::test {

// The products test shop with a shown window to put screens and dialogs in.
class ProductsUiTest : public WithWindow<ProductsTest> {
protected:
    // The mirror brought up to the server's products.
    void mirror() { await(refreshProducts(*db, *client, business())); }
};

} // namespace verallo::test

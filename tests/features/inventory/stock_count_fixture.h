#pragma once

#include "../parties/customers_ui_fixture.h"
#include "features/inventory/data/stock_count_flow.h"
#include "features/inventory/inventory_keys.h"
#include "features/products/data/product_refresh.h"
#include "support/backend/stock_count_procedures.h"

namespace verallo::test {

// The demo shop mirrored on the device, with the stock count procedures and a count flow over it; over
// CustomersUiTest, a window for the screen as well.
template <typename Base> class StockCountOf : public Base {
protected:
    std::unique_ptr<StockCountFlow> flow;

    void SetUp() override {
        Base::SetUp();
        installStockCountProcedures(this->backend);
        mirror();
        reopen();
    }
    void TearDown() override {
        flow.reset();
        Base::TearDown();
    }

    void mirror() {
        await(refreshProducts(*this->db, *this->client, this->business()));
        this->productsWhen([](const QList<Product>& products) { return products.size() == 7; });
    }
    // A new flow over the stored draft, as after leaving the screen or a restart.
    void reopen() {
        flow = std::make_unique<StockCountFlow>(*this->container);
        ASSERT_TRUE(await(flow->load()));
    }
    Product product(int index) {
        for (const Product& product : flow->countedSet())
            if (product.id() == this->productId(index))
                return product;
        ADD_FAILURE() << "no product " << index;
        return flow->countedSet().first();
    }
    StockCountEntryOutcome count(int index, const char* typed) {
        return await(flow->enter(product(index), QString::fromUtf8(typed)));
    }
    QString stored() { return await(kv::stockCountDraft(this->business()).read(*this->db)); }
    Decimal serverStock(int index) {
        return Decimal::parse(this->serverProduct(index)["stock_quantity"].dump());
    }
    StockCountReview review() {
        const std::optional<StockCountReview> reviewed = await(flow->review());
        EXPECT_TRUE(reviewed.has_value());
        return reviewed.value_or(StockCountReview{});
    }
};

using StockCountTest = StockCountOf<SalesTest>;
using StockCountUiTest = StockCountOf<CustomersUiTest>;

} // namespace verallo::test

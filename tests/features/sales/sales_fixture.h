#pragma once

#include "../products/products_fixture.h"
#include "features/sales/data/sales_repository.h"

namespace verallo::test {

// The demo shop of the products fixture with the sales repository over its database and sync service.
class SalesTest : public ProductsTest {
protected:
    std::shared_ptr<SalesRepository> sales;

    void SetUp() override {
        ProductsTest::SetUp();
        sales = std::make_shared<SalesRepository>(db, sync);
    }
    void TearDown() override {
        sales.reset();
        ProductsTest::TearDown();
    }

    // `quantity` of the demo product `index` at its server price.
    CartLine lineOf(int index, const char* quantity) {
        const Json& product = serverProduct(index);
        return CartLine(productId(index), qstr(product["name"].get<std::string>()),
                        Decimal::parse(product["price_cup"].dump()), Decimal::parse(quantity),
                        product["allows_fraction"].get<bool>());
    }

    // A paid cash sale of the signed-in admin, without rates.
    SaleResult sell(const Cart& cart) {
        return await(sales->confirm(business(), cart, std::nullopt, true, QStringLiteral("cup_cash"),
                                    std::nullopt, {}, shop.userId));
    }

    // Every procedure of the sales fails as an unreachable server does.
    void goOfflineForSales() {
        goOffline();
        for (const char* procedure : {"undo_sale", "collect_sale", "uncollect_sale", "business_rates"})
            backend.addFault("POST", rpcPath(QLatin1String(procedure)),
                             Fault::answer(502, Json{{"message", "bad gateway"}}));
    }

    Json payloadOf(const OutboxOp& op) { return Json::parse(sstr(op.payload)); }
    // The server's sale of the idempotency key `key`, or null.
    Json serverSale(const QString& key) {
        for (const Json& sale : backend.table(QStringLiteral("sales")))
            if (sale["idempotency_key"] == sstr(key))
                return sale;
        return nullptr;
    }
};

} // namespace verallo::test

#pragma once

#include "core/money/money.h"
#include "features/orders/data/order_view.h"
#include "features/orders/data/orders_providers.h"
#include "features/products/products_fixture.h"
#include "support/backend/catalog_order_procedures.h"

#include <QCoreApplication>
#include <QVariant>

namespace verallo::test {

// The demo shop (its two pending orders and a cancelled one) with the orders' procedures, its admin signed
// in, and the container of ProductsTest.
class OrdersTest : public ProductsTest {
protected:
    void SetUp() override {
        ProductsTest::SetUp();
        installCatalogOrderProcedures(backend);
        membership();
    }

    // Lets queued network work run without waiting for anything in particular.
    static void spinEvents() {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    Json& serverOrders() { return backend.table(QStringLiteral("catalog_orders")); }

    // The server's order with the code `code`.
    Json& serverOrder(const QString& code) {
        for (Json& order : serverOrders())
            if (order.value("code", std::string()) == sstr(code))
                return order;
        throw std::runtime_error("no such order");
    }

    // A new pending order of `quantity` of the demo product `index`, delivered for `fee`.
    OrderView place(int index, const char* quantity, int fee = 0) {
        NewCatalogOrder order{.customerName = QStringLiteral("Rosa"),
                              .phone = QStringLiteral("+53 5555 1234"),
                              .deliveryMethod =
                                  fee > 0 ? QStringLiteral("delivery") : QStringLiteral("pickup"),
                              .deliveryFee = Decimal(fee),
                              .lines = {{productId(index), Decimal::parse(quantity)}}};
        return OrderView::of(placeCatalogOrder(backend, business(), order));
    }

    // The orders as the screen has them once read.
    CatalogOrders loadedOrders() {
        auto watching = container->listen(catalogOrdersProvider, [](const AsyncValue<CatalogOrders>&) {});
        EXPECT_TRUE(runUntil([&] {
            container->flush();
            const AsyncValue<CatalogOrders> value = container->read(catalogOrdersProvider);
            return value.hasValue() && !value.isLoading();
        }));
        return container->read(catalogOrdersProvider).valueOrNull().value_or(CatalogOrders{});
    }

    Decimal serverStock(int index) { return Money::parse(serverProduct(index)["stock_quantity"]); }

    std::vector<Json> salesOfOrders() {
        std::vector<Json> found;
        for (const Json& sale : backend.table(QStringLiteral("sales")))
            if (sale.value("origin", Json()) == "catalog")
                found.push_back(sale);
        return found;
    }
};

} // namespace verallo::test

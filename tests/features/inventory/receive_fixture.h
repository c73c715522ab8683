#pragma once

#include "../parties/suppliers_fixture.h"
#include "core/json/json_decimal.h"
#include "features/inventory/data/receive_goods_flow.h"
#include "features/inventory/data/receive_repository.h"
#include "features/inventory/inventory_keys.h"
#include "support/backend/receive_procedures.h"

#include <QUuid>

namespace verallo::test {

// The suppliers' shop with the receipt link, the products in the device's mirror, a dollar rate of 300 and
// a euro rate of 330, and previous costs on the server.
class ReceiveTest : public SuppliersOf<CustomersUiTest> {
protected:
    void SetUp() override {
        SuppliersOf<CustomersUiTest>::SetUp();
        installReceiveProcedures(backend);
        rate("USD", 300);
        rate("EUR", 330);
        // Refresco 100, Agua 0 (no previous cost), Cerveza 200.
        serverProduct(0)["cost_cup"] = 100;
        serverProduct(1)["cost_cup"] = 0;
        serverProduct(2)["cost_cup"] = 200;
        await(sync->run(business(), true).task());
        productsWhen([](const QList<Product>& list) { return list.size() == 7; });
    }

    void rate(const char* currency, Json value) {
        backend.table(QStringLiteral("exchange_rates"))
            .push_back(Json{{"id", sstr(QUuid::createUuid().toString(QUuid::WithoutBraces))},
                            {"business_id", sstr(business())},
                            {"currency_code", currency},
                            {"cup_per_unit", std::move(value)},
                            {"mode", "manual"},
                            {"source", "manual"},
                            {"fetched_at", "2026-12-15T11:00:00Z"}});
    }

    // A flow whose restore and providers have settled.
    std::unique_ptr<ReceiveGoodsFlow> openFlow() {
        auto flow = std::make_unique<ReceiveGoodsFlow>(*container);
        await(flow->restore());
        settleUntil([&] {
            return container->read(paymentConfigProvider).hasValue() &&
                   container->read(costMethodProvider).hasValue() && flow->isRestored();
        });
        return flow;
    }

    Product product(int serverIndex) {
        const QList<Product> list = productsWhen([](const QList<Product>& l) { return l.size() == 7; });
        return *find(list, productId(serverIndex));
    }

    // Adds the product of server row `index` with a quantity and a cost.
    void addLine(ReceiveGoodsFlow& flow, int index, const char* quantity, const char* cost = nullptr) {
        ASSERT_TRUE(await(flow.addLine(product(index))));
        const int at = int(flow.lines().size()) - 1;
        flow.setQuantity(at, QString::fromUtf8(quantity));
        if (cost)
            flow.setCost(at, QString::fromUtf8(cost));
    }

    Decimal serverDecimal(int index, const char* column) {
        return decimalFromJson(serverProduct(index)[column]);
    }

    QString storedDraft() { return await(kv::receiveGoodsDraft(business()).read(*db)); }

    Json purchasesOf(const QString& supplier) {
        Json rows = Json::array();
        for (const Json& row : backend.table(QStringLiteral("supplier_purchases")))
            if (row["supplier_id"] == sstr(supplier))
                rows.push_back(row);
        return rows;
    }
};

} // namespace verallo::test

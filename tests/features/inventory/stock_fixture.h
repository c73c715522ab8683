#pragma once

#include "../parties/suppliers_fixture.h"
#include "features/inventory/data/stock_providers.h"
#include "features/products/data/product_outbox_kinds.h"
#include "support/backend/sale_change_procedures.h"
#include "support/backend/stock_procedures.h"

namespace verallo::test {

// The shop of the suppliers' fixtures (roles, low products, the receiving setting) with the stock and
// history procedures: the member names and the waste report answer from the server's tables.
template <typename Base> class StockOf : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        installSaleChangeProcedures(this->backend);
        installStockProcedures(this->backend);
    }

    // The demo product `index` on the server: its stock, minimum, cost and whether it is active.
    void setProduct(int index, Json stock, Json minimum = 0, Json cost = nullptr, bool active = true) {
        Json& product = this->serverProduct(index);
        product["stock_quantity"] = std::move(stock);
        product["min_stock"] = std::move(minimum);
        product["cost_cup"] = std::move(cost);
        product["is_active"] = active;
    }

    // A movement written straight into the server's table, `ago` before now.
    void addMovement(const QString& productId, const char* type, Json delta, Json after, Json notes,
                     std::chrono::seconds ago, Json createdBy = nullptr) {
        this->backend.table(QStringLiteral("inventory_movements"))
            .push_back(Json{
                {"id", Base::newId()},
                {"business_id", sstr(this->business())},
                {"product_id", sstr(productId)},
                {"movement_type", type},
                {"quantity_delta", std::move(delta)},
                {"stock_after", std::move(after)},
                {"notes", std::move(notes)},
                {"created_by", std::move(createdBy)},
                {"created_at", sstr(this->clock.now().addSecs(-ago.count()).toString(Qt::ISODateWithMs))}});
    }
    // The local mirror takes the server's products.
    void mirror() { await(this->sync->refresh(kProductsRefresh, this->business())); }
    Json& movementsTable() { return this->backend.table(QStringLiteral("inventory_movements")); }
    const Json& lastMovement() { return movementsTable().back(); }
};

using StockTest = StockOf<SuppliersTest>;
using StockUiTest = StockOf<SuppliersUiTest>;

} // namespace verallo::test

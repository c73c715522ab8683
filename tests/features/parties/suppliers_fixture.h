#pragma once

#include "customers_ui_fixture.h"
#include "features/parties/data/suppliers_providers.h"
#include "features/payments/data/payments_providers.h"
#include "support/backend/restock_procedures.h"
#include "support/backend/supplier_procedures.h"

#include <chrono>

namespace verallo::test {

// The shop of the customers' fixtures (its admin signed in, the role switch, and for the screens a window
// with the dialog helpers) with the supplier and restock procedures; suppliers are put straight into the
// server's tables.
template <typename Base> class SuppliersOf : public Base {
protected:
    static constexpr std::chrono::seconds kDay{86400};

    void SetUp() override {
        Base::SetUp();
        installSupplierProcedures(this->backend);
        installRestockProcedures(this->backend);
    }

    QString addSupplier(const char* name, Json phone = nullptr, Json notes = nullptr) {
        const std::string id = Base::newId();
        this->backend.table(QStringLiteral("suppliers"))
            .push_back(Json{{"id", id},
                            {"business_id", sstr(this->business())},
                            {"name", name},
                            {"phone", std::move(phone)},
                            {"notes", std::move(notes)},
                            {"created_at", "2026-01-01T10:00:00Z"},
                            {"deleted_at", nullptr}});
        return qstr(id);
    }
    // A receipt of goods that named `supplier`, `ago` before now, with `paid` of `total` paid on receipt.
    QString addPurchase(const QString& supplier, std::chrono::seconds ago, Json total, Json paid = 0,
                        const char* summary = "Arroz") {
        return recordSupplierPurchase(this->backend, this->business(), supplier,
                                      this->clock.now().addSecs(-ago.count()), std::move(total),
                                      std::move(paid), QLatin1String(summary));
    }
    const Json& payments() { return this->backend.table(QStringLiteral("supplier_payments")); }

    // The demo product `index` runs low (its stock at or below `minimum`); no other product does. Gives its
    // name. A negative index: no product runs low.
    QString runLow(int index, Json stock = 0, Json minimum = 0, const char* unit = "u") {
        Json& products = this->backend.table(QStringLiteral("products"));
        for (Json& product : products)
            product["min_stock"] = 0;
        if (index < 0)
            return {};
        products[index]["stock_quantity"] = std::move(stock);
        products[index]["min_stock"] = std::move(minimum);
        products[index]["unit"] = unit;
        return qstr(products[index]["name"].get<std::string>());
    }

    // The shop's setting that lets its sellers receive goods (and so see its suppliers).
    void letSellersReceive(bool on) {
        Json& settings = this->backend.table(QStringLiteral("businesses"))[0]["settings"];
        if (!settings.is_object())
            settings = Json::object();
        settings["sellers_can_receive"] = on;
        this->container->invalidate(paymentConfigProvider);
    }

    QList<Supplier> suppliers() { return await(this->container->readFuture(suppliersProvider).task()); }
    static QStringList names(const QList<Supplier>& list) {
        QStringList shown;
        for (const Supplier& supplier : list)
            shown << supplier.name();
        return shown;
    }

    // Every supplier and restock procedure fails as an unreachable server does.
    void goOfflineForSuppliers() {
        for (const char* procedure : {"list_suppliers", "upsert_supplier", "supplier_purchases",
                                      "add_supplier_payment", "delete_supplier", "restock_suggestions"})
            this->backend.addFault("POST", this->rpcPath(QLatin1String(procedure)),
                                   Fault::answer(502, Json{{"message", "bad gateway"}}));
    }
};

using SuppliersTest = SuppliersOf<CustomersTest>;
using SuppliersUiTest = SuppliersOf<CustomersUiTest>;

} // namespace verallo::test

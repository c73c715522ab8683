#pragma once

#include "support/print_qstring.h"

#include "../sales/sales_fixture.h"
#include "features/parties/data/customers_providers.h"
#include "support/backend/customer_procedures.h"

#include <QUuid>

namespace verallo::test {

// The demo shop of the sales fixture with the customer procedures; its customers and credit sales are put
// straight into the server's tables.
class CustomersTest : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        installCustomerProcedures(backend);
    }

    static std::string newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(); }

    // A customer of the shop; `limit` null for none.
    QString addCustomer(const char* name, Json phone = nullptr, Json limit = nullptr, Json notes = nullptr) {
        const std::string id = newId();
        backend.table(QStringLiteral("customers"))
            .push_back(Json{{"id", id},
                            {"business_id", sstr(business())},
                            {"name", name},
                            {"phone", std::move(phone)},
                            {"notes", std::move(notes)},
                            {"credit_limit_cup", std::move(limit)}});
        return qstr(id);
    }

    // A completed sale of the shop, sold `ago` before the clock's now; pending (on credit) unless `paid`.
    QString addSale(const std::optional<QString>& customer, std::chrono::seconds ago, Json total,
                    Json notes = nullptr, bool paid = false, const char* status = "completed") {
        const std::string id = newId();
        Json& sales = backend.table(QStringLiteral("sales"));
        sales.push_back(Json{{"id", id},
                             {"business_id", sstr(business())},
                             {"sale_number", int(sales.size()) + 1},
                             {"sold_at", sstr(clock.now().addSecs(-ago.count()).toString(Qt::ISODateWithMs))},
                             {"total_cup", std::move(total)},
                             {"notes", std::move(notes)},
                             {"sold_by", sstr(shop.userId)},
                             {"customer_id", customer ? Json(sstr(*customer)) : Json(nullptr)},
                             {"status", status},
                             {"payment_status", paid ? "paid" : "pending"},
                             {"payment_method", "cup_cash"}});
        return qstr(id);
    }

    Json* serverSaleById(const QString& id) {
        for (Json& sale : backend.table(QStringLiteral("sales")))
            if (sale["id"] == sstr(id))
                return &sale;
        return nullptr;
    }

    // The signed-in member becomes a seller (or another role); the membership is read again.
    void becomeRole(const char* role) {
        backend.table(QStringLiteral("business_members"))[0]["role"] = role;
        container->invalidate(membershipProvider);
        runUntil([&] {
            const auto value = container->read(membershipProvider);
            return !value.isLoading() && value.valueOrNull() && *value.valueOrNull() &&
                   (*value.valueOrNull())->role() == QLatin1String(role);
        });
    }

    // Waits until `ready` holds, flushing the container and the event loop.
    bool settleUntil(const std::function<bool()>& ready) {
        return runUntil([&] {
            container->flush();
            return ready();
        });
    }

    // Every procedure and read the customer pages use fails as an unreachable server does.
    void goOfflineForCustomers() {
        goOfflineForSales();
        for (const char* procedure :
             {"list_customers", "customer_sales", "upsert_customer", "delete_customer", "set_sale_customer"})
            backend.addFault("POST", rpcPath(QLatin1String(procedure)),
                             Fault::answer(502, Json{{"message", "bad gateway"}}));
        backend.addFault("GET", "/rest/v1/sales", Fault::answer(503, Json{{"message", "down"}}));
    }
};

} // namespace verallo::test

#pragma once

#include "core/backend/backend_auth.h"
#include "core/backend/backend_client.h"
#include "core/backend/backend_errors.h"
#include "core/backend/backend_storage.h"
#include "core/backend/session_store.h"
#include "core/json/json_decimal.h"
#include "core/time/clock.h"
#include "support/backend/business_rows.h"
#include "support/backend/catalog_order_procedures.h"
#include "support/backend/demo_catalogue.h"
#include "support/backend/demo_shop.h"
#include "support/backend/dev_backend.h"
#include "support/backend/test_backend.h"
#include "support/event_loop.h"
#include "support/test_client.h"

#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>

namespace verallo::test {

// What one remote call gave: the status-like outcome the tests compare.
struct Answer {
    bool ok = false;
    Json body;
    // The refusal's message ("ADMIN_REQUIRED") and SQL state; empty on success.
    QString message;
    QString code;
};

// The demo backend with every procedure, and four people who call it, each with a client of their own: the
// shop's administrator (the demo account), one of its sellers, the administrator of another shop (which has a
// product of its own) and a user who belongs to no shop.
class ServerTest : public ::testing::Test {
public:
    // Public: the tables of calls build their parameters from it.
    enum Who { Admin, Seller, OtherAdmin, Stranger };

    FakeClock clock;
    ScopedClock scopedClock{clock};
    QTemporaryDir folder;
    TestBackend backend{&clock};
    DemoShop shop;
    QString sellerId, otherAdminId, strangerId;
    QString otherBusiness;
    std::map<Who, std::unique_ptr<BackendClient>> clients;

    void SetUp() override {
        ASSERT_NE(backend.listen(), 0);
        shop = seedDemoShop(backend, QStringLiteral("ana@example.com"), QStringLiteral("correct horse"));
        seedDemoCatalogue(backend, shop);
        installDemoBackend(backend, shop);
        sellerId = backend.addUser(QStringLiteral("sara@example.com"), QStringLiteral("seller pass"));
        addMember(backend, shop.businessId, sellerId, "seller");
        otherAdminId = backend.addUser(QStringLiteral("otto@example.com"), QStringLiteral("other pass"));
        otherBusiness = QUuid::createUuid().toString(QUuid::WithoutBraces);
        backend.table(QStringLiteral("businesses"))
            .push_back(Json{{"id", sstr(otherBusiness)},
                            {"name", "Otra tienda"},
                            {"timezone", "America/Havana"},
                            {"settings", Json::object()}});
        addMember(backend, otherBusiness, otherAdminId, "admin");
        backend.table(QStringLiteral("products"))
            .push_back(Json{{"id", sstr(QUuid::createUuid().toString(QUuid::WithoutBraces))},
                            {"business_id", sstr(otherBusiness)},
                            {"name", "Pan"},
                            {"price_cup", 50},
                            {"cost_cup", 30},
                            {"stock_quantity", 10},
                            {"allows_fraction", false},
                            {"is_active", true}});
        strangerId = backend.addUser(QStringLiteral("nadie@example.com"), QStringLiteral("nobody pass"));
        signIn(Admin, shop.email, shop.password);
        signIn(Seller, QStringLiteral("sara@example.com"), QStringLiteral("seller pass"));
        signIn(OtherAdmin, QStringLiteral("otto@example.com"), QStringLiteral("other pass"));
        signIn(Stranger, QStringLiteral("nadie@example.com"), QStringLiteral("nobody pass"));
    }

    void TearDown() override {
        backend.releaseHangingConnections();
        clients.clear();
    }

    void signIn(Who who, const QString& email, const QString& password) {
        const QString file = folder.filePath(QStringLiteral("session-%1.json").arg(int(who)));
        auto store = std::make_shared<SecureSessionStore>(std::make_shared<InMemoryKeystore>(),
                                                          [file] { return file; });
        clients[who] = std::make_unique<BackendClient>(backend.url(), store);
        await(clients[who]->auth().signInWithPassword(email, password));
    }

    static const char* nameOf(Who who) {
        static const char* const names[] = {"the shop's admin", "its seller", "another shop's admin",
                                            "a user of no shop"};
        return names[who];
    }

    Answer call(Who who, const QString& procedure, const Json& params) {
        try {
            return Answer{true, await(clients[who]->rpc(procedure, params)), {}, {}};
        } catch (const PostgrestException& error) {
            return Answer{false, nullptr, error.message(), error.code().value_or(QString())};
        }
    }

    // The rows `who` reads of `table` with every column.
    std::vector<Json> read(Who who, const QString& table, const QString& select = QStringLiteral("*")) {
        return await(clients[who]->from(table).select(select));
    }

    Json& serverProduct(int index) { return backend.table(QStringLiteral("products"))[index]; }
    std::string productId(int index) { return serverProduct(index)["id"].get<std::string>(); }
    // The id of a pending order of one unit of the first product, as the public catalogue places it.
    std::string placedOrder() {
        NewCatalogOrder order;
        order.customerName = QStringLiteral("Carmen");
        order.phone = QStringLiteral("+53 5123 4567");
        order.lines.push_back(CatalogOrderLine{qstr(productId(0)), Decimal(1)});
        return placeCatalogOrder(backend, shop.businessId, order)["id"].get<std::string>();
    }
    Json& businessRow() {
        for (Json& row : backend.table(QStringLiteral("businesses")))
            if (row["id"] == sstr(shop.businessId))
                return row;
        throw std::runtime_error("no demo business");
    }
    void setSetting(const char* key, Json value) {
        Json& row = businessRow();
        if (!row["settings"].is_object())
            row["settings"] = Json::object();
        row["settings"][key] = std::move(value);
    }
    std::string now() const { return sstr(clock.now().toUTC().toString(Qt::ISODateWithMs)); }
    static std::string newKey() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(); }
    Json params(Json more = Json::object()) {
        Json all{{"p_business", sstr(shop.businessId)}};
        all.update(more);
        return all;
    }
    // The parameters of create_product for a new product, unit-sold, 6 on hand at a cost of 80; `changes`
    // over them.
    Json newProduct(const Json& changes = Json::object()) {
        Json all = params({{"p_id", newKey()},
                           {"p_name", "Galletas"},
                           {"p_price_cup", "120"},
                           {"p_cost_cup", "80"},
                           {"p_initial_stock", "6"},
                           {"p_min_stock", "2"},
                           {"p_unit", "unidad"},
                           {"p_allows_fraction", false},
                           {"p_sku", nullptr},
                           {"p_description", nullptr},
                           {"p_category_id", nullptr}});
        all.update(changes);
        return all;
    }
    // Everything the server holds, to show that a refused call changed nothing.
    Json state() const {
        Json tables = Json::object();
        for (const auto& [name, rows] : backend.tables())
            tables[sstr(name)] = rows;
        Json objects = Json::array();
        for (const auto& [path, object] : backend.objects())
            objects.push_back(Json{{sstr(path), object.bytes.toBase64().toStdString()}});
        return Json{{"tables", tables}, {"objects", objects}, {"kept", backend.keptAnswersJson()}};
    }
};

} // namespace verallo::test

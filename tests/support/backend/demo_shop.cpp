/*
 * Fills an empty backend with one small shop whose rows refer to each other by ids generated here.
 * The user comes first, then the business, the membership that joins them, the categories and the
 * products that point to those, and last the orders and reviews. The ids that later seeding needs
 * are returned in a DemoShop, which the exchange rates take as their input. Rates and further
 * members are added to tables created by the first step, so that one has to run before them.
 */
#include "support/backend/demo_shop.h"

#include "support/backend/catalog_order_procedures.h"
#include "support/backend/test_backend.h"

#include <QUuid>

namespace verallo {

namespace {

// A fresh random UUID without braces on each call, so a row's id must be kept in a variable if
// another row refers to it.
std::string newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

} // namespace

// The returned shop also keeps the password as given, so a caller can sign in with it or show it.
DemoShop seedDemoShop(TestBackend& backend, const QString& email, const QString& password) {
    DemoShop shop;
    shop.email = email;
    shop.password = password;
    // The membership row below needs the id that this returns, so the user is added before the
    // tables.
    shop.userId = backend.addUser(email, password, Json{{"full_name", "Demo"}}, Json{{"provider", "email"}});
    const std::string business = newId();
    shop.businessId = qstr(business);
    const std::string created = "2026-11-01T09:00:00.000Z";

    // The settings start as an object, which lets later seeding add keys such as "payment_methods"
    // without replacing the cost method.
    backend.setTable(QStringLiteral("businesses"),
                     Json::array({Json{{"id", business},
                                       {"name", "Bodega La Esquina"},
                                       {"timezone", "America/Havana"},
                                       {"tz_rules", Json::array()},
                                       {"settings", Json{{"cost_method", "average"}}},
                                       {"province", "La Habana"},
                                       {"municipality", "Centro Habana"}}}));
    // This row is what links the user to the business, as an active admin; neither of the other
    // two rows names the other.
    backend.setTable(QStringLiteral("business_members"), Json::array({Json{{"business_id", business},
                                                                           {"user_id", sstr(shop.userId)},
                                                                           {"role", "admin"},
                                                                           {"is_active", true},
                                                                           {"created_at", created}}}));

    // The ids are drawn before the table is built because the products below refer to the same
    // three strings.
    const std::string drinks = newId(), food = newId(), cleaning = newId();
    backend.setTable(QStringLiteral("categories"),
                     Json::array({Json{{"id", drinks}, {"business_id", business}, {"name", "Bebidas"}},
                                  Json{{"id", food}, {"business_id", business}, {"name", "Alimentos"}},
                                  Json{{"id", cleaning}, {"business_id", business}, {"name", "Limpieza"}}}));

    // The category is a pointer to one of the local id strings above, so these items are only
    // usable inside this function. An empty sku means the product has none and is stored as null.
    struct Item {
        const char* name;
        const char* sku;
        const std::string* category;
        const char* unit;
        bool fraction;
        int price;
        int stock;
    };
    // The order is fixed by the position constants in the header: kCola is 0, kRice is 3 and kSoap
    // is 6. Add new products at the end, or change the constants along with the list.
    const Item items[] = {
        {"Refresco de cola 355 ml", "750100000001", &drinks, "unidad", false, 180, 48},
        {"Agua mineral 1.5 L", "750100000002", &drinks, "unidad", false, 150, 30},
        {"Cerveza clara 355 ml", "750100000003", &drinks, "unidad", false, 240, 72},
        {"Arroz", "", &food, "kg", true, 320, 25},
        {"Frijoles negros", "", &food, "kg", true, 450, 12},
        {"Aceite vegetal 1 L", "750100000006", &food, "unidad", false, 990, 8},
        {"Detergente en polvo 500 g", "750100000007", &cleaning, "unidad", false, 560, 3},
    };
    // All products share a minimum stock of 5, so only the detergent, with 3, starts out low; the
    // oil, with 8, is still above it. None has tiers, a discount or a pack size, which leaves the
    // price as the only amount to reckon with.
    Json products = Json::array();
    for (const Item& item : items) {
        products.push_back(Json{{"id", newId()},
                                {"business_id", business},
                                {"category_id", *item.category},
                                {"name", item.name},
                                {"sku", *item.sku ? Json(item.sku) : Json(nullptr)},
                                {"description", nullptr},
                                {"unit", item.unit},
                                {"allows_fraction", item.fraction},
                                {"price_cup", item.price},
                                {"stock_quantity", item.stock},
                                {"min_stock", 5},
                                {"is_active", true},
                                {"updated_at", created},
                                {"image_url", nullptr},
                                {"show_in_catalog", true},
                                {"pack_size", nullptr},
                                {"price_tiers", Json::array()},
                                {"discount_kind", nullptr},
                                {"discount_value", nullptr},
                                {"discount_ends_on", nullptr}});
    }
    backend.setTable(QStringLiteral("products"), products);

    // Two catalogue orders wait for the owner, so the hub's orders row shows its count, and customers have
    // left reviews.
    backend.setTable(QStringLiteral("catalog_orders"), Json::array());
    // Runs once the business and its products are in place, and after the order table has been set
    // to an empty array.
    seedDemoOrdersAndReviews(backend, shop.businessId);

    // Takes no parameters and answers false whoever asks, so the shop's admin does not count as an
    // administrator of the platform.
    backend.registerProcedure(QStringLiteral("is_platform_admin"), ProcedureParams{},
                              [](const Json&, const RequestContext&) { return Json(false); });
    return shop;
}

// Needs the business row from seedDemoShop, as the last step edits its settings in place.
void seedDemoRates(TestBackend& backend, const DemoShop& shop) {
    const std::string business = sstr(shop.businessId);
    const std::string fetched = "2026-11-01T09:00:00.000Z";
    // The two rows differ in more than their mode: the manual rate has no source timestamp,
    // because no outside source gave it a time, while both record when they were stored.
    backend.setTable(QStringLiteral("exchange_rates"), Json::array({Json{{"id", newId()},
                                                                         {"business_id", business},
                                                                         {"currency_code", "USD"},
                                                                         {"quote", "CUP"},
                                                                         {"cup_per_unit", 410},
                                                                         {"mode", "auto"},
                                                                         {"source", "eltoque"},
                                                                         {"source_timestamp", fetched},
                                                                         {"fetched_at", fetched},
                                                                         {"stale", false}},
                                                                    Json{{"id", newId()},
                                                                         {"business_id", business},
                                                                         {"currency_code", "EUR"},
                                                                         {"quote", "CUP"},
                                                                         {"cup_per_unit", 450},
                                                                         {"mode", "manual"},
                                                                         {"source", "manual"},
                                                                         {"source_timestamp", nullptr},
                                                                         {"fetched_at", fetched},
                                                                         {"stale", false}}}));
    // The market values differ from the shop's rates, 415 against 410 for the dollar and 455
    // against 450 for the euro, so a refresh produces a visible change.
    backend.setTable(
        QStringLiteral("market_rates"),
        Json::array({Json{{"currency", "USD"}, {"value", 415}}, Json{{"currency", "EUR"}, {"value", 455}}}));
    // Only this shop's row is touched; a row without an id compares as null and is passed over.
    // The assignment replaces any earlier list of payment methods but leaves the other settings
    // alone.
    for (Json& row : backend.table(QStringLiteral("businesses")))
        if (row.value("id", Json()) == business)
            row["settings"]["payment_methods"] = Json::array({"cup_cash", "cup_transfer", "usd_cash", "eur"});
}

// Appends a row without looking for an existing one, so call it once for each pair of user and
// business. The role and the date are stored as given, and the date should be ISO 8601 text like
// the default.
void addMember(TestBackend& backend, const QString& businessId, const QString& userId, const char* role,
               const char* since) {
    backend.table(QStringLiteral("business_members"))
        .push_back(Json{{"business_id", sstr(businessId)},
                        {"user_id", sstr(userId)},
                        {"role", role},
                        {"is_active", true},
                        {"created_at", since}});
}

} // namespace verallo

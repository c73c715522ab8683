/*
 * Answers the customer book's procedures from two tables, customers and sales, which are joined by
 * a sale's customer_id. What a customer owes or has bought is not stored: bookEntry adds it up
 * from the completed sales each time the book is listed, so changing a sale or its customer
 * changes the book with no further step. The handlers look records up within p_business and work
 * on the table rows in place. Installing registers the handlers, while seeding separately fills
 * both tables with demo data.
 */
#include "support/backend/customer_procedures.h"

#include "core/errors.h"
#include "core/json/json_decimal.h"
#include "core/money/decimal.h"
#include "support/backend/demo_shop.h"
#include "support/backend/procedure_support.h"
#include "support/backend/test_backend.h"

#include <QDateTime>

#include <algorithm>
#include <optional>

namespace verallo {

namespace {

using namespace procedures;

const QString kCustomers = QStringLiteral("customers");
const QString kSales = QStringLiteral("sales");

// Gives a reference into the customers table itself, so writes through it are stored. It must not
// be used after rows are added or the table is replaced.
Json& existingCustomer(TestBackend& backend, const Json& params, const char* idField) {
    Json* customer = businessRow(backend, kCustomers, text(params, "p_business"), text(params, idField));
    if (!customer)
        throw RpcError::business(QStringLiteral("CUSTOMER_NOT_FOUND"));
    return *customer;
}

// The completed sales of the customer, in the table's order.
std::vector<const Json*> salesOf(TestBackend& backend, const Json& customer) {
    // The pointers lead into the sales table, so no sale may be added while they are in use.
    std::vector<const Json*> sales;
    for (const Json& sale : backend.table(kSales))
        if (sale.value("business_id", Json()) == customer["business_id"] &&
            sale.value("customer_id", Json()) == customer["id"] &&
            sale.value("status", Json()) == "completed")
            sales.push_back(&sale);
    return sales;
}

Decimal totalOf(const Json& sale) {
    return decimalFromJson(sale.value("total_cup", Json(0)));
}

// The record as the book lists it: the stored fields and what its sales add up to.
Json bookEntry(TestBackend& backend, const Json& customer) {
    // Each completed sale counts as bought, but only pending ones as owed. A paid 650 and a
    // pending 1250 give 1900 bought, 1250 owed and an owed count of 1. Without sales the sums are
    // zero and both dates stay null.
    Decimal owed = 0, bought = 0;
    int owedCount = 0;
    Json oldestPending = nullptr, lastPurchase = nullptr;
    for (const Json* sale : salesOf(backend, customer)) {
        const Json soldAt = sale->value("sold_at", Json());
        bought += totalOf(*sale);
        // The times are compared as JSON text, which follows time order as long as they share one
        // ISO format and time zone, as the seeded UTC times do.
        if (lastPurchase.is_null() || soldAt > lastPurchase)
            lastPurchase = soldAt;
        if (sale->value("payment_status", Json()) != "pending")
            continue;
        owed += totalOf(*sale);
        ++owedCount;
        if (oldestPending.is_null() || soldAt < oldestPending)
            oldestPending = soldAt;
    }
    return Json{{"id", customer["id"]},
                {"name", customer["name"]},
                {"phone", customer.value("phone", Json())},
                {"notes", customer.value("notes", Json())},
                {"credit_limit_cup", customer.value("credit_limit_cup", Json())},
                {"owed_cup", number(owed)},
                {"owed_count", owedCount},
                {"oldest_pending_at", oldestPending},
                {"total_bought_cup", number(bought)},
                {"last_purchase_at", lastPurchase}};
}

// Those who owe first, the most first; then by name.
Json listCustomers(const Json& params, const RequestContext& context) {
    const std::string business = sstr(text(params, "p_business"));
    std::vector<Json> entries;
    for (const Json& customer : context.backend.table(kCustomers))
        if (customer.value("business_id", Json()) == business)
            entries.push_back(bookEntry(context.backend, customer));
    // The seeded customers come out as Lucía (2730), José (1410), Marta (1250) and Ramón (0).
    // Names are compared in lower case, and the stable sort leaves full ties in table order.
    std::stable_sort(entries.begin(), entries.end(), [](const Json& a, const Json& b) {
        const Decimal owedA = decimalFromJson(a["owed_cup"]), owedB = decimalFromJson(b["owed_cup"]);
        if (owedA != owedB)
            return owedA > owedB;
        return qstr(a["name"].get<std::string>()).toLower() < qstr(b["name"].get<std::string>()).toLower();
    });
    return Json(entries);
}

// Newest first.
Json customerSales(const Json& params, const RequestContext& context) {
    // Looking the customer up first makes an unknown one an error instead of an empty list.
    const Json& customer = existingCustomer(context.backend, params, "p_customer");
    std::vector<const Json*> sales = salesOf(context.backend, customer);
    std::stable_sort(sales.begin(), sales.end(), [](const Json* a, const Json* b) {
        return a->value("sold_at", Json()) > b->value("sold_at", Json());
    });
    // Starts as an array so that a customer without sales gets an empty list, not null.
    Json answer = Json::array();
    for (const Json* sale : sales)
        answer.push_back(Json{{"id", (*sale)["id"]},
                              {"sale_number", sale->value("sale_number", Json())},
                              {"sold_at", sale->value("sold_at", Json())},
                              {"total_cup", sale->value("total_cup", Json())},
                              {"payment_status", sale->value("payment_status", Json())}});
    return answer;
}

Json upsertCustomer(const Json& params, const RequestContext& context) {
    TestBackend& backend = context.backend;
    // Contact text and limit are worked out before the table is touched, so a refused limit leaves
    // no half-filled new row behind.
    const auto [name, phone, notes] = contactText(params);
    Json limit = nullptr;
    // Null and 0 are kept apart: a missing or null limit is stored as null, while 0 is stored as a
    // limit of zero. An update that leaves the limit out therefore clears the stored one.
    if (const Json given = params.value("p_credit_limit", Json()); !given.is_null()) {
        std::optional<Decimal> value;
        try {
            // An amount that cannot be read leaves the value empty, so it gets the same refusal as
            // a negative one.
            value = decimalFromJson(given);
        } catch (const std::exception&) {
        }
        if (!value || value->isNegative())
            throw RpcError::business(QStringLiteral("INVALID_AMOUNT"));
        limit = number(*value);
    }
    Json* customer = nullptr;
    if (!params.value("p_id", Json()).is_null()) {
        customer = &existingCustomer(backend, params, "p_id");
    } else {
        // A new row starts with just its identity and creation time; the assignments below fill in
        // the rest for new and existing customers alike.
        backend.table(kCustomers)
            .push_back(Json{{"id", newId()},
                            {"business_id", sstr(text(params, "p_business"))},
                            {"created_at", nowIso(backend)}});
        // Taken after the push, since adding a row can move the others in memory; no row is added
        // after this.
        customer = &backend.table(kCustomers).back();
    }
    (*customer)["name"] = sstr(name);
    (*customer)["phone"] = phone;
    (*customer)["notes"] = notes;
    (*customer)["credit_limit_cup"] = limit;
    return (*customer)["id"];
}

Json deleteCustomer(const Json& params, const RequestContext& context) {
    TestBackend& backend = context.backend;
    // The id is copied, not referenced, because the row it comes from goes away when the table is
    // replaced below, and the sales are still to be matched against it.
    const Json id = existingCustomer(backend, params, "p_id")["id"];
    Json& customers = backend.table(kCustomers);
    Json kept = Json::array();
    for (Json& customer : customers)
        if (customer["id"] != id)
            kept.push_back(std::move(customer));
    customers = std::move(kept);
    // The customer's sales stay with their totals and payment status and merely lose the link, so
    // no sale points to a customer that is gone.
    for (Json& sale : backend.table(kSales))
        if (sale.value("customer_id", Json()) == id)
            sale["customer_id"] = nullptr;
    return nullptr;
}

Json setSaleCustomer(const Json& params, const RequestContext& context) {
    TestBackend& backend = context.backend;
    Json* sale = findSale(backend, text(params, "p_business"), "id", text(params, "p_sale"));
    if (!sale)
        throw RpcError::business(QStringLiteral("SALE_NOT_FOUND"));
    // A null or missing p_customer detaches the sale. Otherwise the customer is looked up under
    // the same p_business as the sale, and an unknown one throws before the sale is changed.
    Json customer = nullptr;
    if (!params.value("p_customer", Json()).is_null())
        customer = existingCustomer(backend, params, "p_customer")["id"];
    (*sale)["customer_id"] = customer;
    return Json{{"sale_id", (*sale)["id"]}, {"customer_id", customer}};
}

} // namespace

// The two procedures that change customer records ask for Access::Admin; the others, including the
// one that links a sale to a customer, keep the registration's default access.
void installCustomerProcedures(TestBackend& backend) {
    backend.registerProcedure(QStringLiteral("list_customers"), ProcedureParams{{"p_business"}},
                              listCustomers);
    backend.registerProcedure(QStringLiteral("customer_sales"), ProcedureParams{{"p_business", "p_customer"}},
                              customerSales);
    backend.registerProcedure(
        QStringLiteral("upsert_customer"),
        ProcedureParams{{"p_business", "p_id", "p_name", "p_phone", "p_notes", "p_credit_limit"}},
        upsertCustomer, Access::Admin);
    backend.registerProcedure(QStringLiteral("delete_customer"), ProcedureParams{{"p_business", "p_id"}},
                              deleteCustomer, Access::Admin);
    backend.registerProcedure(QStringLiteral("set_sale_customer"),
                              ProcedureParams{{"p_business", "p_sale", "p_customer"}}, setSaleCustomer);
}

void seedDemoCustomers(TestBackend& backend, const DemoShop& shop) {
    const std::string business = sstr(shop.businessId);
    const QDateTime now = backend.clock().now().toUTC();
    // Returns the id and not the row, because the next customer added can move the rows in memory.
    const auto customer = [&](const char* name, Json phone, Json notes, Json limit) {
        const std::string id = newId();
        backend.table(kCustomers)
            .push_back(Json{{"id", id},
                            {"business_id", business},
                            {"name", name},
                            {"phone", std::move(phone)},
                            {"notes", std::move(notes)},
                            {"credit_limit_cup", std::move(limit)},
                            {"created_at", nowIso(backend)}});
        return id;
    };
    const std::string marta = customer("Marta Pérez", "+53 5 234 5678", nullptr, 5000);
    const std::string jose = customer("José Álvarez", nullptr, "Paga los viernes", 0);
    const std::string lucia = customer("Lucía Fernández", "5 876 1122", nullptr, nullptr);
    const std::string ramon = customer("Ramón Díaz", "+53 5 300 4455", nullptr, 3000);

    // Numbering goes on from the count of the business's existing sales: with 4 present, the first
    // one added here gets 5.
    int number = 0;
    for (const Json& sale : backend.table(kSales))
        if (sale.value("business_id", Json()) == business)
            ++number;
    const auto sale = [&](const Json& customerId, qint64 daysAgo, int total, const char* status, Json notes) {
        // The extra hour keeps a sale of 0 days ago in the past: it is dated one hour before the
        // backend clock's now, and one of 1 day ago 25 hours before.
        const std::string soldAt = sstr(now.addSecs(-daysAgo * 86400 - 3600).toString(Qt::ISODateWithMs));
        backend.table(kSales).push_back(Json{{"id", newId()},
                                             {"business_id", business},
                                             {"sale_number", ++number},
                                             {"idempotency_key", newId()},
                                             {"user_id", sstr(shop.userId)},
                                             {"sold_by", sstr(shop.userId)},
                                             {"customer_id", customerId},
                                             {"origin", "online"},
                                             {"sold_at", soldAt},
                                             {"created_at", soldAt},
                                             {"items", Json::array()},
                                             {"subtotal_cup", total},
                                             {"discount_cup", 0},
                                             {"total_cup", total},
                                             {"payment_method", "cup_cash"},
                                             {"payment_status", status},
                                             {"notes", std::move(notes)},
                                             {"exchange_rate_id", nullptr},
                                             {"rates", Json::object()},
                                             {"collected_by", nullptr},
                                             {"collected_at", nullptr},
                                             {"status", "completed"}});
    };
    sale(lucia, 40, 2400, "pending", "Arroz y frijoles del mes");
    sale(ramon, 20, 1800, "paid", nullptr);
    sale(jose, 15, 960, "pending", nullptr);
    sale(jose, 14, 450, "pending", "  Cigarros  ");
    sale(marta, 9, 650, "paid", nullptr);
    // Pending but without a customer, so it adds to nobody's debt in the book.
    sale(nullptr, 3, 720, "pending", nullptr);
    sale(marta, 1, 1250, "pending", nullptr);
    sale(lucia, 0, 330, "pending", nullptr);
}

} // namespace verallo

/*
 * Checks who may do and read what on the test backend, from the viewpoint of four callers: the
 * shop's admin, its seller, the admin of another shop and a stranger. One table of calls serves
 * three purposes: each row is tried by all four callers, the list is compared with the procedures
 * registered for admins, and running it fills the tables whose visibility is then checked. The
 * remaining tests take single rules: costs, colleagues' names, inactive members, realtime rooms,
 * photos, and settings that open a call to sellers. Refusals are judged by the state of the server
 * as well as by the message where a write is at stake.
 */
#include "server_fixture.h"

#include "support/backend/onboarding_procedures.h"
#include "support/backend/salary_procedures.h"
#include "support/backend/sale_change_procedures.h"

#include <QNetworkRequest>
#include <QWebSocket>

#include <set>

namespace verallo::test {
namespace {

// A call only the shop's administrator may make, with parameters that succeed for them.
struct AdminCall {
    const char* procedure;
    // A function and not ready-made Json, because the ids, keys and times it needs exist only once
    // a test has set up its shop. It may also write to the backend to prepare the call.
    std::function<Json(ServerTest&)> params;
};

// Returns the id of the shop's first row in the table. A row without the column yields null, which
// does not match. It throws when nothing is found, so a test stops with the table's name instead
// of sending a null id.
Json first(TestBackend& backend, const char* table, const QString& business) {
    for (const Json& row : backend.table(QLatin1String(table)))
        if (row.value("business_id", Json()) == sstr(business))
            return row["id"];
    throw std::runtime_error(std::string("the demo shop has no row in ") + table);
}

// Every procedure registered as administrators' own, and those a seller may call only where a setting of
// the shop lets them (off here).
const std::vector<AdminCall>& adminCalls() {
    // Built once and handed out by reference. Order matters, because one test below runs the rows
    // one after another against a single shop, and each row then meets what the earlier ones left
    // behind.
    static const std::vector<AdminCall> calls = {
        {"update_product",
         [](ServerTest& t) {
             return t.params({{"p_product", t.productId(0)}, {"p_fields", {{"name", "Cola"}}}});
         }},
        {"set_product_fx",
         [](ServerTest& t) {
             return t.params({{"p_product", t.productId(0)},
                              {"p_price_currency", "USD"},
                              {"p_price_amount", "1.5"},
                              {"p_cost_currency", "CUP"},
                              {"p_cost_amount", "100"}});
         }},
        {"admin_product_costs", [](ServerTest& t) { return t.params(); }},
        {"product_fx_list", [](ServerTest& t) { return t.params(); }},
        {"product_cost_history",
         [](ServerTest& t) {
             return t.params({{"p_product", t.productId(0)}});
         }},
        {"set_cost_method",
         [](ServerTest& t) {
             return t.params({{"p_method", "last"}});
         }},
        {"create_category",
         [](ServerTest& t) {
             return t.params({{"p_name", "Congelados"}});
         }},
        {"set_price_tiers",
         [](ServerTest& t) {
             return t.params({{"p_product_id", t.productId(0)}, {"p_tiers", Json::array()}});
         }},
        {"set_product_discount",
         [](ServerTest& t) {
             return t.params({{"p_product", t.productId(0)},
                              {"p_kind", nullptr},
                              {"p_value", nullptr},
                              {"p_ends_on", nullptr}});
         }},
        {"set_manual_rate",
         [](ServerTest& t) {
             return t.params(
                 {{"p_cup_per_usd", "420"}, {"p_id", ServerTest::newKey()}, {"p_effective_at", t.now()}});
         }},
        {"create_product", [](ServerTest& t) { return t.newProduct(); }},
        {"register_stock_entry",
         [](ServerTest& t) {
             // Quantities and costs go as decimal text here, while the salary rows further down
             // send plain numbers.
             return t.params({{"p_product", t.productId(0)},
                              {"p_quantity", "5"},
                              {"p_unit_cost_cup", "120"},
                              {"p_notes", ""},
                              {"p_idempotency_key", ServerTest::newKey()}});
         }},
        {"adjust_inventory",
         [](ServerTest& t) {
             return t.params({{"p_product", t.productId(0)},
                              {"p_delta", "-1"},
                              {"p_type", "loss"},
                              {"p_notes", "Roto"},
                              {"p_idempotency_key", ServerTest::newKey()}});
         }},
        {"receive_goods",
         [](ServerTest& t) {
             // The price of 1 lies far below the unit cost of 100, and the admin's call still has
             // to succeed.
             return t.params({{"p_id", ServerTest::newKey()},
                              {"p_items", Json::array({Json{{"product_id", t.productId(0)},
                                                            {"quantity", "500"},
                                                            {"unit_cost_cup", "100"},
                                                            {"price_cup", "1"}}})},
                              {"p_supplier", nullptr},
                              {"p_notes", nullptr}});
         }},
        {"list_suppliers", [](ServerTest& t) { return t.params(); }},
        {"contribute_product",
         [](ServerTest& t) {
             // The call answers SHARE_PRODUCTS_OFF while the setting is off, so it is switched on
             // first. This happens while the parameters are built, before a test records the state
             // it compares with.
             t.setSetting("share_products", true);
             return t.params({{"p_barcode", "7501000000206"},
                              {"p_name", "Galletas de otro nombre"},
                              {"p_brand", nullptr},
                              {"p_quantity_text", nullptr}});
         }},
        {"upsert_customer",
         [](ServerTest& t) {
             return t.params({{"p_id", nullptr},
                              {"p_name", "Carmen"},
                              {"p_phone", nullptr},
                              {"p_notes", nullptr},
                              {"p_credit_limit", nullptr}});
         }},
        {"delete_customer",
         [](ServerTest& t) {
             // The id is looked up when the call is about to be made, so it fits whatever the
             // earlier rows did to the customers.
             return t.params({{"p_id", first(t.backend, "customers", t.shop.businessId)}});
         }},
        {"set_business_rate",
         [](ServerTest& t) {
             return t.params({{"p_currency", "EUR"}, {"p_value", "460"}});
         }},
        {"set_eur_rate_mode",
         [](ServerTest& t) {
             return t.params({{"p_mode", "manual"}});
         }},
        {"set_payment_settings",
         [](ServerTest& t) {
             return t.params(
                 {{"p_base", "CUP"}, {"p_methods", Json::array({"cup_cash"})}, {"p_usd_mode", "auto"}});
         }},
        {"set_business_profile",
         [](ServerTest& t) {
             return t.params({{"p_category", "otro"}});
         }},
        {"set_business_location",
         [](ServerTest& t) {
             return t.params({{"p_province", "La Habana"}, {"p_municipality", "Playa"}});
         }},
        {"set_catalog",
         [](ServerTest& t) {
             return t.params({{"p_enabled", true},
                              {"p_slug", "bodega-la-esquina"},
                              {"p_phone", "+53 5123 4567"},
                              {"p_note", nullptr}});
         }},
        {"set_catalog_profile",
         [](ServerTest& t) {
             return t.params({{"p_description", "Todo para la casa"}});
         }},
        {"set_catalog_delivery",
         [](ServerTest& t) {
             return t.params({{"p_delivery_enabled", false},
                              {"p_pickup_enabled", true},
                              {"p_pickup_address", "Calle 23 #456"},
                              {"p_zones", Json::array()}});
         }},
        {"get_catalog_theme", [](ServerTest& t) { return t.params(); }},
        {"set_catalog_theme",
         [](ServerTest& t) {
             return t.params({{"p_theme", {{"layout", "list"}}}});
         }},
        {"list_reviews",
         [](ServerTest& t) {
             return t.params({{"p_limit", 20}});
         }},
        {"confirm_catalog_order",
         [](ServerTest& t) {
             // This row and cancel_catalog_order each ask for their order themselves, so neither
             // relies on what the other did with one.
             return t.params({{"p_order", t.placedOrder()},
                              {"p_payment_method", "cup_cash"},
                              {"p_payment_status", "paid"},
                              {"p_exchange_rate_id", nullptr},
                              {"p_use_current_prices", false}});
         }},
        {"cancel_catalog_order",
         [](ServerTest& t) {
             return t.params({{"p_order", t.placedOrder()}});
         }},
        {"create_invite",
         [](ServerTest& t) {
             return t.params({{"p_days", 7}, {"p_permissions", Json::object()}});
         }},
        {"risk_alerts", [](ServerTest& t) { return t.params(); }},
        // Kept active: the seller goes on calling in the tests after this one.
        {"set_member_active",
         [](ServerTest& t) {
             return t.params({{"p_user", sstr(t.sellerId)}, {"p_active", true}});
         }},
        {"set_member_name",
         [](ServerTest& t) {
             return t.params({{"p_user", sstr(t.sellerId)}, {"p_name", "Sara Pérez"}});
         }},
        {"set_sellers_can_receive",
         [](ServerTest& t) {
             return t.params({{"p_enabled", false}});
         }},
        {"set_share_products",
         [](ServerTest& t) {
             return t.params({{"p_enabled", true}});
         }},
        {"set_require_shift",
         [](ServerTest& t) {
             return t.params({{"p_value", true}});
         }},
        {"set_sellers_can_withdraw",
         [](ServerTest& t) {
             return t.params({{"p_enabled", true}});
         }},
        {"salary_status", [](ServerTest& t) { return t.params(); }},
        {"salary_payments_list",
         [](ServerTest& t) {
             return t.params({{"p_user", sstr(t.sellerId)}});
         }},
        {"set_salary",
         [](ServerTest& t) {
             return t.params({{"p_user", sstr(t.sellerId)},
                              {"p_amount", 12000},
                              {"p_currency", "CUP"},
                              {"p_every", "monthly"},
                              {"p_next_date", nullptr},
                              {"p_note", ""}});
         }},
        {"pay_salary",
         [](ServerTest& t) {
             // Sets up a weekly salary of 9000 CUP that falls due in two days, the same sum that
             // is paid below. The row therefore works on a fresh shop too, where set_salary has
             // not run.
             setMemberSalary(t.backend, t.shop.businessId, t.sellerId, 9000, "CUP", "weekly",
                             t.clock.now().date().addDays(2));
             return t.params({{"p_id", ServerTest::newKey()},
                              {"p_user", sstr(t.sellerId)},
                              {"p_amount", 9000},
                              {"p_currency", "CUP"},
                              {"p_note", ""},
                              {"p_include_commission", false},
                              {"p_total", nullptr}});
         }},
        {"commission_report",
         [](ServerTest& t) {
             // The last seven days up to the test clock's now, sent as UTC text, so the range
             // moves with the clock and not with the machine's date.
             return t.params({{"p_from", sstr(t.clock.now().addDays(-7).toUTC().toString(Qt::ISODateWithMs))},
                              {"p_to", t.now()}});
         }},
        {"set_commission",
         [](ServerTest& t) {
             return t.params({{"p_user", sstr(t.sellerId)}, {"p_pct", 5}});
         }},
        {"cancel_sale",
         [](ServerTest& t) {
             return t.params(
                 {{"p_sale_id", first(t.backend, "sales", t.shop.businessId)}, {"p_reason", "Error"}});
         }},
        {"register_return",
         [](ServerTest& t) {
             // Records a sale of its own instead of taking a demo sale, since cancel_sale just
             // above may have cancelled the first of those.
             RecordedSale sale;
             sale.businessId = t.shop.businessId;
             sale.number = 900;
             sale.soldAt = t.clock.now();
             sale.soldBy = t.shop.userId;
             sale.lines = {
                 {QStringLiteral("Refresco"), Decimal(2), Decimal(180), Decimal(0), qstr(t.productId(0))}};
             const Json row = addRecordedSale(t.backend, sale);
             // addRecordedSale gives back the sale's row but a return names the sale's line, so
             // the line is looked up by the sale's id. The sale has a single line, so there is one
             // match.
             Json line;
             for (const Json& item : t.backend.table(QStringLiteral("sale_items")))
                 if (item["sale_id"] == row["id"])
                     line = item["id"];
             return t.params({{"p_sale_id", row["id"]},
                              {"p_items", Json::array({Json{{"sale_item_id", line}, {"quantity", "1"}}})},
                              {"p_idempotency_key", ServerTest::newKey()}});
         }},
        {"waste_report",
         [](ServerTest& t) {
             return t.params({{"p_from", sstr(t.clock.now().addDays(-7).toUTC().toString(Qt::ISODateWithMs))},
                              {"p_to", t.now()}});
         }},
        {"apply_stock_count",
         [](ServerTest& t) {
             return t.params(
                 {{"p_id", ServerTest::newKey()},
                  {"p_items", Json::array({Json{{"product_id", t.productId(0)}, {"counted", "40"}}})},
                  {"p_note", nullptr}});
         }},
        {"stock_count_history", [](ServerTest& t) { return t.params(); }},
        {"ipv_report",
         [](ServerTest& t) {
             return t.params({{"p_from", sstr(t.clock.now().addDays(-1).toUTC().toString(Qt::ISODateWithMs))},
                              {"p_to", t.now()}});
         }},
        {"product_ranking",
         [](ServerTest& t) {
             return t.params({{"p_unit", "month"}});
         }},
        {"product_stats",
         [](ServerTest& t) {
             return t.params({{"p_product", t.productId(0)}, {"p_unit", "week"}, {"p_periods", 12}});
         }},
        {"quantity_tier_stats",
         [](ServerTest& t) {
             return t.params(
                 {{"p_from", sstr(t.clock.now().addDays(-30).toUTC().toString(Qt::ISODateWithMs))},
                  {"p_to", t.now()}});
         }},
        {"monthly_summary",
         [](ServerTest& t) {
             // A fixed month, unlike the reports above whose ranges follow the test clock.
             return t.params({{"p_year", 2026}, {"p_month", 11}});
         }},
        {"restock_suggestions", [](ServerTest& t) { return t.params(); }},
        {"slow_movers", [](ServerTest& t) { return t.params(); }},
        {"sales_patterns", [](ServerTest& t) { return t.params(); }},
        {"daily_brief", [](ServerTest& t) { return t.params(); }},
        {"price_risk", [](ServerTest& t) { return t.params(); }},
        {"apply_price_updates",
         [](ServerTest& t) {
             // The inner list of pairs becomes an object, while Json::array keeps the outer one a
             // list even with a single item in it.
             return t.params(
                 {{"p_items", Json::array({{{"product_id", t.productId(0)}, {"price_cup", "1234.5"}}})}});
         }},
        {"upsert_supplier",
         [](ServerTest& t) {
             return t.params({{"p_id", nullptr},
                              {"p_name", "Mayorista Sur"},
                              {"p_phone", nullptr},
                              {"p_notes", nullptr}});
         }},
        {"supplier_purchases",
         [](ServerTest& t) {
             return t.params({{"p_supplier", first(t.backend, "suppliers", t.shop.businessId)}});
         }},
        {"add_supplier_payment",
         [](ServerTest& t) {
             // The supplier is found at the moment of the call, and the payment gets a new key
             // each time the parameters are built.
             return t.params({{"p_id", ServerTest::newKey()},
                              {"p_supplier", first(t.backend, "suppliers", t.shop.businessId)},
                              {"p_amount", "100"},
                              {"p_method", "Efectivo"},
                              {"p_note", nullptr}});
         }},
        {"delete_supplier",
         [](ServerTest& t) {
             // Placed after supplier_purchases and add_supplier_payment: those look up a supplier
             // of the shop in the same way and would throw if none were left.
             return t.params({{"p_id", first(t.backend, "suppliers", t.shop.businessId)}});
         }},
        {"rename_info", [](ServerTest& t) { return t.params(); }},
        {"rename_business",
         [](ServerTest& t) {
             // This is the name the shop already has, and the one that close_business below
             // confirms.
             return t.params({{"p_name", "Bodega La Esquina"}});
         }},
        {"set_business_timezone",
         [](ServerTest& t) {
             // The demo shop's own zone again, so the days of the shop do not shift for the rows
             // and checks that follow.
             return t.params({{"p_timezone", "America/Havana"}});
         }},
        {"set_business_brand",
         [](ServerTest& t) {
             return t.params({{"p_brand",
                               {{"accent", "#34C759"},
                                {"tagline", "Café de verdad"},
                                {"promo_text", ""},
                                {"logo_url", nullptr},
                                {"cover_url", nullptr},
                                {"banner_urls", Json::array()}}}});
         }},
        {"set_product_featured",
         [](ServerTest& t) {
             return t.params({{"p_product", t.productId(0)}, {"p_featured", true}});
         }},
        // Last: it ends the shop for everybody.
        {"close_business",
         [](ServerTest& t) {
             return t.params({{"p_confirm_name", "Bodega La Esquina"}});
         }},
    };
    return calls;
}

// GoogleTest finds this by its name in the type's namespace. Without it a failing row would be
// printed as the raw bytes of the struct.
void PrintTo(const AdminCall& call, std::ostream* out) {
    *out << call.procedure;
}

// Each row runs as a test of its own with a newly set up shop, so here the order of the table
// plays no part.
class AdminCallTest : public ServerTest, public ::testing::WithParamInterface<AdminCall> {};

TEST_P(AdminCallTest, OnlyTheShopsAdminMakesIt) {
    const QString procedure = QLatin1String(GetParam().procedure);
    // The parameters come before the snapshot because building them can write to the server, as
    // the settings, salary and sale rows do. The same parameters, keys included, then go out four
    // times, which works because the refused calls must leave nothing behind.
    const Json given = GetParam().params(*this);
    const Json before = state();
    // The seller belongs to the shop but lacks the role. The other admin has the role, but in
    // another shop, and gets the same answer as a stranger: being an admin counts for nothing
    // outside one's own shop.
    for (const auto& [who, refusal] : std::vector<std::pair<Who, const char*>>{
             {Seller, "ADMIN_REQUIRED"}, {OtherAdmin, "NOT_A_MEMBER"}, {Stranger, "NOT_A_MEMBER"}}) {
        SCOPED_TRACE(nameOf(who));
        const Answer answer = call(who, procedure, given);
        EXPECT_FALSE(answer.ok) << answer.body.dump();
        EXPECT_EQ(answer.message, QLatin1String(refusal));
        // The message alone would not show a call that wrote something first and refused
        // afterwards.
        EXPECT_EQ(state(), before) << "a refused call changed the server";
    }
    // The admin comes last, as a success may change the server. It also proves that the parameters
    // were good, so the refusals above were about the caller.
    const Answer answer = call(Admin, procedure, given);
    EXPECT_TRUE(answer.ok) << qPrintable(answer.message);
}

// The procedure's name becomes the test's name. GoogleTest demands unique names there, so a
// procedure can have one row and no more.
INSTANTIATE_TEST_SUITE_P(EveryAdminProcedure, AdminCallTest, ::testing::ValuesIn(adminCalls()),
                         [](const ::testing::TestParamInfo<AdminCall>& info) {
                             return std::string(info.param.procedure);
                         });

// A procedure registered for administrators without a row above would go untested: the list must name them
// all.
TEST_F(ServerTest, EveryAdminProcedureIsInTheTable) {
    std::set<std::string> listed;
    for (const AdminCall& call : adminCalls())
        listed.insert(call.procedure);
    // Checked in one direction only: a row may also name a procedure that is not registered for
    // admins, such as one that a setting opens to sellers.
    for (const QString& name : backend.procedureNames())
        if (backend.procedureAccess(name) == Access::Admin)
            EXPECT_TRUE(listed.count(sstr(name))) << sstr(name) << " has no row in adminCalls()";
}

// Who reads what of a table, by the kind of table.
enum class SellerReads { All, Nothing, WithoutCosts, OwnRows };

// Takes the rows the backend really holds for the shop as the truth and compares them, table by
// table, with what each caller reads. The admin must get them whole, outsiders none, and the
// seller what the rule for that table leaves.
TEST_F(ServerTest, EachTableShowsTheShopsRowsToItsMembersOnly) {
    // Every table in one read each, however long: the rules are what is looked at here, not the cap.
    backend.setMaxRows(std::nullopt);
    // Every table gets rows of the shop first: what the procedures above write.
    for (const AdminCall& adminCall : adminCalls()) {
        // The shop must stay open for what follows.
        if (QLatin1String(adminCall.procedure) == QLatin1String("close_business"))
            continue;
        // Parameters are built right before each call, so ids looked up by first() take account of
        // the earlier rows. A failure stops the test, because a table left empty would be passed
        // over below without a word.
        ASSERT_TRUE(call(Admin, QLatin1String(adminCall.procedure), adminCall.params(*this)).ok)
            << adminCall.procedure;
    }
    addInvite(backend, shop.businessId, QStringLiteral("ABCDEFGH2345"), clock.now().addDays(7));
    // Both start a shift, so the rule about own rows has one row to show the seller and one to
    // hide.
    for (Who who : {Admin, Seller})
        ASSERT_TRUE(call(who, QStringLiteral("start_shift"),
                         params({{"p_id", newKey()},
                                 {"p_started_at", now()},
                                 {"p_opening", "0"},
                                 {"p_opening_extra", Json::object()}}))
                        .ok);
    // What a seller of the shop may read; every other table is read whole by its members.
    const std::map<std::string, SellerReads> sellers{
        {"products", SellerReads::WithoutCosts},      {"product_fx", SellerReads::Nothing},
        {"goods_receipts", SellerReads::Nothing},     {"stock_counts", SellerReads::Nothing},
        {"supplier_purchases", SellerReads::Nothing}, {"supplier_payments", SellerReads::Nothing},
        {"business_invites", SellerReads::Nothing},   {"shifts", SellerReads::OwnRows},
        {"member_salaries", SellerReads::Nothing},    {"salary_payments", SellerReads::Nothing},
        {"price_watch", SellerReads::Nothing}};

    int checked = 0;
    for (const QString& table : backend.tableNames()) {
        SCOPED_TRACE(sstr(table));
        // The table of businesses holds the shop itself, so there the row's own id takes the place
        // of business_id.
        const std::string businessColumn = table == QLatin1String("businesses") ? "id" : "business_id";
        std::vector<Json> shopRows;
        // Read straight from the backend's store, past the access rules. A table without the
        // column matches nothing and drops out below.
        for (const Json& row : backend.table(table))
            if (row.value(businessColumn, Json()) == sstr(shop.businessId))
                shopRows.push_back(row);
        // With no rows of the shop, every comparison would hold without proving anything, so the
        // table is neither checked nor counted.
        if (shopRows.empty())
            continue;
        ++checked;
        // The other admin may well read rows of their own shop from the same table, so answers are
        // narrowed to this shop before they are judged.
        const auto ofShop = [&](const std::vector<Json>& rows) {
            std::vector<Json> mine;
            for (const Json& row : rows)
                if (row.value(businessColumn, Json()) == sstr(shop.businessId))
                    mine.push_back(row);
            return mine;
        };
        // Compares whole rows in their order, so a column withheld from the admin would fail as
        // well as a missing row.
        EXPECT_EQ(ofShop(read(Admin, table)), shopRows);
        EXPECT_TRUE(ofShop(read(OtherAdmin, table)).empty());
        // Not narrowed to the shop: a stranger belongs to none, so the whole answer has to be
        // empty.
        EXPECT_TRUE(read(Stranger, table).empty());

        const auto rule = sellers.find(sstr(table));
        // A table without an entry is expected to be readable in full, so a new table that should
        // hide something from sellers needs its entry in the map.
        const SellerReads seller = rule == sellers.end() ? SellerReads::All : rule->second;
        std::vector<Json> expected;
        for (const Json& row : shopRows) {
            // A row without a user_id gives null, which is not the seller's id, so under the rule
            // for own rows it counts as hidden.
            if (seller == SellerReads::Nothing ||
                (seller == SellerReads::OwnRows && row.value("user_id", Json()) != sstr(sellerId)))
                continue;
            Json visible = row;
            // The column is taken out, not set to null, since a null in its place would make the
            // two rows unequal.
            if (seller == SellerReads::WithoutCosts)
                visible.erase("cost_cup");
            expected.push_back(visible);
        }
        EXPECT_EQ(ofShop(read(Seller, table)), expected);
    }
    // Guards the skip above: if the seeding came to fill only a few tables, the loop would pass
    // after checking hardly anything.
    EXPECT_GE(checked, 15) << "the demo shop should fill most tables";
    // Rows of no business are read through their procedures only.
    for (const char* table : {"product_cost_history", "shared_barcodes", "market_rates"}) {
        // The table must hold rows, or an empty answer would say nothing about the rule.
        ASSERT_FALSE(backend.table(QLatin1String(table)).empty()) << table;
        EXPECT_TRUE(read(Admin, QLatin1String(table)).empty()) << table;
    }
}

TEST_F(ServerTest, ASellerCannotFindCostsThroughAFilterOrAnOrder) {
    // The cost exists for the admin and is absent, and never matched, for the seller.
    const QString select = QStringLiteral("id,cost_cup");
    // Proves that there is a cost to hide; otherwise the seller's nulls below would mean nothing.
    ASSERT_FALSE(read(Admin, QStringLiteral("products"), select).front()["cost_cup"].is_null());
    for (const Json& row : read(Seller, QStringLiteral("products"), select))
        EXPECT_TRUE(row["cost_cup"].is_null()) << row.dump();
    // Only the id is selected, so no cost could appear in the answer, yet a returned row would
    // still give something away. A cost of 120 satisfies "at least 0", and tighter bounds would
    // then close in on it. For the seller the column therefore must not match at all.
    const std::vector<Json> probed = await(clients[Seller]
                                               ->from(QStringLiteral("products"))
                                               .select(QStringLiteral("id"))
                                               .gte(QStringLiteral("cost_cup"), 0));
    EXPECT_TRUE(probed.empty());
}

TEST_F(ServerTest, MembersSeeTheNamesOfTheirColleaguesOnly) {
    // The other admin gets a profile too, so its absence from the answer comes from the rule and
    // not from a missing row.
    setProfile(backend, otherAdminId, "Otto");
    setProfile(backend, sellerId, "Sara");
    std::set<std::string> seen;
    for (const Json& row : read(Seller, QStringLiteral("profiles")))
        seen.insert(row["id"].get<std::string>());
    EXPECT_TRUE(seen.count(sstr(sellerId)));
    // The shop's admin is a colleague of the seller, so that profile has to be among those
    // returned.
    EXPECT_TRUE(seen.count(sstr(shop.userId)));
    EXPECT_FALSE(seen.count(sstr(otherAdminId)));
    EXPECT_TRUE(read(Stranger, QStringLiteral("profiles")).empty());
}

TEST_F(ServerTest, AnInactiveMemberKeepsItsOwnRowButNotTheShop) {
    // Changes the stored row in place, with the seller's session left open: the loss of access has
    // to take effect without a new sign-in.
    for (Json& member : backend.table(QStringLiteral("business_members")))
        if (member["user_id"] == sstr(sellerId))
            member["is_active"] = false;
    // Asks for the business through the membership row. The row itself is still the seller's to
    // read, so what is withheld shows up as a null inside it.
    const std::vector<Json> own = read(Seller, QStringLiteral("business_members"),
                                       QStringLiteral("business_id,is_active,businesses(name)"));
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0]["is_active"], false);
    EXPECT_TRUE(own[0]["businesses"].is_null()) << "the shop is not theirs any more";
    EXPECT_TRUE(read(Seller, QStringLiteral("products")).empty());
    // Procedures follow the same rule as tables: an inactive member is answered like somebody who
    // does not belong to the shop.
    EXPECT_EQ(call(Seller, QStringLiteral("business_rates"), params()).message,
              QStringLiteral("NOT_A_MEMBER"));
}

TEST_F(ServerTest, ARealtimeRoomTakesOnlyTheBusinessMembers) {
    // The handshake of the other shop's admin for this shop's room is refused; their own room opens.
    const auto handshake = [&](Who who, const QString& business) {
        // Before the socket: its destructor still reports the disconnection.
        bool done = false, opened = false;
        QWebSocket socket;
        QNetworkRequest request(QUrl(QStringLiteral("ws://127.0.0.1:%1/realtime/v1?business_id=%2")
                                         .arg(backend.port())
                                         .arg(business)));
        // The token says who is calling and the address says which room is wanted, so the server
        // has to match the two during the handshake.
        request.setRawHeader("authorization",
                             "Bearer " + clients[who]->auth().currentSession()->accessToken.toUtf8());
        // Both handlers are in place before the socket is opened, so neither outcome can be
        // missed. A later disconnection leaves the opened flag as it was.
        QObject::connect(&socket, &QWebSocket::connected, [&] { done = opened = true; });
        QObject::connect(&socket, &QWebSocket::disconnected, [&] { done = true; });
        socket.open(request);
        // Ends on either outcome, so a refused handshake does not have to wait for a timeout.
        runUntil([&] { return done; });
        return opened;
    };
    EXPECT_FALSE(handshake(OtherAdmin, shop.businessId));
    // The same user and token get into their own room, so the refusal above was about the room.
    EXPECT_TRUE(handshake(OtherAdmin, otherBusiness));
    EXPECT_TRUE(handshake(Seller, shop.businessId));
}

TEST_F(ServerTest, OnlyTheShopsAdminsWriteItsPhotos) {
    // The first folder of the path is the shop's id, and that folder decides who may write there.
    const QString path = shop.businessId + QStringLiteral("/") + qstr(productId(0)) + QStringLiteral(".jpg");
    // Gives an empty text for success and the error's message otherwise, so one helper serves
    // callers who may write and callers who may not.
    const auto upload = [&](Who who, const QByteArray& bytes) {
        try {
            await(clients[who]->storage().from().uploadBinary(path, bytes));
            return QString();
        } catch (const StorageException& error) {
            return error.message();
        }
    };
    // Catches nothing: a removal that is not allowed has to end without an exception, and whether
    // it had an effect is read from the stored object afterwards.
    const auto remove = [&](Who who) { await(clients[who]->storage().from().remove({path})); };
    const QByteArray photo = demoProductPhoto(1);
    ASSERT_EQ(upload(Admin, photo), QString());

    for (Who who : {Seller, OtherAdmin, Stranger}) {
        SCOPED_TRACE(nameOf(who));
        // A different picture from the one stored, so a replacement would show when the bytes are
        // compared.
        EXPECT_FALSE(upload(who, demoProductPhoto(2)).isEmpty());
        remove(who);
        EXPECT_EQ(backend.object(path), photo) << "the photo was replaced or deleted";
    }
    // Nor may anybody write into a folder of no shop, or another shop's.
    const QString foreign = otherBusiness + QStringLiteral("/pan.jpg");
    // The admin's role ends at their own folder: another shop's folder and a path without any
    // folder are both refused.
    EXPECT_THROW(await(clients[Admin]->storage().from().uploadBinary(foreign, photo)), StorageException);
    EXPECT_THROW(await(clients[Admin]->storage().from().uploadBinary(QStringLiteral("loose.jpg"), photo)),
                 StorageException);
    // Only the shop's members list its folder.
    EXPECT_EQ(await(clients[Seller]->storage().from().list(shop.businessId)).size(), 1u);
    // An outsider who lists the folder gets an empty list, not an error.
    EXPECT_TRUE(await(clients[OtherAdmin]->storage().from().list(shop.businessId)).empty());

    // The photo has to stay until the listings above are done. Its removal then shows that the
    // admin's right covers deleting as well as uploading.
    remove(Admin);
    EXPECT_FALSE(backend.object(path));
}

TEST_F(ServerTest, ASellerReceivesGoodsOnlyWhereTheShopLetsThem) {
    // Every call carries a new key, so the second one cannot be taken for a repeat of the first.
    // Cost and price are null: the seller reports quantities alone.
    const auto receive = [&] {
        return call(Seller, QStringLiteral("receive_goods"),
                    params({{"p_id", newKey()},
                            {"p_items", Json::array({Json{{"product_id", productId(0)},
                                                          {"quantity", "2"},
                                                          {"unit_cost_cup", nullptr},
                                                          {"price_cup", nullptr}}})},
                            {"p_supplier", nullptr},
                            {"p_notes", nullptr}}));
    };
    EXPECT_EQ(receive().message, QStringLiteral("ADMIN_REQUIRED"));
    // The refused delivery left the stock at 48; the accepted one below adds its 2 and makes 50.
    EXPECT_EQ(decimalFromJson(serverProduct(0)["stock_quantity"]), Decimal(48));
    setSetting("sellers_can_receive", true);
    EXPECT_TRUE(receive().ok);
    EXPECT_EQ(decimalFromJson(serverProduct(0)["stock_quantity"]), Decimal(50));
}

TEST_F(ServerTest, OnlyASharingShopGivesItsProductsToTheSharedBase) {
    const Json given = params({{"p_barcode", "7501000000206"},
                               {"p_name", "Otro nombre"},
                               {"p_brand", nullptr},
                               {"p_quantity_text", nullptr}});
    // The caller is the shop's admin, so the role is not what stops the call: the shop's own
    // setting is.
    EXPECT_EQ(call(Admin, QStringLiteral("contribute_product"), given).message,
              QStringLiteral("SHARE_PRODUCTS_OFF"));
    // Looking up a barcode is open to the seller and does not depend on the sharing setting, which
    // is still off.
    const Answer lookup =
        call(Seller, QStringLiteral("lookup_barcode"), params({{"p_code", "7501000000206"}}));
    ASSERT_TRUE(lookup.ok);
    // The shared base keeps its own name for the barcode, so the refused contribution with another
    // name left no trace.
    EXPECT_EQ(lookup.body["name"], "Galletas María");
}

} // namespace
} // namespace verallo::test

/*
 * Checks the supplier value types and the functions that turn them into search matches, totals,
 * row texts and an order message, with no server or provider behind them. Suppliers come from JSON
 * through the helper below, so a test states just the fields it is about, while purchases and
 * restock rows are built directly. Results are compared as whole texts or exact decimals, which
 * pins number format, date format and the choice between fallbacks together.
 */
#include "../suppliers_fixture.h"

#include "features/parties/data/supplier_detail_flow.h"

using namespace verallo;
using namespace verallo::test;

namespace {

// Given fields win over the two defaults, since update overwrites equal keys. A field passed as
// null stays in the map as an explicit null, which is not the same as leaving it out: owedKnown()
// below tells the two apart.
Supplier supplier(Json fields) {
    Json map{{"id", "s-1"}, {"name", "Proveedor"}};
    map.update(fields);
    return Supplier::fromJson(map);
}

TEST(SupplierTest, TheScreenAndThePickerSearchAlike) {
    const Supplier perez = supplier({{"name", "Distribuidora Pérez"}, {"phone", "+53 5 234 5678"}});
    struct Case {
        const char* search;
        bool found;
    };
    // Blank text matches everyone. Otherwise case, accents and outer spaces do not count, and "234
    // 56" is found inside the phone with its space kept.
    for (const Case& c :
         {Case{"", true}, Case{"   ", true}, Case{"perez", true}, Case{"PÉREZ", true},
          Case{" distrib ", true}, Case{"234 56", true}, Case{"lopez", false}, Case{"999", false}})
        EXPECT_EQ(matchesSupplierSearch(perez, QString::fromUtf8(c.search)), c.found) << c.search;
    // A supplier without phone is found by name only.
    EXPECT_FALSE(matchesSupplierSearch(supplier({{"phone", nullptr}}), QStringLiteral("5")));
}

TEST(SupplierTest, RecordsReadNullAmountsAsZeroAndRefuseWhatIsNotOne) {
    const Supplier plain = supplier({{"owed_cup", nullptr}, {"bought_total_cup", "1200.50"}});
    // Null reads as zero here; owedKnown() is what tells it from a real zero.
    EXPECT_EQ(plain.owed(), Decimal(0));
    EXPECT_FALSE(plain.isOwed());
    EXPECT_EQ(plain.boughtTotal(), Decimal::parse("1200.5"));
    EXPECT_FALSE(plain.lastPurchaseAt().has_value());
    // Three refusals: no id, an amount that is no number, and an array where an object is
    // expected.
    EXPECT_THROW(Supplier::fromJson(Json{{"name", "Sin id"}}), FormatException);
    EXPECT_THROW(supplier({{"owed_cup", "mucho"}}), FormatException);
    EXPECT_THROW(Supplier::fromJson(Json::array()), FormatException);
}

TEST(SupplierTest, TheTotalOwedCountsOnlyWhatIsOwed) {
    const QList<Supplier> list{supplier({{"owed_cup", 1500}}), supplier({{"owed_cup", "-300"}}),
                               supplier({{"owed_cup", 0}}), supplier({{"owed_cup", "250.25"}})};
    // 1500 + 250.25 = 1750.25. The -300 is skipped, not netted, which would give 1450.25.
    EXPECT_EQ(totalOwed(list), Decimal::parse("1750.25"));
    EXPECT_EQ(totalOwed({}), Decimal(0));
}

// A figure the server sent as null is no 0 owed: the total leaves it out and says it is incomplete.
TEST(SupplierTest, ATotalOverAnUnknownFigureSaysItIsIncomplete) {
    EXPECT_TRUE(supplier({{"owed_cup", 100}}).owedKnown());
    EXPECT_FALSE(supplier({{"owed_cup", nullptr}}).owedKnown());
    // A missing key still counts as known; an explicit null does not.
    EXPECT_TRUE(supplier(Json::object()).owedKnown());
    EXPECT_EQ(totalOwed({supplier({{"owed_cup", 100}}), supplier({{"owed_cup", nullptr}})}), Decimal(100));
    EXPECT_EQ(supplierRowTexts(supplier({{"phone", "555"}, {"owed_cup", nullptr}})),
              (SupplierRowTexts{"Proveedor", "555", QStringLiteral("Por pagar: sin datos")}));
}

TEST(SupplierTest, ARowSaysTheLastPurchaseElseThePhoneElseNone) {
    // The purchase date wins over the phone, though both are given.
    EXPECT_EQ(
        supplierRowTexts(
            supplier({{"last_purchase_at", "2026-12-03T15:00:00Z"}, {"phone", "555"}, {"owed_cup", 1234}})),
        (SupplierRowTexts{"Proveedor", "Última compra: 3 dic 2026", QStringLiteral("Por pagar 1.234 CUP")}));
    // A negative balance gives no owed text at all, like zero.
    EXPECT_EQ(supplierRowTexts(supplier({{"phone", "555"}, {"owed_cup", -5}})),
              (SupplierRowTexts{"Proveedor", "555", std::nullopt}));
    // A phone of spaces counts as none, so the row falls through to the last text.
    EXPECT_EQ(supplierRowTexts(supplier({{"phone", "  "}})),
              (SupplierRowTexts{"Proveedor", "Sin compras", std::nullopt}));
}

TEST(SupplierTest, APurchaseSaysWhatWasPaidOnlyWhileNotPaidInFull) {
    SupplierPurchase open = SupplierPurchase::fromJson(Json{{"created_at", "2026-12-10T15:00:00Z"},
                                                            {"total_cost_cup", "1500"},
                                                            {"paid_cup", nullptr},
                                                            {"items_summary", "Arroz, Frijoles"}});
    EXPECT_EQ(purchaseRowTexts(open), (PurchaseRowTexts{"1.500 CUP", "10 dic 2026 · Arroz, Frijoles",
                                                        QStringLiteral("Pagado 0 CUP")}));
    // Paid now equals the cost, 1500 of 1500, so the paid text goes away.
    open.paid = Decimal(1500);
    EXPECT_FALSE(purchaseRowTexts(open).paid.has_value());
}

TEST(SupplierTest, TheOrderListsWhatToOrderOrASingleEmptyLine) {
    const QList<RestockSuggestion> rows{{"Arroz", Decimal::parse("12.5"), "kg", {}, {}},
                                        {"Aceite", Decimal(0), "L", {}, {}},
                                        {"Jabón", Decimal::parse("3.14159"), "u", {}, {}}};
    // Aceite is dropped because nothing of it is suggested, and 3.14159 is rounded to three
    // decimals with a decimal comma.
    EXPECT_EQ(restockOrderText(rows), QStringLiteral("Hola, necesito:\n• Arroz: 12,5 kg\n• Jabón: 3,142 u"));
    EXPECT_EQ(restockOrderText({}), QStringLiteral("Hola, necesito:\n• "));
    EXPECT_EQ(restockOrderText({{"Aceite", Decimal(-1), "L", {}, {}}}), QStringLiteral("Hola, necesito:\n• "));
}

} // namespace

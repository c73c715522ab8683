/*
 * Sends the server values that a form would have stopped and checks that it refuses them with a
 * named error. Sales, receipts, supplier payments, product updates and new products have their own
 * cases, and valid calls stand beside several of them to show that the bad value alone caused the
 * refusal. Where a half-done change is the risk, a test also copies a row, a count or the whole
 * state before the call and compares it afterwards.
 */
#include "server_fixture.h"

#include <cctype>

namespace verallo::test {
namespace {

// What the client checks before it sends, checked again by the server: a changed or old copy of the program
// must not get a wrong number stored.
class ServerChecksTest : public ServerTest {
protected:
    // Sends a complete, paid sale of one line, so quantity and method are all a case can get
    // wrong. The expected price is taken from the server's own row; otherwise a price mismatch
    // could be refused first and hide the check under test.
    Answer sell(int product, const char* quantity, const char* method = "cup_cash") {
        const Json& row = serverProduct(product);
        return call(
            Admin, QStringLiteral("create_sale"),
            params({{"p_idempotency_key", newKey()},
                    {"p_items", Json::array({Json{{"product_id", row["id"]},
                                                  {"quantity", quantity},
                                                  {"expected_unit_price_cup", row["price_cup"].dump()}}})},
                    {"p_discount_cup", "0"},
                    {"p_payment_method", method},
                    {"p_payment_status", "paid"},
                    {"p_notes", nullptr},
                    {"p_exchange_rate_id", nullptr},
                    {"p_sold_at", now()},
                    {"p_origin", "online"}}));
    }
};

struct SaleCase {
    // The printer and the test name label kCola as units and any other product as kilos.
    int product;
    const char* quantity;
    const char* refusal; // empty: sold
};

void PrintTo(const SaleCase& c, std::ostream* out) {
    *out << (c.product == kCola ? "units " : "kilos ") << c.quantity;
}

// A test name of the characters gtest allows.
std::string nameOf(const std::string& text) {
    // Each unsuitable character becomes one underscore and none is dropped: "0.125" gives 0_125
    // and "-1" gives _1. Texts that differ only in such characters get the same name, so callers
    // must tell them apart by other means.
    std::string name;
    // isalnum is undefined for negative values other than EOF, and a plain char may be negative
    // outside ASCII, hence the cast.
    for (char c : text)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

class SaleQuantityTest : public ServerChecksTest, public ::testing::WithParamInterface<SaleCase> {};

// The cola sells by units, the rice by the kilo with at most grams.
TEST_P(SaleQuantityTest, ASaleTakesQuantitiesItsProductSellsIn) {
    const SaleCase& c = GetParam();
    // A copy and not a reference, because a successful sale changes the row.
    const Json before = serverProduct(c.product)["stock_quantity"];
    const size_t sales = backend.table(QStringLiteral("sales")).size();
    const Answer answer = sell(c.product, c.quantity);
    // Cases that must sell end in this branch; what follows it applies to refusals.
    if (*c.refusal == '\0') {
        EXPECT_TRUE(answer.ok) << qPrintable(answer.message);
        // Compared as decimals, so "2.000" has to take the same 2 off the stock as "2".
        EXPECT_EQ(decimalFromJson(serverProduct(c.product)["stock_quantity"]),
                  decimalFromJson(before) - Decimal::parse(c.quantity));
        return;
    }
    EXPECT_EQ(answer.message, QLatin1String(c.refusal));
    // The message alone does not prove that nothing was stored, so the stock and the number of
    // sales must also be as before.
    EXPECT_EQ(serverProduct(c.product)["stock_quantity"], before);
    EXPECT_EQ(backend.table(QStringLiteral("sales")).size(), sales);
}

// The value counts, not the way it is written: 2.000 is whole and passes for the cola, 1.5 is not.
// For the rice 0.125 is 125 grams and passes, while 0.1255 would be 125.5 grams and is refused, as
// are zero and a negative quantity.
INSTANTIATE_TEST_SUITE_P(
    Quantities, SaleQuantityTest,
    ::testing::Values(SaleCase{kCola, "2", ""}, SaleCase{kCola, "1.5", "INVALID_QUANTITY"},
                      SaleCase{kCola, "2.000", ""}, SaleCase{kRice, "1.5", ""}, SaleCase{kRice, "0.125", ""},
                      SaleCase{kRice, "0.1255", "INVALID_QUANTITY"}, SaleCase{kRice, "0", "INVALID_QUANTITY"},
                      SaleCase{kRice, "-1", "INVALID_QUANTITY"}),
    [](const ::testing::TestParamInfo<SaleCase>& info) {
        // The prefix separates the two products' 1.5, which would otherwise both be named 1_5.
        return nameOf((info.param.product == kCola ? "units_" : "kilos_") + std::string(info.param.quantity));
    });

TEST_F(ServerChecksTest, ASaleTakesOnlyAPaymentMethodTheShopAccepts) {
    // The demo shop takes pesos, dollars in cash and euros; not Zelle.
    EXPECT_TRUE(sell(kCola, "1", "usd_cash").ok);
    EXPECT_EQ(sell(kCola, "1", "usd_zelle").message, QStringLiteral("INVALID_PAYMENT_METHOD"));
    // A made-up method gets the same refusal as one the shop does not take.
    EXPECT_EQ(sell(kCola, "1", "bitcoin").message, QStringLiteral("INVALID_PAYMENT_METHOD"));
    // With transfers as the one method left, cup_cash, which sell uses by default, must now be
    // refused: the new setting holds from the next sale on.
    ASSERT_TRUE(
        call(
            Admin, QStringLiteral("set_payment_settings"),
            params({{"p_base", "CUP"}, {"p_methods", Json::array({"cup_transfer"})}, {"p_usd_mode", "auto"}}))
            .ok);
    EXPECT_EQ(sell(kCola, "1", "cup_cash").message, QStringLiteral("INVALID_PAYMENT_METHOD"));
    EXPECT_TRUE(sell(kCola, "1", "cup_transfer").ok);
}

struct GoodsCase {
    // The field to overwrite in the line, or to add to it: cost_amount is not there at first.
    const char* field;
    // Must hold text, since the name generator reads it with get<std::string>, which throws for a
    // number or null.
    Json value;
};

void PrintTo(const GoodsCase& c, std::ostream* out) {
    *out << c.field << " " << c.value.dump();
}

class GoodsBoundsTest : public ServerChecksTest, public ::testing::WithParamInterface<GoodsCase> {};

TEST_P(GoodsBoundsTest, AReceiptWithANegativeOrUnreadableAmountChangesNothing) {
    // Starts without a bad amount; the case then spoils a single field, so that field explains the
    // refusal.
    Json line{{"product_id", productId(kCola)},
              {"quantity", "5"},
              {"unit_cost_cup", "100"},
              {"price_cup", nullptr}};
    line[GetParam().field] = GetParam().value;
    const Json before = state();
    // The good water line goes first on purpose: with the bad line in front, a receipt stored line
    // by line would stop before changing anything and go unnoticed.
    const Answer answer = call(Admin, QStringLiteral("receive_goods"),
                               params({{"p_id", newKey()},
                                       {"p_items", Json::array({Json{{"product_id", productId(kWater)},
                                                                     {"quantity", "1"},
                                                                     {"unit_cost_cup", nullptr},
                                                                     {"price_cup", nullptr}},
                                                                line})},
                                       {"p_supplier", nullptr},
                                       {"p_notes", nullptr}}));
    EXPECT_FALSE(answer.ok);
    // Either code will do, as the cases mix prices and quantities; the unchanged state below is
    // the stricter check.
    EXPECT_TRUE(answer.message == QLatin1String("INVALID_PRICE") ||
                answer.message == QLatin1String("INVALID_QUANTITY"))
        << qPrintable(answer.message);
    EXPECT_EQ(state(), before) << "the first line was stored before the second was refused";
}

// Each field gets a negative value. Beyond that, "cien" cannot be read as a number, and 1.0005 is
// positive but has four decimals.
INSTANTIATE_TEST_SUITE_P(Amounts, GoodsBoundsTest,
                         ::testing::Values(GoodsCase{"unit_cost_cup", "-100"}, GoodsCase{"price_cup", "-1"},
                                           GoodsCase{"unit_cost_cup", "cien"}, GoodsCase{"cost_amount", "-2"},
                                           GoodsCase{"quantity", "-5"}, GoodsCase{"quantity", "1.0005"}),
                         [](const ::testing::TestParamInfo<GoodsCase>& info) {
                             // The value is part of the name because unit_cost_cup and quantity
                             // each occur twice.
                             return nameOf(std::string(info.param.field) + "_" +
                                           info.param.value.get<std::string>());
                         });

TEST_F(ServerChecksTest, ASupplierLinkRefusesANegativeOrExcessivePaidAmount) {
    const std::string receipt = newKey();
    ASSERT_TRUE(call(Admin, QStringLiteral("receive_goods"),
                     params({{"p_id", receipt},
                             {"p_items", Json::array({Json{{"product_id", productId(kCola)},
                                                           {"quantity", "10"},
                                                           {"unit_cost_cup", "100"},
                                                           {"price_cup", nullptr}}})},
                             {"p_supplier", nullptr},
                             {"p_notes", nullptr}}))
                    .ok);
    // Which supplier it is makes no difference, but the demo data must hold at least one.
    const Json supplier = backend.table(QStringLiteral("suppliers"))[0]["id"];
    // The receipt is worth 10 × 100 = 1000, so 1000.01 exceeds it by a cent; -1 is below zero and
    // "mucho" is not a number.
    for (const char* paid : {"-1", "1000.01", "mucho"}) {
        SCOPED_TRACE(paid);
        EXPECT_EQ(call(Admin, QStringLiteral("set_receipt_supplier"),
                       params({{"p_receipt", receipt}, {"p_supplier", supplier}, {"p_paid_cup", paid}}))
                      .message,
                  QStringLiteral("INVALID_AMOUNT"));
    }
    // A part payment of 400 on the same receipt and supplier passes, so the refusals above came
    // from the amount.
    EXPECT_TRUE(call(Admin, QStringLiteral("set_receipt_supplier"),
                     params({{"p_receipt", receipt}, {"p_supplier", supplier}, {"p_paid_cup", "400"}}))
                    .ok);
}

struct FieldCase {
    // Sent whole as p_fields. It needs at least one field, because the test takes its name from
    // the first key.
    Json fields;
    const char* refusal;
};

void PrintTo(const FieldCase& c, std::ostream* out) {
    *out << c.fields.dump();
}

class ProductFieldTest : public ServerChecksTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(ProductFieldTest, AProductUpdateIsCheckedAsTheFormChecksIt) {
    const Json before = serverProduct(kCola);
    // The below-cost confirmation is given in advance, so a low price cannot be held up by that
    // question and has to meet the field check itself.
    const Answer answer = call(Admin, QStringLiteral("update_product"),
                               params({{"p_product", productId(kCola)},
                                       {"p_fields", GetParam().fields},
                                       {"p_confirm_below_cost", true}}));
    EXPECT_EQ(answer.message, QLatin1String(GetParam().refusal));
    // The whole row is compared, so a refused update may not keep part of its changes, such as the
    // valid name sent with a price of -1.
    EXPECT_EQ(serverProduct(kCola), before);
}

// Besides negatives and zero, the cases cover too many decimals (1.234 as a price, 1.2345 as a
// pack size), a null price and a name of spaces, which counts as no name.
INSTANTIATE_TEST_SUITE_P(Fields, ProductFieldTest,
                         ::testing::Values(FieldCase{{{"price_cup", "-5"}}, "INVALID_PRICE"},
                                           FieldCase{{{"price_cup", "1.234"}}, "INVALID_PRICE"},
                                           FieldCase{{{"price_cup", nullptr}}, "INVALID_PRICE"},
                                           FieldCase{{{"cost_cup", "-1"}}, "INVALID_PRICE"},
                                           FieldCase{{{"min_stock", "-2"}}, "INVALID_QUANTITY"},
                                           FieldCase{{{"pack_size", "0"}}, "INVALID_QUANTITY"},
                                           FieldCase{{{"pack_size", "1.2345"}}, "INVALID_QUANTITY"},
                                           FieldCase{{{"name", "   "}}, "NAME_REQUIRED"},
                                           FieldCase{{{"name", "Cola"}, {"price_cup", "-1"}},
                                                     "INVALID_PRICE"}),
                         [](const ::testing::TestParamInfo<FieldCase>& info) {
                             // The index keeps the names unique: price_cup alone is the first key
                             // of three cases.
                             return nameOf(info.param.fields.begin().key()) + "_" +
                                    std::to_string(info.index);
                         });

TEST_F(ServerChecksTest, ANewProductIsCheckedAsTheFormChecksIt) {
    // Applies the changes to newProduct's parameters and returns just the message, which is empty
    // when the product was created.
    const auto create = [&](const Json& changes) {
        return call(Admin, QStringLiteral("create_product"), newProduct(changes)).message;
    };
    const size_t products = backend.table(QStringLiteral("products")).size();
    EXPECT_EQ(create({{"p_price_cup", "-120"}}), QStringLiteral("INVALID_PRICE"));
    EXPECT_EQ(create({{"p_cost_cup", "-1"}}), QStringLiteral("INVALID_PRICE"));
    EXPECT_EQ(create({{"p_initial_stock", "-6"}}), QStringLiteral("INVALID_QUANTITY"));
    // Refused because the product does not allow fractions; the last call sends the same 1.5 with
    // p_allows_fraction and succeeds.
    EXPECT_EQ(create({{"p_initial_stock", "1.5"}}), QStringLiteral("INVALID_QUANTITY"));
    EXPECT_EQ(create({{"p_pack_size", "0"}}), QStringLiteral("INVALID_QUANTITY"));
    // One count covers the five refusals above. It has to stand before the last call, which does
    // add a product.
    EXPECT_EQ(backend.table(QStringLiteral("products")).size(), products);
    EXPECT_EQ(create({{"p_initial_stock", "1.5"}, {"p_allows_fraction", true}}), QString());
}

} // namespace
} // namespace verallo::test

/*
 * Turns sale rows in JSON into receipts with saleReceipt and checks the plain text, the derived
 * values and the rejection of malformed rows. Most tests start from the complete row of saleRow(),
 * change a field or two and look at what changes in the output. The fixture fixes the device time
 * zone, since the printed time depends on it.
 */
#include "core/errors.h"
#include "core/money/money.h"
#include "features/printing/data/receipt.h"
#include "support/device_zone.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace verallo;

namespace {

// Amounts come partly as text and partly as numbers, and both must be read. They agree with each
// other: 2500 less the discount of 50 is 2450, and 2450 at 500 per dollar is 4.9. The second item
// has a null line total on purpose.
Json saleRow() {
    return Json::parse(R"({
        "sale_number": 37,
        "sold_at": "2026-03-05T14:30:00.000Z",
        "total_cup": "2450",
        "discount_cup": "50",
        "delivery_fee_cup": null,
        "payment_method": "cup_cash",
        "payment_status": "paid",
        "status": "completed",
        "total_usd": "4.9",
        "exchange_rate_value": 500,
        "exchange_rate_source": "manual",
        "sale_items": [
            {"product_name_snapshot": "Café", "quantity": "2", "unit_price_cup_snapshot": "1250",
             "line_total_cup": "2500"},
            {"product_name_snapshot": "Pan", "quantity": "0.5", "unit_price_cup_snapshot": "12.5",
             "line_total_cup": null}
        ]
    })");
}

class ReceiptTest : public ::testing::Test {
protected:
    // Held for the whole test, so that "14:30Z" prints as 14:30 whatever zone the machine is in.
    test::DeviceZone utc{"UTC0"};
};

} // namespace

TEST_F(ReceiptTest, ASaleRowPrintsEveryPartInOrder) {
    const Receipt receipt = saleReceipt(saleRow(), QStringLiteral("Bodega El Sol"));
    // Money takes a dot for thousands and a comma with two decimals, and the decimals appear in
    // CUP when there is a fraction: 1250 gives "1.250", 12.5 gives "12,50". The null line total
    // prints as 0 and is not worked out from 0,5 x 12,50. The discount is stored as 50 and shown
    // as -50.
    EXPECT_EQ(receipt.toText().toStdString(), "Bodega El Sol\n"
                                              "Venta N.º 37\n"
                                              "05/03/2026 14:30\n"
                                              "------------------------------\n"
                                              "2 x Café\n"
                                              "   1.250 CUP  =  2.500 CUP\n"
                                              "0,5 x Pan\n"
                                              "   12,50 CUP  =  0 CUP\n"
                                              "------------------------------\n"
                                              "Descuento: -50 CUP\n"
                                              "TOTAL: 2.450 CUP\n"
                                              "Equivalente: 4,90 USD\n"
                                              "Tasa: 500 CUP por USD (manual, referencial)\n"
                                              "Pago: CUP en efectivo\n"
                                              "\n"
                                              "¡Gracias por su compra!\n");
    // The row has no field for change, so a receipt built from it leaves that value unset.
    EXPECT_EQ(receipt.change, std::nullopt);
    EXPECT_FALSE(receipt.cancelled);
    EXPECT_FALSE(receipt.pending);
    EXPECT_EQ(receiptFromSale(saleRow(), QStringLiteral("Bodega El Sol")), receipt.toText());
}

TEST_F(ReceiptTest, AnEmptyMinimalRowPrintsItsTwoRulesTogether) {
    // Everything but the time and the item list may be absent. A missing number gives the title of
    // a sale not yet synchronised, a missing total reads as 0 and a missing payment method shows a
    // dash.
    const Json row = Json::parse(R"({"sold_at": "2026-03-05T09:05:00Z", "sale_items": []})");
    const Receipt receipt = saleReceipt(row, QStringLiteral("Verallo"));
    EXPECT_EQ(receipt.toText().toStdString(), "Verallo\n"
                                              "Venta (pendiente de sincronizar)\n"
                                              "05/03/2026 09:05\n"
                                              "------------------------------\n"
                                              "------------------------------\n"
                                              "TOTAL: 0 CUP\n"
                                              "Pago: —\n"
                                              "\n"
                                              "¡Gracias por su compra!\n");
}

TEST_F(ReceiptTest, TheSaleTimeIsShownOnTheDeviceClock) {
    // In POSIX zone strings the sign is reversed, so "CET-1" is one hour ahead of UTC.
    test::DeviceZone madrid{"CET-1"};
    Json row = saleRow();
    // 23:30 at two hours behind UTC is 01:30 UTC on the 6th, and 02:30 on this device. The date
    // has to move along with the hour.
    row["sold_at"] = "2026-03-05T23:30:00-02:00";
    EXPECT_EQ(saleReceipt(row, QString()).date().toStdString(), "06/03/2026 02:30");
}

TEST_F(ReceiptTest, QuantitiesKeepOnlyTheirSignificantDecimals) {
    const struct {
        const char* stored;
        const char* shown;
    } rows[] = {{"2.500", "2,5 x Café"}, {"3.000", "3 x Café"}, {"0.125", "0,125 x Café"}, {"1", "1 x Café"}};
    // Trailing zeros go, unlike in money: "2.500" is two and a half and shows as "2,5", not as two
    // thousand five hundred.
    for (const auto& row : rows) {
        Json sale = saleRow();
        sale["sale_items"][0]["quantity"] = row.stored;
        EXPECT_TRUE(saleReceipt(sale, QString()).toText().contains(QString::fromUtf8(row.shown) + '\n'))
            << row.stored;
    }
}

// Each row changes one field of the sale and names the lines that must and must not appear.
TEST_F(ReceiptTest, OptionalLinesAppearOnlyWithTheirValues) {
    struct Case {
        const char* name;
        Json change;
        std::vector<const char*> present;
        std::vector<const char*> absent;
    };
    // The dollar lines need both the dollar total and the rate, so removing either one hides both
    // lines. Delivery is added outside the sale total: 2450 + 150 gives 2.600. The match on
    // "manual" is case-sensitive, so "MANUAL" is labelled like a null source, while "
    // Transferencia " is recognised despite its spaces and capital.
    const std::vector<Case> cases{
        {"zero discount", {{"discount_cup", "0"}}, {}, {"Descuento"}},
        {"null discount", {{"discount_cup", nullptr}}, {}, {"Descuento"}},
        {"zero delivery", {{"delivery_fee_cup", 0}}, {}, {"Domicilio", "Total con domicilio"}},
        {"delivery 150",
         {{"delivery_fee_cup", 150}},
         {"Domicilio (se paga aparte al mensajero): 150 CUP\nTotal con domicilio: 2.600 CUP\n"},
         {}},
        {"dollar total without rate", {{"exchange_rate_value", nullptr}}, {}, {"Equivalente", "Tasa:"}},
        {"rate without dollar total", {{"total_usd", nullptr}}, {}, {"Equivalente", "Tasa:"}},
        {"null source", {{"exchange_rate_source", nullptr}}, {"(elTOQUE, referencial)"}, {"manual"}},
        {"other source", {{"exchange_rate_source", "MANUAL"}}, {"(elTOQUE, referencial)"}, {}},
        {"credit sale", {{"payment_status", "pending"}}, {"Pago: CUP en efectivo\n"}, {"pendiente)"}},
        {"cancelled", {{"status", "cancelled"}}, {"14:30\n*** VENTA ANULADA ***\n---"}, {}},
        {"null method", {{"payment_method", nullptr}}, {"Pago: —\n"}, {}},
        {"legacy method", {{"payment_method", " Transferencia "}}, {"Pago: CUP por transferencia\n"}, {}},
        {"no number", {{"sale_number", nullptr}}, {"Venta (pendiente de sincronizar)\n"}, {"N.º"}},
    };
    for (const Case& c : cases) {
        Json row = saleRow();
        // Replaces the named fields and leaves the others, so the null cases test a field that is
        // present and holds null, not a missing one.
        row.update(c.change);
        const QString text = saleReceipt(row, QStringLiteral("Tienda")).toText();
        for (const char* line : c.present)
            EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << c.name << ": " << line;
        for (const char* line : c.absent)
            EXPECT_FALSE(text.contains(QString::fromUtf8(line))) << c.name << ": " << line;
    }
}

TEST_F(ReceiptTest, DerivedValues) {
    Json row = saleRow();
    row["payment_status"] = "pending";
    row["delivery_fee_cup"] = "150.5";
    const Receipt receipt = saleReceipt(row, QStringLiteral("Tienda"));
    EXPECT_EQ(receipt.title().toStdString(), "Venta N.º 37");
    // payment() marks an unpaid sale as pending, but the plain text leaves the mark out, as the
    // "credit sale" case above requires.
    EXPECT_EQ(receipt.payment().toStdString(), "CUP en efectivo (pendiente)");
    EXPECT_TRUE(receipt.hasDelivery());
    EXPECT_EQ(receipt.deliveryFee, Decimal::parse("150.5"));
    EXPECT_EQ(receipt.usdTotal, Decimal::parse("4.9"));
    EXPECT_EQ(receipt.usdRate, Decimal(500));
    // The null line total is stored as a real zero, so whoever reads the lines needn't deal with a
    // missing amount.
    EXPECT_EQ(receipt.lines.at(1), (ReceiptLine{QStringLiteral("Pan"), Decimal::parse("0.5"),
                                                Decimal::parse("12.5"), Decimal(0)}));
    EXPECT_EQ(receipt.rateNote()->toStdString(), "Tasa: 500 CUP por USD (manual, referencial)");
}

TEST_F(ReceiptTest, ABadRowRaisesAndBuildsNothing) {
    // Being lenient has limits. Amounts may be text, but not in the displayed form "1.250,00", and
    // sale_number must be a real number, so "37" is refused. An empty item list is valid, as shown
    // earlier, while a missing list or an object in its place is not.
    const std::vector<std::pair<const char*, std::function<void(Json&)>>> breakages{
        {"no sold_at", [](Json& row) { row.erase("sold_at"); }},
        {"sold_at a number", [](Json& row) { row["sold_at"] = 1700000000; }},
        {"sold_at not a time", [](Json& row) { row["sold_at"] = "ayer"; }},
        {"no items", [](Json& row) { row.erase("sale_items"); }},
        {"items not a list", [](Json& row) { row["sale_items"] = Json::object(); }},
        {"name missing", [](Json& row) { row["sale_items"][0].erase("product_name_snapshot"); }},
        {"name a number", [](Json& row) { row["sale_items"][1]["product_name_snapshot"] = 7; }},
        {"bad quantity", [](Json& row) { row["sale_items"][0]["quantity"] = "dos"; }},
        {"bad total", [](Json& row) { row["total_cup"] = "1.250,00"; }},
        {"bad rate", [](Json& row) { row["exchange_rate_value"] = true; }},
        {"number as text", [](Json& row) { row["sale_number"] = "37"; }},
    };
    for (const auto& [name, breakIt] : breakages) {
        // Each breakage works on its own copy of the good row, so the exception can be put down to
        // that one change.
        Json row = saleRow();
        breakIt(row);
        EXPECT_THROW(saleReceipt(row, QStringLiteral("Tienda")), FormatException) << name;
    }
}

/*
 * Feeds typed form texts to checkStockOperation and looks at which of its two results comes back:
 * a refusal to show the user, or an operation ready to send. Tables of cases cover the parsing of
 * numbers, the sign each kind gives its quantity, the notes composed from reason and text, and the
 * limits on size and decimals. The last tests cover the estimated cost of a loss and the fixed
 * list of loss reasons.
 */
#include "features/inventory/data/stock_operation.h"

#include <gtest/gtest.h>

using namespace verallo;

namespace {

using Kind = StockOperationKind;

// A row either has a refusal and null in the three sent fields, or a null refusal and the values
// expected. A null reason means none was chosen, and a null sentCost means the operation carries
// no cost, which differs from a cost of zero.
struct Case {
    Kind kind;
    const char* quantity;
    const char* cost;
    const char* notes;
    const char* reason;
    // The refusal, or none for an accepted operation.
    const QString* refusal;
    const char* sent;
    const char* sentCost;
    const char* sentNotes;
};

// The numbers no shop means, for a product sold in whole units: each refused with the field it is about.
TEST(StockOperationTest, WholeUnitsAndTheProgramsBoundsHoldForEveryOperation) {
    // The refusal is a QString held by value, since these texts name the field and are compared
    // whole; the other table points at shared constants.
    const struct {
        Kind kind;
        const char* quantity;
        const char* cost;
        const char* reason;
        QString refusal;
    } cases[] = {
        {Kind::Entry, "1,5", "", nullptr,
         QStringLiteral("Cantidad: este producto se vende por unidades enteras: quita los decimales.")},
        {Kind::Loss, "1,5", "", "Vencido",
         QStringLiteral("Cantidad: este producto se vende por unidades enteras: quita los decimales.")},
        {Kind::Adjustment, "-0,5", "", nullptr,
         QStringLiteral("Cantidad: este producto se vende por unidades enteras: quita los decimales.")},
        {Kind::Entry, "1000000000", "", nullptr,
         QStringLiteral("Cantidad: es demasiado grande (el máximo es 999.999.999).")},
        {Kind::Loss, "1e30", "", "Vencido",
         QStringLiteral("Cantidad: es demasiado grande (el máximo es 999.999.999).")},
        {Kind::Entry, "3", "1e30", nullptr,
         QStringLiteral("Costo: es demasiado grande (el máximo es 999.999.999.999,99).")},
        {Kind::Entry, "3", "0,001", nullptr,
         QStringLiteral("Costo: usa como máximo 2 decimales (los centavos).")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.quantity) + " / " + c.cost);
        StockOperationForm form{
            QString::fromUtf8(c.quantity), QString::fromUtf8(c.cost), QStringLiteral("Nota"),
            c.reason ? std::optional<QString>(QString::fromUtf8(c.reason)) : std::nullopt};
        // The last argument marks a product sold in whole units. The other tests leave it out, and
        // there 1,5 is accepted, so the default allows fractions.
        const auto checked = checkStockOperation(c.kind, form, true);
        // Stops here when an operation came back, because std::get for the wrong alternative would
        // throw.
        ASSERT_TRUE(std::holds_alternative<QString>(checked));
        EXPECT_EQ(std::get<QString>(checked), c.refusal);
    }
    // A reason of invisible characters is none.
    const auto hidden = checkStockOperation(
        Kind::Adjustment,
        StockOperationForm{QStringLiteral("2"), {}, QString::fromUtf8("\u200B\u200F"), std::nullopt});
    EXPECT_EQ(std::get<QString>(hidden), kStockReasonRefusal);
}

TEST(StockOperationTest, ChecksAndBuildsEachOperation) {
    // A comma is the decimal sign and inner spaces are dropped, so "1 2" is 12. A dot depends on
    // the field: the cost "1.500" is 1500, while the quantity "1.234" stays 1.234. A loss is sent
    // negative whichever sign was typed, so 3 and -3 both become -3. Its notes join reason and
    // text with a colon; "Otro" explains nothing by itself and is refused without text.
    const Case cases[] = {
        {Kind::Entry, " 1,5 ", "", " Compra ", nullptr, nullptr, "1.5", nullptr, "Compra"},
        {Kind::Entry, "1 2", "1.500", "", nullptr, nullptr, "12", "1500", ""},
        {Kind::Entry, "3", "1.500,5", "", nullptr, nullptr, "3", "1500.5", ""},
        {Kind::Entry, "3", "150", "", nullptr, nullptr, "3", "150", ""},
        {Kind::Entry, "-3", "", "", nullptr, &kStockEntryRefusal, nullptr, nullptr, nullptr},
        {Kind::Entry, "3", "abc", "", nullptr, &kStockCostRefusal, nullptr, nullptr, nullptr},
        {Kind::Entry, "3", "-5", "", nullptr, &kStockCostRefusal, nullptr, nullptr, nullptr},
        {Kind::Entry, "1.2345", "", "", nullptr, &kStockDecimalsRefusal, nullptr, nullptr, nullptr},
        {Kind::Entry, "1.234", "", "", nullptr, nullptr, "1.234", nullptr, ""},
        {Kind::Entry, "", "", "", nullptr, &kStockQuantityRefusal, nullptr, nullptr, nullptr},
        {Kind::Entry, "doce", "", "", nullptr, &kStockQuantityRefusal, nullptr, nullptr, nullptr},
        {Kind::Entry, "0", "", "", nullptr, &kStockQuantityRefusal, nullptr, nullptr, nullptr},
        {Kind::Adjustment, "-2", "", "Faltaban", nullptr, nullptr, "-2", nullptr, "Faltaban"},
        {Kind::Adjustment, "5", "", "Sobraban", nullptr, nullptr, "5", nullptr, "Sobraban"},
        {Kind::Adjustment, "5", "", "  ", nullptr, &kStockReasonRefusal, nullptr, nullptr, nullptr},
        {Kind::Loss, "3", "", "", "Vencido", nullptr, "-3", nullptr, "Vencido"},
        {Kind::Loss, "-3", "", "caja 4", "Vencido", nullptr, "-3", nullptr, "Vencido: caja 4"},
        {Kind::Loss, "2", "", "se cayó", "Otro", nullptr, "-2", nullptr, "Otro: se cayó"},
        {Kind::Loss, "2", "", "se cayó", nullptr, nullptr, "-2", nullptr, "se cayó"},
        {Kind::Loss, "2", "", "", "Otro", &kStockLossRefusal, nullptr, nullptr, nullptr},
        {Kind::Loss, "2", "", " ", nullptr, &kStockLossRefusal, nullptr, nullptr, nullptr},
        {Kind::Loss, "0,0001", "", "", "Vencido", &kStockDecimalsRefusal, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        StockOperationForm form{
            QString::fromUtf8(c.quantity), QString::fromUtf8(c.cost), QString::fromUtf8(c.notes),
            c.reason ? std::optional<QString>(QString::fromUtf8(c.reason)) : std::nullopt};
        const auto checked = checkStockOperation(c.kind, form);
        // Printed with a failure to tell which row of the table it came from.
        const std::string what = std::string(c.quantity) + " / " + c.cost + " / " + c.notes;
        if (c.refusal) {
            ASSERT_TRUE(std::holds_alternative<QString>(checked)) << what;
            EXPECT_EQ(std::get<QString>(checked), *c.refusal) << what;
            // A refused row has null sent fields, so it must not reach the comparisons below.
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<StockOperation>(checked)) << what;
        const StockOperation& operation = std::get<StockOperation>(checked);
        EXPECT_EQ(operation.kind, c.kind);
        EXPECT_EQ(operation.quantity, Decimal::parse(c.sent)) << what;
        // Compared as optionals, so an absent cost does not pass for a cost of zero.
        EXPECT_EQ(operation.unitCost,
                  c.sentCost ? std::optional<Decimal>(Decimal::parse(c.sentCost)) : std::nullopt)
            << what;
        EXPECT_EQ(operation.notes, QString::fromUtf8(c.sentNotes)) << what;
    }
}

// 2 x 2.675 is 5.35 exactly, while 1 x 2.675 is rounded to 2.68. A quantity that is no number, or
// a product without a cost, gives no estimate instead of zero.
TEST(StockOperationTest, EstimatedLossCostUsesTheAbsoluteQuantity) {
    const std::optional<Decimal> cost = Decimal::parse("2.675");
    EXPECT_EQ(estimatedLossCost(QStringLiteral("-2"), cost), Decimal::parse("5.35"));
    EXPECT_EQ(estimatedLossCost(QStringLiteral("1"), cost), Decimal::parse("2.68"));
    EXPECT_EQ(estimatedLossCost(QStringLiteral("x"), cost), std::nullopt);
    EXPECT_EQ(estimatedLossCost(QStringLiteral("3"), std::nullopt), std::nullopt);
}

// The texts matter as well as the order: a chosen reason is written as it stands into the notes of
// the loss.
TEST(StockOperationTest, LossReasonsInOrder) {
    EXPECT_EQ(stockLossReasons(), (QStringList{"Vencido", "Dañado o roto", "Robo o extravío",
                                               "Consumo propio", "Regalo o muestra", "Otro"}));
}

} // namespace

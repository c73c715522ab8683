/*
 * Checks the texts and amounts that OrderView::of derives from a single order row, with no
 * container or backend involved. Each test lays its own fields over the minimal pending order from
 * order() and compares parts of the resulting view. Several rows hold nulls, blanks or values of
 * the wrong type, because such a row must still give a usable view.
 */
#include "features/orders/data/order_view.h"

#include "core/money/money.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace verallo {
namespace {

Json order(Json fields) {
    Json row{{"id", 17}, {"code", "P-0007"}, {"status", "pending"}, {"total_cup", 1200}};
    // order({}) arrives here as a null value, not an empty object, and update() throws when given
    // anything but an object. Fields that are given replace the defaults of the same name.
    if (fields.is_object())
        row.update(fields);
    return row;
}

TEST(OrderView, TheTitleIsTheTrimmedNameOrTheCode) {
    EXPECT_EQ(OrderView::of(order({{"customer_name", "  Marta  "}})).title, "Marta · P-0007");
    // Blank text, null and a number all count as no name, and the title falls back to the code.
    for (const Json& name : {Json("   "), Json(nullptr), Json(5)})
        EXPECT_EQ(OrderView::of(order({{"customer_name", name}})).title, "Pedido P-0007") << name.dump();
    const OrderView view = OrderView::of(order({}));
    // The id keeps its JSON type, the number 17, while the key is the same value as text.
    EXPECT_EQ(view.id, 17) << "passed back as the server gave it";
    EXPECT_EQ(view.key, "17");
}

TEST(OrderView, QuantitiesAndAmountsOfTheLines) {
    // Six entries give five lines, since the bare string is passed over. Quantities lose trailing
    // zeros and use a decimal comma, so "3.000" becomes 3 and 1.5 becomes 1,5; a missing quantity
    // shows as 0.
    const OrderView view = OrderView::of(order(
        {{"items", Json::array({Json{{"quantity", 2}, {"name", "Arroz"}, {"line_total_cup", 640}},
                                Json{{"quantity", 1.5}, {"name", "Frijoles"}, {"line_total_cup", "675.50"}},
                                Json{{"quantity", 0.125}, {"name", "Queso"}, {"line_total_cup", 100}},
                                Json{{"quantity", "3.000"}, {"name", "Jabón"}}, "not a line",
                                Json{{"name", "Sin cantidad"}, {"line_total_cup", "mucho"}}})}}));
    const QStringList expected{"2 × Arroz", "1,5 × Frijoles", "0,125 × Queso", "3 × Jabón",
                               "0 × Sin cantidad"};
    // Has to stop the test on a mismatch, as the loop and the checks after it index both lists.
    ASSERT_EQ(view.items.size(), expected.size());
    for (qsizetype i = 0; i < view.items.size(); ++i)
        EXPECT_EQ(view.items[i].label, expected[i]);
    EXPECT_EQ(view.items[1].amount, Money::cup(Decimal::parse("675.5")));
    EXPECT_EQ(view.items[3].amount, Money::cup(Decimal(0)));
    EXPECT_EQ(view.items[4].amount, Money::cup(Decimal(0))) << "an amount that does not read counts as 0";
}

TEST(OrderView, TheFeeLinesShowOnlyForAHomeDeliveryThatCharges) {
    struct Case {
        const char* method;
        Json fee;
        bool lines;
    };
    const Case cases[] = {
        {"delivery", 250, true},
        {"delivery", 0, false},
        {"delivery", nullptr, false},
        {"pickup", 250, false},
    };
    for (const Case& c : cases) {
        // The subtotal is present in each case, so a hidden products line is due to the method or
        // the fee, not to missing data.
        const OrderView view = OrderView::of(
            order({{"delivery_method", c.method}, {"delivery_fee_cup", c.fee}, {"subtotal_cup", 950}}));
        EXPECT_EQ(view.feeAmount.has_value(), c.lines) << c.method << " " << c.fee.dump();
        EXPECT_EQ(view.productsAmount.has_value(), c.lines);
        if (c.lines) {
            EXPECT_EQ(*view.productsAmount, Money::cup(Decimal(950)));
            EXPECT_EQ(*view.feeAmount, Money::cup(Decimal(250)));
        }
    }
}

TEST(OrderView, TheDollarReferenceNeedsARateAboveZero) {
    // The default total of 1200 divided by a rate of 300 gives 4.
    EXPECT_EQ(OrderView::of(order({{"usd_rate", 300}})).usdLine, "≈ 4 USD (referencial)");
    for (const Json& rate : {Json(nullptr), Json(0), Json(-5)})
        EXPECT_EQ(OrderView::of(order({{"usd_rate", rate}})).usdLine, std::nullopt) << rate.dump();
}

TEST(OrderView, TheNoteIsShownAsWritten) {
    // Unlike a name, a note of blanks is neither trimmed nor dropped: its three spaces follow the
    // label's own, making four.
    EXPECT_EQ(OrderView::of(order({{"note", "   "}})).note, "Nota del cliente:    ");
    EXPECT_EQ(OrderView::of(order({{"note", "<b>sin cebolla</b>"}})).note,
              "Nota del cliente: <b>sin cebolla</b>");
    EXPECT_EQ(OrderView::of(order({{"note", ""}})).note, std::nullopt);
    EXPECT_EQ(OrderView::of(order({{"note", nullptr}})).note, std::nullopt);
}

TEST(OrderView, APickupShowsNoPlaceButTheReceiverAndTheChat) {
    // Province and address are filled in on purpose, so their absence from the view comes from the
    // pickup alone.
    const OrderView view = OrderView::of(order({{"delivery_method", "pickup"},
                                                {"province", "La Habana"},
                                                {"address", "Calle 23"},
                                                {"receiver_name", " Luis "},
                                                {"phone", "+53 5123-4567"}}));
    ASSERT_TRUE(view.delivery.has_value());
    EXPECT_FALSE(view.delivery->home);
    EXPECT_EQ(view.delivery->title, "Recoge en el local");
    EXPECT_EQ(view.delivery->place, std::nullopt);
    EXPECT_EQ(view.delivery->address, std::nullopt);
    EXPECT_EQ(view.delivery->receiver, "Recibe: Luis");
    EXPECT_EQ(view.delivery->phone, "WhatsApp: +53 5123-4567");
    // The link keeps only the digits: the plus sign, the space and the hyphen of the phone are
    // removed.
    EXPECT_EQ(view.delivery->chat.toString(), "https://wa.me/5351234567");
}

TEST(OrderView, AHomeDeliveryShowsThePlaceGivenAndNoBoxWithoutAMethod) {
    const OrderView home = OrderView::of(order({{"delivery_method", "delivery"},
                                                {"province", " "},
                                                {"municipality", "Playa"},
                                                {"address", "Calle 23 #4"},
                                                {"phone", "  "}}));
    ASSERT_TRUE(home.delivery.has_value());
    EXPECT_EQ(home.delivery->title, "Entrega a domicilio");
    // A blank province is left out together with its separator, so the municipality stands alone.
    EXPECT_EQ(home.delivery->place, "Playa");
    EXPECT_EQ(home.delivery->address, "Calle 23 #4");
    EXPECT_EQ(home.delivery->phone, std::nullopt);
    // A blank phone gives neither a phone line nor a chat link.
    EXPECT_TRUE(home.delivery->chat.isEmpty());
    const OrderView both = OrderView::of(
        order({{"delivery_method", "delivery"}, {"province", "La Habana"}, {"municipality", "Playa"}}));
    EXPECT_EQ(both.delivery->place, "La Habana · Playa");
    EXPECT_EQ(OrderView::of(order({{"delivery_method", nullptr}})).delivery, std::nullopt);
}

TEST(OrderView, TheStatusWordOfAnOrderNoLongerPending) {
    // A pending order has no status word, so callers must expect an empty optional here.
    EXPECT_EQ(OrderView::of(order({})).statusWord, std::nullopt);
    EXPECT_EQ(OrderView::of(order({{"status", "confirmed"}})).statusWord, "Confirmado");
    EXPECT_EQ(OrderView::of(order({{"status", "cancelled"}})).statusWord, "Cancelado");
}

TEST(OrderView, TheCaptionGivesTheLocalTime) {
    const QDateTime at(QDate(2026, 12, 3), QTime(14, 5), Qt::UTC);
    // The expected text is built in the machine's own time zone, so the test holds wherever it
    // runs. The day can differ from the UTC one: at ten hours ahead, 14:05 on the 3rd is 00:05 on
    // the 4th.
    const QDateTime local = at.toLocalTime();
    const OrderView view = OrderView::of(order({{"created_at", "2026-12-03T14:05:00Z"}}));
    EXPECT_TRUE(view.caption.startsWith(QStringLiteral("Por WhatsApp · ") +
                                        QString::number(local.date().day()) + QLatin1Char(' ')));
    EXPECT_TRUE(view.caption.endsWith(QStringLiteral(" · ") + local.toString(QStringLiteral("HH:mm"))));
}

} // namespace
} // namespace verallo

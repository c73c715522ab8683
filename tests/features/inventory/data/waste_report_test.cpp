/*
 * Follows the waste report from the chosen period to the records shown. The first tests take the
 * parts alone: the bounds of each period as UTC instants, the codes that name the periods, and the
 * reading of one JSON record. The fixture tests then go through wasteReportProvider, which turns a
 * period code into bounds, asks the test backend and gives back records, an empty list for a
 * seller, or an error.
 */
#include "../stock_fixture.h"
#include "core/money/money.h"
#include "core/time/business_time.h"
#include "core/time/server_time.h"
#include "features/inventory/data/waste_report.h"

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

// The business clock here is Havana's, held at UTC-4 for these dates by the default rules.
TEST(WastePeriodTest, BoundsAreTheBusinessMidnightsAndRollOver) {
    BusinessTimeGuard guard;
    // The upper bound is the midnight that starts the next day, month or year. Week counts today
    // as its seventh day: 18 December goes back to the 12th. LastMonth asked on 1 January crosses
    // into the previous year. The Year row ends at 05:00Z though it starts at 04:00Z, because the
    // offset is worked out for each bound on its own date.
    struct Case {
        WastePeriod period;
        QDate today;
        const char* from;
        const char* to;
    } cases[] = {
        {WastePeriod::Today, QDate(2026, 12, 18), "2026-12-18T04:00:00.000Z", "2026-12-19T04:00:00.000Z"},
        {WastePeriod::Week, QDate(2026, 12, 18), "2026-12-12T04:00:00.000Z", "2026-12-19T04:00:00.000Z"},
        {WastePeriod::Month, QDate(2026, 12, 18), "2026-12-01T04:00:00.000Z", "2027-01-01T04:00:00.000Z"},
        {WastePeriod::LastMonth, QDate(2027, 1, 1), "2026-12-01T04:00:00.000Z", "2027-01-01T04:00:00.000Z"},
        {WastePeriod::Year, QDate(2027, 3, 5), "2027-01-01T04:00:00.000Z", "2028-01-01T05:00:00.000Z"},
    };
    for (const Case& c : cases) {
        const auto [from, to] = wastePeriodBounds(c.period, c.today);
        EXPECT_EQ(utcIsoText(from), QLatin1String(c.from)) << wastePeriodCode(c.period).toStdString();
        EXPECT_EQ(utcIsoText(to), QLatin1String(c.to)) << wastePeriodCode(c.period).toStdString();
    }
}

TEST(WastePeriodTest, ChipsInOrderAndCodesRoundTrip) {
    QStringList labels;
    for (WastePeriod period : wastePeriods()) {
        labels << wastePeriodLabel(period);
        // The code is what the provider is keyed by, so a period that did not survive the round
        // trip would load another report.
        EXPECT_EQ(wastePeriodFromCode(wastePeriodCode(period)), period);
    }
    EXPECT_EQ(labels, (QStringList{"Hoy", "7 días", "Este mes", "Mes pasado", "Este año"}));
    EXPECT_EQ(wastePeriodFromCode(QStringLiteral("decade")), std::nullopt);
}

TEST(WasteRecordTest, ReadsTheServersRecord) {
    // The least a record can hold: without a unit the quantity keeps its trailing space, a missing
    // cost counts as zero, and an empty reason and a null name leave just the date in the
    // subtitle.
    const WasteRecord bare = WasteRecord::fromJson(Json{{"name", "Leche"},
                                                        {"quantity", "2.5"},
                                                        {"reason", ""},
                                                        {"by_name", nullptr},
                                                        {"at", "2026-03-02T13:05:00Z"}});
    EXPECT_EQ(bare.quantityText(), Money::qty(Decimal::parse("2.5")) + QStringLiteral(" "));
    EXPECT_EQ(bare.costCup, Decimal(0));
    // The expected text goes through the machine's local time too, so the check holds in any time
    // zone.
    EXPECT_EQ(bare.subtitle(),
              QLocale(QLocale::Spanish).toString(bare.at.toLocalTime(), QStringLiteral("dd/MM/yyyy HH:mm")));
    // The quantity is a JSON number here and a text above; both are read.
    const WasteRecord full = WasteRecord::fromJson(Json{{"name", "Pan"},
                                                        {"quantity", 3},
                                                        {"unit", "u"},
                                                        {"cost_cup", "45.5"},
                                                        {"reason", "Vencido"},
                                                        {"by_name", "Ana"},
                                                        {"at", "2026-03-02T13:05:00Z"}});
    EXPECT_EQ(full.quantityText(), QStringLiteral("3 u"));
    EXPECT_TRUE(full.subtitle().startsWith(QStringLiteral("Vencido · Ana · ")));
    EXPECT_EQ(wasteTotal({bare, full}), Decimal::parse("45.5"));
    EXPECT_ANY_THROW(WasteRecord::fromJson(Json{{"name", "Pan"}}));
}

class WasteReportTest : public StockTest {
protected:
    // Reads the report for one period and waits until it is no longer loading. An error ends the
    // wait as well and is returned for the caller to check.
    AsyncValue<QList<WasteRecord>> report(WastePeriod period) {
        const auto provider = wasteReportProvider(wastePeriodCode(period));
        // Held until the function returns, so the provider has a listener for the whole wait.
        auto subscription = container->listen(provider, [](const auto&) {});
        AsyncValue<QList<WasteRecord>> value = AsyncValue<QList<WasteRecord>>::loading();
        runUntil([&] {
            container->flush();
            value = container->read(provider);
            return !value.isLoading();
        });
        return value;
    }
};

// Of three movements one counts: the adjustment is not a loss, and the second loss is 400 days
// old. The movement's -2 is reported as 2, and at a cost of 12.5 it is worth 25.
TEST_F(WasteReportTest, AdminSeesTheLossesOfThePeriodPricedAtCost) {
    setProfile(backend, shop.userId, "Ana Pérez");
    setProduct(0, 10, 0, "12.5");
    addMovement(productId(0), "loss", -2, 8, "Vencido", std::chrono::seconds(60), sstr(shop.userId));
    addMovement(productId(0), "adjustment", -1, 7, "Faltaba", std::chrono::seconds(50), sstr(shop.userId));
    addMovement(productId(0), "loss", -1, 9, "Robo", std::chrono::seconds(400 * 86400));
    const auto value = report(WastePeriod::Month);
    ASSERT_TRUE(value.hasValue()) << value.errorText().toStdString();
    const QList<WasteRecord> records = *value.valueOrNull();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].reason, QStringLiteral("Vencido"));
    EXPECT_EQ(records[0].byName, QStringLiteral("Ana Pérez"));
    EXPECT_EQ(records[0].quantity, Decimal(2));
    EXPECT_EQ(wasteTotal(records), Decimal(25));
    // Keeps the body of the last matching request; it stays null, and fails the comparison, if
    // none was sent.
    Json sent;
    for (const LoggedRequest& request : backend.requests())
        if (request.path.endsWith(rpcPath(QStringLiteral("waste_report"))))
            sent = request.json();
    const auto [from, to] = wastePeriodBounds(WastePeriod::Month, businessNow().date());
    EXPECT_EQ(sent, (Json{{"p_business", sstr(business())},
                          {"p_from", sstr(utcIsoText(from))},
                          {"p_to", sstr(utcIsoText(to))}}));
}

// A seller gets a value, not an error, and the answer is made without asking the server.
TEST_F(WasteReportTest, SellersCauseNoCall) {
    becomeRole("seller");
    const auto value = report(WastePeriod::Today);
    ASSERT_TRUE(value.hasValue());
    EXPECT_TRUE(value.valueOrNull()->isEmpty());
    EXPECT_EQ(calls("waste_report"), 0);
}

TEST_F(WasteReportTest, AnAnswerThatIsNotAListIsAnError) {
    // The status is 200, so it is the shape of the body that makes the error.
    backend.addFault("POST", rpcPath(QStringLiteral("waste_report")), Fault::answer(200, Json{{"rows", 1}}));
    EXPECT_TRUE(report(WastePeriod::Year).hasError());
}

} // namespace

/*
 * Exercises the commission report in three layers: text helpers on hand-built rows, the flow that
 * loads and changes data, and the screen that draws it. The flow and screen tests run against a
 * test backend with a shop, its owner and a seller. The fixture's helpers resolve the membership,
 * build the object and wait until loading ends, so a test continues from a settled state. Results
 * are judged by the parameters the backend received, the number of calls, and the rows or texts
 * that came back. Time is the fixture's clock, which the timeout and period tests move by hand.
 */
#include "app/ui/empty_state.h"
#include "app/ui/key_button.h"
#include "app/ui/text_block.h"
#include "app/ui/tone_card.h"
#include "app/ui/verallo_loader.h"
#include "app/ui/vr_page.h"
#include "core/money/money.h"
#include "features/team/data/commissions.h"
#include "features/team/ui/commissions_flow.h"
#include "features/team/ui/commissions_screen.h"
#include "salary_fixture.h"

using namespace verallo;
using namespace verallo::test;
using namespace std::chrono_literals;

namespace {

// The name fills the first two fields, so a row needs no real user id. Amounts go in as strings
// and are parsed, which keeps floating-point literals out of the expected sums.
CommissionRow commission(const char* name, int sales, const char* revenue, const char* pct,
                         const char* earned) {
    return CommissionRow{QLatin1String(name),   QString::fromUtf8(name), Decimal(sales),
                         Money::parse(revenue), Money::parse(pct),       Money::parse(earned)};
}

class CommissionsTest : public SalaryTest {
protected:
    std::unique_ptr<CommissionsFlow> flow;
    std::unique_ptr<CommissionsScreen> screen;

    void TearDown() override {
        // Both objects were built on *container, so they are destroyed before the base fixture
        // takes down what it set up.
        screen.reset();
        flow.reset();
        SalaryTest::TearDown();
    }
    // Leaves the wait on any block other than Loading, so a failed load gets through too; a test
    // that needs rows has to check for them or wait for Data. The ASSERT ends this helper and not
    // the test that called it.
    void openFlow() {
        membership();
        flow = std::make_unique<CommissionsFlow>(*container, today());
        ASSERT_TRUE(waitFor([&] { return flow->block() != CommissionsFlow::Block::Loading; }));
    }
    // A hidden loader is the common end of a report, an empty list and a refusal, so the same
    // helper serves the tests of all three. Layouts are settled before returning because the tests
    // go on to read visibility and child widgets.
    void openScreen() {
        membership();
        screen = std::make_unique<CommissionsScreen>(*container);
        screen->resize(480, 1400);
        screen->show();
        ASSERT_TRUE(waitFor([&] { return !screen->loader()->isVisible(); }));
        settleLayouts();
    }
};

} // namespace

TEST(CommissionTextsTest, CountsPercentagesAndTheSharedSummary) {
    EXPECT_EQ(salesCountText(Decimal(1)), u("1 venta"));
    EXPECT_EQ(salesCountText(Decimal(0)), u("0 ventas"));
    EXPECT_EQ(salesCountText(Decimal(2)), u("2 ventas"));
    EXPECT_EQ(CommissionsScreen::rowDetail(commission("Luis", 2, "3000", "7.5", "225")),
              u("2 ventas · 3.000 CUP\nComisión 7,5 %"));
    EXPECT_EQ(CommissionsFlow::percentText(commission("Luis", 1, "100", "10", "10")), u("10"));

    // Marta's 100.5 is deliberately not 10 % of 1000, which would be 100: the total and the
    // summary have to use the earned amount of the row, not work it out again. The total is 225 +
    // 0 + 100.5 = 325.5. Yudith, with no sales and nothing earned, gets no line in the summary.
    const QList<CommissionRow> rows{commission("Luis", 2, "3000", "7.5", "225"),
                                    commission("Yudith", 0, "0", "5", "0"),
                                    commission("Marta", 1, "1000", "10", "100.5")};
    const Period week = Period::week(QDate(2026, 12, 15));
    EXPECT_EQ(commissionTotal(rows), Money::parse("325.5"));
    // The week's label is taken from the period itself, so this test does not fix how a week is
    // written. It does fix the amounts: a dot for thousands, a comma for decimals, and two
    // decimals just where there is a fraction (225 but 100,50).
    EXPECT_EQ(commissionSummary(u("Bodega La Esquina"), week, rows),
              u("Comisiones · Bodega La Esquina\n") + week.label() +
                  u("\n• Luis: 225 CUP (7,5 % de 3.000 CUP)\n• Marta: 100,50 CUP (10 % de 1.000 CUP)\n"
                    "Total a pagar: 325,50 CUP"));
}

TEST_F(CommissionsTest, TheReportOfThePeriodIsAskedWithItsBoundsAndShownPerSeller) {
    // The percentage is set before the sales are added and the screen opens. The seller's 1000 +
    // 2000 = 3000 at 7.5 % earns 225; the owner's 5000 must neither add a card nor change the
    // total.
    setMemberCommission(backend, shop.businessId, sellerId, Json(7.5));
    sale(sellerId, 1000);
    sale(sellerId, 2000);
    sale(shop.userId, 5000);
    openScreen();
    const Period week = Period::week(today());
    // The request carries the UTC start and end of the week containing today, which is the period
    // in force when nobody has chosen another.
    EXPECT_EQ(lastParams("commission_report"), (Json{{"p_business", sstr(shop.businessId)},
                                                     {"p_from", sstr(week.utcStart())},
                                                     {"p_to", sstr(week.utcEnd())}}));
    EXPECT_EQ(screen->periodLabel()->text(), week.label());
    ASSERT_EQ(screen->rowCards().size(), 1) << "the owner earns no commission";
    EXPECT_EQ(screen->rowCards()[0]->findChild<TextBlock*>(QStringLiteral("detail"))->text(),
              u("2 ventas · 3.000 CUP\nComisión 7,5 %"));
    EXPECT_EQ(screen->rowCards()[0]->findChild<TextBlock*>(QStringLiteral("commission"))->text(),
              u("225 CUP"));
    EXPECT_EQ(screen->totalText()->text(), u("225 CUP"));
    EXPECT_TRUE(screen->shareButton()->isVisible());
    EXPECT_FALSE(screen->emptyState()->isVisible());
    EXPECT_TRUE(screen->chips()[0]->isSelected());
}

TEST_F(CommissionsTest, WithoutSellersOnlyTheEmptyStateShows) {
    // Switches the seller's membership off in the backend's own table. This has to come before
    // openScreen(), which reads the report.
    for (Json& member : backend.table(QStringLiteral("business_members")))
        if (member["user_id"] == sstr(sellerId))
            member["is_active"] = false;
    openScreen();
    EXPECT_TRUE(screen->emptyState()->isVisible());
    EXPECT_FALSE(screen->totalCard()->isVisible());
    EXPECT_FALSE(screen->shareButton()->isVisible());
}

TEST_F(CommissionsTest, ASellerSeesTheRefusalWithTheWayToRetry) {
    // Replaces the owner's session before the membership is resolved, so the screen is opened by a
    // seller. The refusal comes without asking the server: the report's call count at the end is
    // zero.
    signInAs(kSellerEmail);
    openScreen();
    EXPECT_TRUE(screen->errorState()->isVisible());
    EXPECT_EQ(screen->errorState()->message(),
              u("Esto solo lo puede hacer el dueño o administrador.\nDesliza hacia abajo para reintentar."));
    EXPECT_EQ(calls("commission_report"), 0);
}

TEST_F(CommissionsTest, AFailedReportIsReadAgainWithF5) {
    // The screen is built here by hand because openScreen() waits for the loader to hide, and that
    // wait could not end while the report hangs.
    membership();
    hang("commission_report");
    screen = std::make_unique<CommissionsScreen>(*container);
    screen->show();
    // The clock is moved once the call has reached the backend; moved earlier, the jump could pass
    // before the time limit had begun to count.
    ASSERT_TRUE(waitFor([&] { return calls("commission_report") == 1; }));
    clock.advance(20s);
    ASSERT_TRUE(waitFor([&] { return screen->errorState()->isVisible(); }));
    // The fault is lifted before F5, or the second read would hang like the first.
    backend.clearFaults();
    QTest::keyClick(screen.get(), Qt::Key_F5);
    ASSERT_TRUE(waitFor([&] { return !screen->rowCards().isEmpty(); }));
    EXPECT_FALSE(screen->errorState()->isVisible());
}

TEST_F(CommissionsTest, TheChipsChooseTheirPeriodsAndLastMonthOfJanuaryIsDecember) {
    // The clock is set before openFlow(), since the flow takes today() when it is built. January
    // is the month where going back one also changes the year: from 20 January 2027, last month
    // runs from 1 December 2026 to 1 January 2027, the end being the first day after the period.
    clock.setNow(QDateTime(QDate(2027, 1, 20), QTime(15, 0), Qt::UTC));
    await(client->auth().signInWithPassword(kEmail, kPassword));
    openFlow();
    EXPECT_EQ(flow->pick(), CommissionPick::week);
    EXPECT_EQ(flow->period(), Period::week(QDate(2027, 1, 20)));
    flow->choose(CommissionPick::month, today());
    EXPECT_EQ(flow->period(), Period::month(QDate(2027, 1, 20)));
    flow->choose(CommissionPick::lastMonth, today());
    EXPECT_EQ(flow->pick(), CommissionPick::lastMonth);
    EXPECT_EQ(flow->period().start(), QDate(2026, 12, 1));
    EXPECT_EQ(flow->period().end(), QDate(2027, 1, 1));
    // Two periods were chosen one after the other. Once data is in, the last request must be
    // December's and not that of the month picked before it.
    ASSERT_TRUE(waitFor([&] { return flow->block() == CommissionsFlow::Block::Data; }));
    EXPECT_EQ(lastParams("commission_report")["p_from"], sstr(Period::month(QDate(2026, 12, 1)).utcStart()));
}

TEST_F(CommissionsTest, ARangeOfMoreThan366DaysIsRefusedCountingDates) {
    openFlow();
    const DateRangeSpec spec = flow->rangeSpec(today());
    EXPECT_EQ(spec.firstDate, QDate(2024, 1, 1));
    EXPECT_EQ(spec.lastDate, today());
    EXPECT_EQ(spec.helpText, u("Elige el período"));
    const QDate first(2025, 3, 1);
    // The limit is on the days between both dates. From 1 March 2025, 367 days lead to 3 March
    // 2026 and are refused; 366 lead to 2 March 2026 and are accepted. A returned text is the
    // refusal, and nullopt means that the range was taken.
    EXPECT_EQ(flow->chooseRange({first, first.addDays(367)}), u("Elige como máximo un año."));
    EXPECT_EQ(flow->pick(), CommissionPick::week) << "the previous period stays";
    // Across two changes of clock (spring and autumn) a year is still counted in days.
    EXPECT_EQ(flow->chooseRange({first, first.addDays(366)}), std::nullopt);
    EXPECT_EQ(flow->pick(), CommissionPick::range);
    EXPECT_EQ(flow->period(), Period::custom(first, first.addDays(366)));
}

TEST_F(CommissionsTest, APercentageFrom0To50IsSavedAndEveryPeriodReadAgain) {
    sale(sellerId, 1000);
    openFlow();
    const CommissionRow row = flow->rows().value(0);
    ASSERT_EQ(row.userId, sellerId);
    struct Case {
        const char* typed;
        std::optional<Json> sent;
    };
    // Both ends of the range are accepted, 50,01 is just past it, and a decimal comma is read as a
    // point, so 7,5 is sent as the number 7.5. A nullopt marks input that must be refused. The
    // order matters: 0 is the last accepted value, and the check after the loop expects the list
    // to show it.
    const Case cases[] = {{"50", Json(50)},        {"7,5", Json::parse("7.5")}, {"0", Json(0)},
                          {"50,01", std::nullopt}, {"-1", std::nullopt},        {"", std::nullopt},
                          {"diez", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Counted anew for each case, so that the checks measure what this case sent and not what
        // earlier ones did.
        const int before = calls("set_commission");
        const int reports = calls("commission_report");
        const SalaryWriteOutcome outcome = await(flow->setPercent(row, u(c.typed)));
        if (!c.sent) {
            EXPECT_EQ(outcome.kind, SalaryWriteOutcome::Kind::Invalid);
            EXPECT_EQ(outcome.message, u("Escribe un porcentaje entre 0 y 50."));
            // Invalid input is stopped before the network: no call is added.
            EXPECT_EQ(calls("set_commission"), before);
            continue;
        }
        ASSERT_EQ(outcome.kind, SalaryWriteOutcome::Kind::Saved) << qPrintable(outcome.message);
        EXPECT_EQ(
            lastParams("set_commission"),
            (Json{{"p_business", sstr(shop.businessId)}, {"p_user", sstr(sellerId)}, {"p_pct", *c.sent}}));
        // A save makes the flow read the report again without being asked, so the count must go
        // past the one taken before it.
        EXPECT_TRUE(waitFor([&] { return calls("commission_report") > reports; }));
    }
    // The new report arrives some time after its call is counted, hence a wait on the value
    // itself.
    ASSERT_TRUE(waitFor([&] { return flow->rows().value(0).commissionPct == Decimal(0); }));

    // 5 is within the range, so it passes the local check and the refusal comes from the server:
    // the outcome is Failed, not Invalid. The rows must be left as they were.
    refuse("set_commission", "MEMBER_NOT_FOUND");
    const SalaryWriteOutcome failed = await(flow->setPercent(row, u("5")));
    EXPECT_EQ(failed.kind, SalaryWriteOutcome::Kind::Failed);
    EXPECT_EQ(flow->rows().value(0).commissionPct, Decimal(0)) << "the list keeps the old percentage";
}

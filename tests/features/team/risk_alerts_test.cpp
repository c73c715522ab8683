/*
 * Follows the team's risk alerts from the provider through the count to the screen's cards. Tests
 * add alerts to the backend and then read them with alerts() or count(), or bring up the screen
 * with open(). The subscriptions in kept hold the providers alive between those reads, and they
 * are released after the screen and before the base fixture. Loading, failure and lack of
 * permission must each come out as a count of zero, though the screen shows them differently: a
 * loader, an error, or the calm empty state.
 */
#include "app/theme/app_colors.h"
#include "app/ui/empty_state.h"
#include "app/ui/screen_intro.h"
#include "app/ui/text_block.h"
#include "app/ui/verallo_loader.h"
#include "features/team/data/risk_alerts.h"
#include "features/team/ui/risk_alerts_screen.h"
#include "team_fixture.h"

#include <QLabel>

using namespace verallo;
using namespace verallo::test;
using namespace std::chrono_literals;

namespace {

class RiskAlertsTest : public TeamTest {
protected:
    std::unique_ptr<RiskAlertsScreen> screen;
    std::vector<ProviderSubscription> kept;

    void TearDown() override {
        screen.reset();
        kept.clear();
        TeamTest::TearDown();
    }

    // The alerts once they are read, kept alive meanwhile.
    AsyncValue<QList<RiskAlert>> alerts() {
        // The callback does nothing; the subscription matters because an unwatched provider may be
        // dropped, and the read below would then start over.
        kept.push_back(container->listen(riskAlertsProvider, [](const auto&) {}));
        // A fatal assertion is not possible in a function that returns a value, so after a
        // time-out the caller receives the value still loading.
        EXPECT_TRUE(waitFor([&] { return !container->read(riskAlertsProvider).isLoading(); }));
        return container->read(riskAlertsProvider);
    }
    // Subscribes to the count before the alerts are read, then flushes, so that the count is
    // worked out again from the finished list before it is returned.
    int count() {
        kept.push_back(container->listen(riskAlertsCountProvider, [](int) {}));
        alerts();
        container->flush();
        return container->read(riskAlertsCountProvider);
    }
    // Pass false to look at the screen while it is still loading; waiting for the loader to go
    // would then fail.
    void open(bool loaded = true) {
        screen = std::make_unique<RiskAlertsScreen>(*container);
        screen->resize(480, 900);
        screen->show();
        if (loaded)
            ASSERT_TRUE(waitFor([&] { return !screen->loader()->isVisible(); }));
        settleLayouts();
    }
    void alert(const char* kind, const char* severity, const char* title) {
        addRiskAlert(backend, shop.businessId, kind, severity, u("Luis Gómez"), u(title), u("Detalle"));
    }
};

} // namespace

TEST_F(RiskAlertsTest, TheAdministratorGetsTheAlertsInTheServersOrderAndTheirCount) {
    alert("discounts", "high", "Muchos descuentos");
    alert("cash", "warn", "Faltó dinero");
    const AsyncValue<QList<RiskAlert>> read = alerts();
    ASSERT_TRUE(read.hasValue());
    ASSERT_EQ(read.valueOrNull()->size(), 2);
    // The alert added first comes back first: the list is neither sorted by severity nor reversed.
    EXPECT_EQ((*read.valueOrNull())[0],
              (RiskAlert{u("discounts"), u("high"), u("Luis Gómez"), u("Muchos descuentos"), u("Detalle")}));
    EXPECT_EQ(lastParams("risk_alerts"), (Json{{"p_business", sstr(shop.businessId)}}));
    EXPECT_EQ(count(), 2);
}

TEST_F(RiskAlertsTest, ASellerGetsNoneWithoutAskingTheServer) {
    // With an alert in the backend, an empty list can only mean that the seller was not given it.
    alert("discounts", "high", "Muchos descuentos");
    signInAs(kSellerEmail);
    // A seller gets an empty value, not an error, so the screen ends in its calm state.
    EXPECT_TRUE(alerts().valueOrNull()->isEmpty());
    EXPECT_EQ(count(), 0);
    open();
    EXPECT_TRUE(screen->intro()->isVisible());
    EXPECT_TRUE(screen->explanation()->isVisible());
    EXPECT_TRUE(screen->emptyState()->isVisible());
    EXPECT_EQ(calls("risk_alerts"), 0);
}

TEST_F(RiskAlertsTest, AFailureOrATimeOutCountsNoneAndTheScreenCanBeRefreshed) {
    // Known before the screen asks: the alerts are then read once.
    membership();
    hang("risk_alerts");
    kept.push_back(container->listen(riskAlertsCountProvider, [](int) {}));
    open(false);
    // The call must be under way before the clock moves, so that the twenty seconds count against
    // it.
    ASSERT_TRUE(waitFor([&] { return calls("risk_alerts") == 1; }));
    // Loading still: nothing counted, the loader up.
    EXPECT_TRUE(screen->loader()->isVisible());
    EXPECT_EQ(container->read(riskAlertsCountProvider), 0);
    clock.advance(20s);
    ASSERT_TRUE(waitFor([&] { return screen->errorState()->isVisible(); }));
    // Only the hint at the end is compared; the sentence before it depends on the error.
    EXPECT_TRUE(screen->errorState()->message().endsWith(u("\nDesliza hacia abajo para reintentar.")));
    EXPECT_FALSE(screen->intro()->isVisible());
    EXPECT_EQ(container->read(riskAlertsCountProvider), 0);

    backend.clearFaults();
    alert("waste", "warn", "Mermas");
    // F5 is the keyboard's way to refresh, and it has to work from the error state too.
    QTest::keyClick(screen.get(), Qt::Key_F5);
    ASSERT_TRUE(waitFor([&] { return screen->cards().size() == 1; }));
    EXPECT_FALSE(screen->errorState()->isVisible());
    EXPECT_EQ(container->read(riskAlertsCountProvider), 1);
}

TEST_F(RiskAlertsTest, EachSeverityHasItsLabelAndColourAndAnythingElseIsInformative) {
    struct Row {
        const char* severity;
        const char* label;
        ThemeColor (*color)();
    };
    // Severities are matched exactly: "HIGH" in capitals is as unknown as an empty text and falls
    // back to the informative label.
    const Row rows[] = {
        {"high", "Conviene revisar ya", AppColors::danger}, {"warn", "Para revisar", AppColors::warning},
        {"low", "Informativo", AppColors::accent},          {"", "Informativo", AppColors::accent},
        {"HIGH", "Informativo", AppColors::accent},
    };
    for (const Row& row : rows) {
        RiskAlert given{u("discounts"), u(row.severity), u("Luis"), u("Descuentos"), u("Diez")};
        const RiskAlertsScreen::CardText shown = RiskAlertsScreen::cardText(given);
        EXPECT_EQ(shown.label, u(row.label)) << row.severity;
        EXPECT_EQ(shown.color, QColor(row.color())) << row.severity;
        EXPECT_EQ(shown.titleLine, u("Descuentos · Luis"));
    }
}

TEST_F(RiskAlertsTest, TheScreenShowsOneCardPerAlertAndKeepsThemWhileReloading) {
    alert("discounts", "high", "Muchos descuentos");
    alert("returns", "warn", "Muchas anulaciones");
    alert("mystery", "info", "Algo más");
    // An alert the server sent without some keys, and with a number where text was expected.
    backend.table(QStringLiteral("risk_alerts"))
        .push_back(Json{{"business_id", sstr(shop.businessId)}, {"severity", "warn"}, {"title", 7}});
    open();
    ASSERT_EQ(screen->cards().size(), 4);
    EXPECT_TRUE(screen->intro()->isVisible());
    EXPECT_TRUE(screen->explanation()->isVisible());
    EXPECT_FALSE(screen->emptyState()->isVisible());
    QStringList texts;
    // The fourth card is the incomplete alert. Its number 7 becomes text, the missing name leaves
    // the separator with nothing after it, and the missing detail gives an empty block.
    for (TextBlock* block : screen->cards()[3]->findChildren<TextBlock*>())
        texts << block->text();
    EXPECT_EQ(texts, (QStringList{u("Para revisar"), u("7 · "), QString()}));
    // The kinds it does not know get the general icon, the known ones their own.
    QSet<QString> icons;
    for (QWidget* card : screen->cards())
        icons << card->findChild<QLabel*>(QStringLiteral("kind"))->text();
    // Four cards, three icons: "discounts" and "returns" have one each, while "mystery" and the
    // alert without a kind share the general one.
    EXPECT_EQ(icons.size(), 3);

    // Holds the second read open, so the checks below see the screen in the middle of a reload.
    hang("risk_alerts");
    screen->reload();
    ASSERT_TRUE(waitFor([&] { return calls("risk_alerts") == 2; }));
    settleLayouts();
    // The old cards stay up and the loader stays away; it is for the first read, when there is
    // nothing to show yet.
    EXPECT_EQ(screen->cards().size(), 4);
    EXPECT_FALSE(screen->loader()->isVisible());
}

TEST_F(RiskAlertsTest, NoAlertsKeepTheIntroAndTheExplanationAboveTheCalmState) {
    open();
    // Unlike a failure, which hides the intro, an empty list keeps it on screen.
    EXPECT_TRUE(screen->intro()->isVisible());
    EXPECT_TRUE(screen->explanation()->isVisible());
    EXPECT_TRUE(screen->emptyState()->isVisible());
    EXPECT_EQ(
        screen->emptyState()->message(),
        u("Sin alertas: tu equipo se ve tranquilo.\nSi algo raro pasa en las ventas, te avisamos aquí."));
    EXPECT_TRUE(screen->cards().isEmpty());
}

/*
 * Checks which first steps a new shop still has to do, when their card shows, and what is
 * remembered on the device. Each test builds a flow over a real local database, loads its stored
 * choices and asks for a view, passing in the facts about products and sales that the flow does
 * not store itself. Choices are written in the background, so tests wait for the stored value
 * before loading a second flow to read it back.
 */
#include "dashboard_fixture.h"

#include "features/dashboard/data/first_steps.h"
#include "features/onboarding/data/tutorial_progress.h"

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

class FirstStepsTest : public DashboardTest {
protected:
    QStringList pushed;
    QStringList went;
    // The page pushed last stays open until this is completed.
    Promise<void> open;

    HomeNavigation navigation() {
        return {[this](QString location) -> QCoro::Task<> {
                    pushed << location;
                    // The push stays suspended until the test completes the promise, which stands
                    // for the user coming back from the page.
                    co_await open.future();
                },
                [this](QString location) { went << location; }};
    }

    // A flow that has finished its first read. Without arguments it uses the fixture's database
    // and the shop's own user.
    std::unique_ptr<FirstStepsFlow> loaded(std::shared_ptr<AppDatabase> database = {},
                                           std::optional<QString> user = {}) {
        auto flow = std::make_unique<FirstStepsFlow>(database ? database : db, user ? user : shop.userId,
                                                     navigation());
        await(flow->load());
        return flow;
    }

    std::optional<QString> stored(const char* key) { return await(db->getValue(QString::fromLatin1(key))); }
    void setWizard(const char* state) {
        await(db->setValue(tutorialStateKey(shop.userId, kWizardTutorial), QString::fromLatin1(state)));
    }
};

TEST_F(FirstStepsTest, ANewShopStartsAtTheFirstStep) {
    const auto flow = loaded();
    ASSERT_TRUE(flow->isLoaded());
    const FirstStepsView view = flow->view({});
    EXPECT_EQ(view.done, 0);
    EXPECT_EQ(view.next, 0);
    EXPECT_EQ(view.nextLabel, QStringLiteral("Siguiente: configura tu negocio"));
    EXPECT_TRUE(flow->isShown({}));
    EXPECT_EQ(view.counted[1].location, QStringLiteral("/productos/nuevo"));
    EXPECT_EQ(view.counted[2].open, FirstStep::Open::Switch);
}

TEST_F(FirstStepsTest, ASkippedAssistantOrAProductDoesTheFirstStep) {
    setWizard("skipped");
    FirstStepsView view = loaded()->view({});
    EXPECT_TRUE(view.counted[0].done);
    EXPECT_EQ(view.next, 1);
    EXPECT_EQ(view.nextLabel, QStringLiteral("Siguiente: agrega tu primer producto"));

    // The skipped state is emptied first, so the product alone has to complete the setup step as
    // well as its own: two done out of one fact.
    setWizard("");
    view = loaded()->view({.hasProducts = true});
    EXPECT_TRUE(view.counted[0].done);
    EXPECT_TRUE(view.counted[1].done);
    EXPECT_EQ(view.done, 2);
    EXPECT_EQ(view.nextLabel, QStringLiteral("Siguiente: haz tu primera venta"));
}

TEST_F(FirstStepsTest, TheCardStaysUntilTheOptionalStepsAreDoneToo) {
    const auto flow = loaded();
    const FirstStepsFacts done{true, true, false};
    EXPECT_TRUE(flow->isShown(done));
    EXPECT_EQ(flow->view(done).done, 3);
    // With the three counted steps done there is no next one, marked by -1, yet the card stays for
    // the optional steps.
    EXPECT_EQ(flow->view(done).next, -1);
    flow->setInviteDone(true);
    EXPECT_TRUE(flow->isShown(done));
    EXPECT_FALSE(flow->isShown({true, true, true}));
    flow->setInviteDone(false);
    EXPECT_TRUE(flow->isShown({true, true, true}));
    // Unticking stores a zero instead of removing the key, and a newly loaded flow must read that
    // as not done.
    ASSERT_TRUE(runUntil([&] { return stored("first_steps:invite") == QStringLiteral("0"); }));
    EXPECT_FALSE(loaded()->isInviteDone());
}

TEST_F(FirstStepsTest, HiddenOnceItStaysHiddenOnThisDeviceForEveryone) {
    auto flow = loaded();
    flow->hide();
    EXPECT_FALSE(flow->isShown({}));
    ASSERT_TRUE(runUntil([&] { return stored("first_steps:hidden") == QStringLiteral("1"); }));
    // The key carries no user id, so another user on the same device finds the card hidden too.
    EXPECT_TRUE(loaded({}, QStringLiteral("another-user"))->isHidden());
}

TEST_F(FirstStepsTest, AFailedReadLeavesTheCardAsItWas) {
    const auto broken = std::make_shared<AppDatabase>(folder.filePath(QStringLiteral("broken.sqlite")));
    // A closed database makes the reads fail. Loading must still finish and keep the defaults,
    // with the card shown.
    await(broken->close());
    const auto flow = loaded(broken);
    EXPECT_TRUE(flow->isLoaded());
    EXPECT_FALSE(flow->isHidden());
    EXPECT_TRUE(flow->isShown({}));
}

TEST_F(FirstStepsTest, ReturningFromTheSetupReadsTheChoicesAgain) {
    const auto flow = loaded();
    flow->open(flow->view({}).counted[0]);
    EXPECT_EQ(pushed, QStringList{QStringLiteral("/configuracion-inicial")});
    setWizard("1");
    // The setup is now stored as finished, but the flow still shows its earlier reading because
    // the pushed page has not returned. Completing the promise triggers the new read.
    EXPECT_FALSE(flow->view({}).counted[0].done);
    open.complete();
    ASSERT_TRUE(runUntil([&] { return flow->view({}).counted[0].done; }));

    flow->open(flow->view({}).counted[2]);
    // The sale step switches place instead of pushing, so it lands in the other list.
    EXPECT_EQ(went, QStringList{QStringLiteral("/venta")});
    flow->open(flow->view({}).rate);
    EXPECT_EQ(pushed.last(), QStringLiteral("/mas/tasa"));
}

} // namespace

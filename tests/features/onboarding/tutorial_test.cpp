/*
 * Checks how tutorial progress is stored and which slides are offered. The plain tests hand values
 * straight to tutorialStateOf, the key functions and slidesFor, while the fixture tests sign a
 * user in, drive a TutorialFlow and compare the stored value with the state the provider reports.
 * Signing in comes first because progress is kept under the user's id.
 */
#include "core/database/key_value_keys.h"
#include "features/accessibility/data/accessibility.h"
#include "features/onboarding/data/tutorial_progress.h"
#include "features/onboarding/ui/tutorial_flow.h"
#include "first_run_fixture.h"

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

QStringList titles(const QList<TutorialSlide>& slides) {
    QStringList out;
    for (const TutorialSlide& slide : slides)
        out << slide.title;
    return out;
}

class TutorialTest : public FirstRunTest {};

} // namespace

TEST(TutorialProgress, StateAndKeys) {
    // Matching is exact: "Skipped" with a capital reads as Done, like the other texts here, while
    // an absent value reads as Pending.
    const struct {
        std::optional<QString> stored;
        TutorialState state;
    } rows[] = {{std::nullopt, TutorialState::Pending},
                {QString(), TutorialState::Pending},
                {QStringLiteral("skipped"), TutorialState::Skipped},
                {QStringLiteral("Skipped"), TutorialState::Done},
                {QStringLiteral("1"), TutorialState::Done},
                {QStringLiteral("done"), TutorialState::Done}};
    for (const auto& row : rows)
        EXPECT_EQ(tutorialStateOf(row.stored), row.state)
            << row.stored.value_or(QStringLiteral("<none>")).toStdString();

    EXPECT_EQ(tutorialKey(QStringLiteral("u1")), QStringLiteral("tutorial_done:u1"));
    EXPECT_EQ(tutorialStateKey(QStringLiteral("u1"), kGeneralTutorial), QStringLiteral("tutorial_done:u1"));
    EXPECT_EQ(tutorialStateKey(QStringLiteral("u1"), kWizardTutorial), QStringLiteral("first_run_done:u1"));
    // Without a user the id part stays blank but the colon remains.
    EXPECT_EQ(tutorialStateKey(std::nullopt, kWizardTutorial), QStringLiteral("first_run_done:"));
    // A tutorial other than the two built-in ones has its name appended after the user id.
    EXPECT_EQ(tutorialStateKey(QStringLiteral("u1"), QStringLiteral("caja")),
              QStringLiteral("tutorial_done:u1:caja"));
}

TEST(TutorialSlides, AdministratorsSeeEveryOneAndOthersOnlyTheSlidesForEveryone) {
    EXPECT_EQ(titles(slidesFor(false, true)),
              (QStringList{"Vender", "Productos e inventario", "Fiado y cobros pendientes", "Mis números",
                           "Ayuda y búsqueda"}));
    EXPECT_EQ(titles(slidesFor(false, false)),
              (QStringList{"Vender", "Fiado y cobros pendientes", "Ayuda y búsqueda"}));
    EXPECT_EQ(slidesFor(true, true).size(), 3);
    EXPECT_EQ(titles(slidesFor(true, false)), (QStringList{"Más fácil de usar", "Sonido y vibración"}));
}

TEST_F(TutorialTest, LeavingEarlyRecordsSkippedAndFromTheLastPageDone) {
    signInAs(kSellerEmail);
    TutorialFlow flow(*container, false);
    EXPECT_EQ(flow.slides().size(), 3);
    // Reading Pending before finishing matters: the later read then shows that finish() refreshes
    // a state already read.
    EXPECT_EQ(await(container->readFuture(tutorialStateProvider(kGeneralTutorial)).task()),
              TutorialState::Pending);
    EXPECT_FALSE(await(flow.finish()).showFull);
    EXPECT_EQ(value(tutorialKey(sellerId)), QStringLiteral("skipped"));
    EXPECT_EQ(await(container->readFuture(tutorialStateProvider(kGeneralTutorial)).task()),
              TutorialState::Skipped);

    // The same flow goes on from page 0: two steps reach page 2, the last of three, and the third
    // changes nothing. Finishing there replaces "skipped" with "1".
    flow.next();
    flow.next();
    EXPECT_TRUE(flow.isLastPage());
    flow.next();
    EXPECT_EQ(flow.page(), 2) << "no page after the last";
    await(flow.finish());
    EXPECT_EQ(value(tutorialKey(sellerId)), QStringLiteral("1"));
    EXPECT_EQ(await(container->readFuture(tutorialStateProvider(kGeneralTutorial)).task()),
              TutorialState::Done);
}

TEST_F(TutorialTest, TheNewsRecordNothingAndMayLeadToTheWholeTutorial) {
    signInAs(kEmail);
    TutorialFlow news(*container, true);
    EXPECT_EQ(news.slides().size(), 3);
    news.setPage(2);
    EXPECT_TRUE(await(news.finish(true)).showFull);
    // Even on the last page the news leave the general tutorial's key unwritten, so that tutorial
    // still counts as pending.
    EXPECT_EQ(value(tutorialKey(shop.userId)), std::nullopt);
}

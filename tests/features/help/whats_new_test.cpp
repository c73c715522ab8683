/*
 * Checks how versions are compared, which release notes are pending for a user, and how the news
 * screen shows them. The first tests call the plain functions; the later ones open the screen at
 * "/novedades", which lists pending versions, or at "/mas/novedades", which lists the whole
 * history. Both meet in the value stored under whatsNewSeenKey(userId): the tests set it before
 * opening the screen, because it decides what is pending, and read it back to see what the screen
 * recorded.
 */
#include "features/tour/tour_fixture.h"

#include "app/ui/empty_state.h"
#include "app/ui/key_button.h"
#include "features/help/data/whats_new.h"
#include "features/help/ui/whats_new_screen.h"

using namespace verallo;
using namespace verallo::test;

namespace {

// `newer` is the expected answer to whether a is newer than b; equal versions expect false in both
// orders.
struct NewerCase {
    const char* a;
    const char* b;
    bool newer;
};

TEST(WhatsNewVersions, ComparePositionByPosition) {
    for (const NewerCase& pair :
         {NewerCase{"0.15.10", "0.15.9", true}, NewerCase{"0.15.9", "0.15.10", false},
          NewerCase{"1.0", "1.0.0", false}, NewerCase{"1.0.0", "1.0", false},
          NewerCase{"0.26.0+5", "0.26.0", false}, NewerCase{"0.26.1-beta", "0.26.0", true},
          NewerCase{"1.2.3.9", "1.2.3", false}, NewerCase{"x.1", "0.0.9", true},
          NewerCase{"", "0.0.1", false}})
        EXPECT_EQ(isNewerVersion(QString::fromLatin1(pair.a), QString::fromLatin1(pair.b)), pair.newer)
            << pair.a << " vs " << pair.b;
    EXPECT_EQ(versionParts(QStringLiteral("0.26.0 beta")), QList<int>({0, 26, 0}));
}

TEST(WhatsNewVersions, TenVersionsWithThirtyFourItems) {
    qsizetype items = 0;
    for (const auto& [version, list] : whatsNew())
        items += list.size();
    EXPECT_EQ(whatsNew().size(), 10);
    EXPECT_EQ(items, 34);
    // The current version is above the newest one with notes, 0.23.0, so recording it leaves
    // nothing pending.
    EXPECT_EQ(whatsNewCurrentVersion(), QStringLiteral("0.26.0"));
}

struct PendingCase {
    // Empty means no version was ever recorded, and then everything is pending.
    std::optional<const char*> seen;
    QStringList versions;
};

TEST(WhatsNewVersions, PendingAreTheVersionsAfterTheOneSeenNewestFirst) {
    const QStringList all{"0.23.0", "0.16.1", "0.16.0", "0.15.3", "0.15.2",
                          "0.15.1", "0.15.0", "0.12.0", "0.11.0", "0.10.0"};
    // "0.9.0" expects the full list because 10 is greater than 9 as a number; compared as text,
    // 0.10.0 would come before 0.9.0 and be missed. A record need not be a listed version: "1.0"
    // is simply above them all.
    for (const PendingCase& pending :
         {PendingCase{std::nullopt, all}, PendingCase{"0.15.2", {"0.23.0", "0.16.1", "0.16.0", "0.15.3"}},
          PendingCase{"0.9.0", all}, PendingCase{"0.26.0", {}}, PendingCase{"1.0", {}},
          PendingCase{"0.23.0", {}}}) {
        const std::optional<QString> seen =
            pending.seen ? std::optional<QString>(QString::fromLatin1(*pending.seen)) : std::nullopt;
        EXPECT_EQ(pendingVersions(seen), pending.versions) << (pending.seen ? *pending.seen : "none");
    }
    EXPECT_EQ(historyVersions(), all);
}

class WhatsNewScreenTest : public TourTest {
protected:
    WhatsNewScreen* openNews(const QString& at) {
        openLocation(*container, at);
        // Being the current screen is not enough: the versions are read only once the screen says
        // it has loaded.
        EXPECT_TRUE(waitFor([&] { return news() && news()->isLoaded(); }));
        settle();
        return news();
    }
    WhatsNewScreen* news() const { return qobject_cast<WhatsNewScreen*>(router().currentScreen()); }
    // Reads the database each time it is called, so a wait on it sees the write when it lands.
    std::optional<QString> seen() { return await(db().getValue(whatsNewSeenKey(userId))); }
};

TEST_F(WhatsNewScreenTest, PendingOnlyListsEverythingOnceThenSaysTheUserIsUpToDate) {
    openAt("admin", {1280, 900});
    WhatsNewScreen* screen = openNews(QStringLiteral("/novedades"));
    EXPECT_EQ(screen->versions().size(), 10);
    EXPECT_EQ(screen->shownLines().first(), QStringLiteral("Versión 0.23.0"));
    // The record is written while the ten versions stay on screen; the wait allows for a write
    // that ends after loading.
    EXPECT_TRUE(waitFor([&] { return seen() == QStringLiteral("0.26.0"); }));
    tap(screen->doneButton());
    ASSERT_TRUE(waitFor([&] { return router().currentLocation() == QStringLiteral("/inicio"); }));

    WhatsNewScreen* again = openNews(QStringLiteral("/novedades"));
    EXPECT_TRUE(again->versions().isEmpty());
    ASSERT_NE(again->emptyState(), nullptr);
    EXPECT_EQ(again->emptyState()->message(), QStringLiteral("Estás al día. No hay nada nuevo."));
}

TEST_F(WhatsNewScreenTest, PendingOnlyListsWhatCameAfterTheRecord) {
    openAt("admin", {1280, 900});
    // Must be stored before the screen opens, since the pending list is worked out from it on
    // loading.
    await(db().setValue(whatsNewSeenKey(userId), QStringLiteral("0.15.2")));
    WhatsNewScreen* screen = openNews(QStringLiteral("/novedades"));
    EXPECT_EQ(screen->versions(), QStringList({"0.23.0", "0.16.1", "0.16.0", "0.15.3"}));
}

TEST_F(WhatsNewScreenTest, TheHistoryListsEveryVersionRecordsNothingAndKeepsHeadingsWithoutCards) {
    openAt("seller", {1280, 900});
    // With this record "/novedades" would be empty, so the ten versions below show that the
    // history does not filter by it.
    await(db().setValue(whatsNewSeenKey(userId), QStringLiteral("0.26.0")));
    WhatsNewScreen* screen = openNews(QStringLiteral("/mas/novedades"));
    EXPECT_EQ(screen->versions().size(), 10);
    // Every 0.10.0 item is for administrators: its heading stands alone at the end.
    EXPECT_EQ(screen->shownLines().last(), QStringLiteral("Versión 0.10.0"));
    EXPECT_FALSE(screen->shownLines().contains(QStringLiteral("Proveedores")));
    EXPECT_EQ(seen(), QStringLiteral("0.26.0"));
}

TEST_F(WhatsNewScreenTest, TakeMeShowsHomeThenTheFeatureAbove) {
    openAt("admin", {1280, 900});
    WhatsNewScreen* screen = openNews(QStringLiteral("/mas/novedades"));
    const QList<QPushButton*> buttons = screen->takeMeButtons();
    // "WhatsApp de soporte": the support settings.
    ASSERT_GT(buttons.size(), 1);
    tap(buttons[1]);
    ASSERT_TRUE(
        waitFor([&] { return router().currentLocation() == QStringLiteral("/mas/ajustes/soporte"); }));
    router().pop();
    // Going back from the feature lands on home, not on the news: "take me" replaced the news with
    // home before opening the feature.
    EXPECT_TRUE(waitFor([&] { return router().currentLocation() == QStringLiteral("/inicio"); }));
}

} // namespace

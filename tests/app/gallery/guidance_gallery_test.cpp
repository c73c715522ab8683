/*
 * Takes pictures of the guided tour, the help screen with its topic sheets, the task picker and
 * the news screen, each in a light and a dark version. A test opens a location for a role at a
 * window size, waits until the wanted step or screen is really there, and hands over to shoot(),
 * which settles the window before the pictures are taken. The screens that hang off the hub go
 * through openOverHub(), so the hub lies underneath them. The theme belongs to the whole
 * application, so the fixture puts it back to light around each test.
 */
#include "gallery_support.h"

#include "app/theme/theme.h"
#include "app/ui/hub_search_field.h"
#include "app/ui/soft_dialog.h"
#include "features/help/data/whats_new.h"
#include "features/help/ui/help_screen.h"
#include "features/help/ui/help_topic_sheet.h"
#include "features/help/ui/what_to_do_screen.h"
#include "features/help/ui/whats_new_screen.h"
#include "features/tour/tour_fixture.h"

#include <QCursor>
#include <QDir>
#include <QLineEdit>

using namespace verallo;
using namespace verallo::test;

namespace {

class GuidanceGallery : public TourTest {
protected:
    void SetUp() override {
        TourTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(dir));
        applyTheme(buildTheme(Brightness::Light, false));
        // No control is hovered in the pictures.
        QCursor::setPos(-1000, -1000);
    }
    void TearDown() override {
        applyTheme(buildTheme(Brightness::Light, false));
        TourTest::TearDown();
    }

    // Gives a path without theme or extension: "help-topic-sheet" becomes the gallery folder plus
    // "/guidance-help-topic-sheet".
    QString base(const char* name) const {
        return dir + QStringLiteral("/guidance-") + QString::fromLatin1(name);
    }

    // Opens `at` above the hub, as the hub's rows do.
    template <typename Screen> Screen* openOverHub(const char* role, QSize size, const char* at) {
        openAt(role, size, QStringLiteral("/mas"));
        openLocation(*container, QString::fromLatin1(at));
        // A failed wait is only recorded here, because a fatal assertion cannot be used in a
        // function that returns a value. The cast below then gives null, so callers must check the
        // result before using it.
        EXPECT_TRUE(waitFor([&] { return qobject_cast<Screen*>(router().currentScreen()) != nullptr; }));
        settle();
        return qobject_cast<Screen*>(router().currentScreen());
    }

    void shoot(const char* name, QWidget* within = nullptr) {
        settle();
        shootLightAndDark(&router(), base(name), QString::fromLatin1(name), within);
    }

    const QString dir = QStringLiteral(VERALLO_GALLERY_DIR);
};

TEST_F(GuidanceGallery, TheTourOnThreeStepsOfAWideWindow) {
    openAt("admin", {1280, 800}, QStringLiteral("/productos"));
    QList<TourStep> steps;
    // The chosen steps keep the order of tourSteps(), not the order of this condition. The names
    // of the shots below rely on that order and on three steps matching.
    for (const TourStep& step : tourSteps())
        if (step.id == QLatin1String("nav.0") || step.id == QLatin1String("sale.scan") ||
            step.id == QLatin1String("help.whatsapp"))
            steps << step;
    start(steps);
    for (const char* shot : {"tour-home-wide", "tour-scan-wide", "tour-whatsapp-wide"}) {
        ASSERT_FALSE(nextShown().isEmpty()) << shot;
        shoot(shot, overlay()->card());
        pressNext();
        // The result is dropped on purpose: after the last press there is no further step to name,
        // and ended() gives the verdict.
        nextShown(shownStep());
    }
    EXPECT_TRUE(ended());
}

TEST_F(GuidanceGallery, TheTourOverTheBottomBarOfANarrowWindow) {
    openAt("seller", {420, 800}, QStringLiteral("/inicio"));
    QList<TourStep> steps;
    for (const TourStep& step : tourSteps())
        if (step.id == QLatin1String("nav.0") || step.id == QLatin1String("nav.1"))
            steps << step;
    start(steps);
    ASSERT_EQ(nextShown(), QStringLiteral("nav.0"));
    pressNext();
    // The argument is the step being left, so the wait does not settle for "nav.0" still being on
    // show and goes on to "nav.1".
    ASSERT_EQ(nextShown(QStringLiteral("nav.0")), QStringLiteral("nav.1"));
    shoot("tour-sale-narrow", overlay()->card());
}

struct HelpShot {
    const char* name;
    const char* role;
    QSize size;
    const char* query;
};

// A class of its own carries the parameter, so the plain TEST_F cases can go on using
// GuidanceGallery without one.
class HelpGallery : public GuidanceGallery, public ::testing::WithParamInterface<HelpShot> {};

TEST_P(HelpGallery, TheHelpScreen) {
    const HelpShot& shot = GetParam();
    auto* help = openOverHub<HelpScreen>(shot.role, shot.size, "/mas/ayuda");
    ASSERT_NE(help, nullptr);
    // An empty query leaves the field as it was, so the same body serves the untouched help page
    // and the searches.
    help->searchField()->lineEdit()->setText(QString::fromUtf8(shot.query));
    shoot(shot.name);
}

INSTANTIATE_TEST_SUITE_P(Shots, HelpGallery,
                         ::testing::Values(HelpShot{"help-wide-admin", "admin", {1100, 1000}, ""},
                                           HelpShot{"help-narrow-seller", "seller", {420, 900}, ""},
                                           HelpShot{"help-search-caja", "admin", {1100, 900}, "caja"},
                                           HelpShot{"help-nothing-found", "seller", {420, 900}, "zzz"}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // "help-wide-admin" is listed as "help_wide_admin".
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST_F(GuidanceGallery, AHelpTopicSheet) {
    auto* help = openOverHub<HelpScreen>("admin", {1100, 800}, "/mas/ayuda");
    ASSERT_NE(help, nullptr);
    SoftDialog* sheet = openHelpTopicSheet(help, *container, QStringLiteral("cerrar-turno"));
    ASSERT_NE(sheet, nullptr);
    shoot("help-topic-sheet", sheet->content());
}

TEST_F(GuidanceGallery, TheTaskPickerAndATasksSheet) {
    auto* tasks = openOverHub<WhatToDoScreen>("admin", {1100, 1000}, "/mas/que-hacer");
    ASSERT_NE(tasks, nullptr);
    // The picker is shot before the task opens, since the sheet would lie over it afterwards.
    shoot("what-to-do-wide-admin");
    SoftDialog* sheet = tasks->openTask(3);
    ASSERT_NE(sheet, nullptr);
    shoot("what-to-do-sheet", sheet->content());
}

TEST_F(GuidanceGallery, TheTaskPickerOfASellerInANarrowWindow) {
    ASSERT_NE(openOverHub<WhatToDoScreen>("seller", {420, 800}, "/mas/que-hacer"), nullptr);
    shoot("what-to-do-narrow-seller");
}

TEST_F(GuidanceGallery, WhatIsNew) {
    auto* news = openOverHub<WhatsNewScreen>("admin", {1100, 1000}, "/mas/novedades");
    ASSERT_NE(news, nullptr);
    // Being the current screen does not mean that the news has arrived, so the picture waits for
    // the loading as well.
    ASSERT_TRUE(waitFor([&] { return news->isLoaded(); }));
    shoot("whats-new-history-wide");
}

TEST_F(GuidanceGallery, WhatIsNewWhenNothingIs) {
    openAt("seller", {420, 800});
    // The seen version must be stored for this user before the screen opens, so that it is already
    // there when the screen loads. Waiting for the write keeps that order.
    await(db().setValue(whatsNewSeenKey(userId), QStringLiteral("0.26.0")));
    openLocation(*container, QStringLiteral("/novedades"));
    ASSERT_TRUE(waitFor([&] {
        // Looked up anew on each poll, because another screen may still be current; the null check
        // keeps the wait going until then.
        auto* news = qobject_cast<WhatsNewScreen*>(router().currentScreen());
        return news && news->isLoaded();
    }));
    shoot("whats-new-up-to-date-narrow");
}

} // namespace

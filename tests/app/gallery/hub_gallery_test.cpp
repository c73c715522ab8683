/*
 * Takes pictures of the hub, of one of its groups and of the hub inside the real shell, in light
 * and in dark. The member and the orders are set up first, then the screen is built in light, and
 * a search is typed if the case has one. The theme is switched while the screen is shown, so the
 * second picture proves that live widgets follow it. In the cases without the shell, readable
 * texts, named controls and uncut amounts are checked too.
 */
#include "gallery_support.h"

#include "support/contrast.h"
#include "support/readable_controls.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/hub_search_field.h"
#include "features/more/ui/hub_fixture.h"
#include "features/more/ui/more_group_screen.h"

#include <QCursor>
#include <QDir>
#include <QLineEdit>

#include <functional>

using namespace verallo;
using namespace verallo::test;

namespace {

// One picture: who is looking, in which mode and window size, and what is open. A case leaves out
// the trailing fields it does not need and then gets the plain hub without a search or orders.
struct HubShot {
    const char* name;
    const char* role;
    const char* mode;
    QSize size;
    // Empty: the hub itself.
    const char* group = "";
    const char* query = "";
    int orders = 0;
};

void PrintTo(const HubShot& shot, std::ostream* out) {
    *out << shot.name;
}

class HubGallery : public HubTest, public ::testing::WithParamInterface<HubShot> {
protected:
    void TearDown() override {
        // Destroyed before the base class takes away the container the screen was built on.
        screen.reset();
        applyTheme(buildTheme(Brightness::Light, false));
        HubTest::TearDown();
    }

    // The file name comes from the running case, so the theme is all that has to be passed:
    // "narrow-admin" in dark becomes "hub-narrow-admin-dark.png".
    void render(const QString& theme) {
        settle();
        const QImage image = renderAt(screen.get(), 2);
        const QString file =
            QStringLiteral("%1/hub-%2-%3.png").arg(dir, QString::fromLatin1(GetParam().name), theme);
        EXPECT_TRUE(image.save(file)) << file.toStdString();
        EXPECT_FALSE(isOneColour(image, 3));
        // Every text reads on what is behind it.
        EXPECT_GT(expectReadableTexts(screen.get(), image, theme), 0);
        expectNamedControls(screen.get(), theme);
    }

    // Held as a plain widget, because a case shows either the hub or a group and the two are
    // different classes.
    std::unique_ptr<QWidget> screen;
    const QString dir = QStringLiteral(VERALLO_GALLERY_DIR);
};

// Built light, shot, then switched to dark while shown and shot again.
TEST_P(HubGallery, LightThenDarkAtRunTime) {
    ASSERT_TRUE(QDir().mkpath(dir));
    const HubShot& shot = GetParam();
    applyTheme(buildTheme(Brightness::Light, false));
    // Role, mode and orders are in place before the screen is built, so it starts from them and
    // does not have to catch up.
    joinAs(shot.role, Json::object(), shot.mode);
    addOrders(shot.orders);
    if (*shot.group)
        screen = std::make_unique<MoreGroupScreen>(*container, QString::fromLatin1(shot.group));
    else
        screen = std::make_unique<MoreScreen>(*container);
    screen->setAutoFillBackground(true);
    // No control is hovered in the pictures.
    QCursor::setPos(-1000, -1000);
    screen->resize(shot.size);
    screen->show();
    settle();
    if (*shot.query) {
        // The cast is unchecked and holds only for the hub itself, so a case with a query must
        // leave its group empty, as the two search cases do.
        auto* hub = static_cast<MoreScreen*>(screen.get());
        hub->searchField()->lineEdit()->setText(QString::fromUtf8(shot.query));
    }
    render(QStringLiteral("light"));
    applyTheme(buildTheme(Brightness::Dark, false));
    render(QStringLiteral("dark"));
    const QString base = QStringLiteral("%1/hub-%2").arg(dir, QString::fromLatin1(shot.name));
    expectNoAmountCut(screen.get(), base, base);
}

// The names become parts of file names and must differ, or one case would overwrite the pictures
// of another.
INSTANTIATE_TEST_SUITE_P(
    Shots, HubGallery,
    ::testing::Values(HubShot{"narrow-admin", "admin", "full", {420, 860}},
                      HubShot{"wide-admin", "admin", "full", {1100, 860}},
                      HubShot{"narrow-seller", "seller", "basic", {420, 1100}},
                      HubShot{"wide-seller", "seller", "basic", {1100, 860}},
                      HubShot{"narrow-seller-search", "seller", "full", {420, 860}, "", "cobr"},
                      HubShot{"wide-admin-nothing-found", "admin", "full", {1100, 700}, "", "zzz"},
                      HubShot{"group-admin", "admin", "full", {420, 1000}, "negocio", "", 12},
                      HubShot{"group-wide-admin", "admin", "full", {1100, 1000}, "negocio", "", 3}),
    [](const auto& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

} // namespace

namespace {

// A fixture without a parameter, since the shell is shot in one size for one role.
class HubShellGallery : public HubTest {
protected:
    void TearDown() override {
        applyTheme(buildTheme(Brightness::Light, false));
        HubTest::TearDown();
    }
};

// The hub as the fifth tab of the real shell, light, then dark after a switch at run time.
TEST_F(HubShellGallery, FifthTabOfTheShell) {
    const QString dir = QStringLiteral(VERALLO_GALLERY_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));
    applyTheme(buildTheme(Brightness::Light, false));
    joinAs("admin");
    addOrders(2);
    QCursor::setPos(-1000, -1000);
    ASSERT_NE(openHub({1280, 800}), nullptr);
    for (const char* theme : {"light", "dark"}) {
        // Compared as strings, because comparing two plain character pointers would compare
        // addresses. The first pass keeps the light theme set before the shell opened.
        if (QLatin1String(theme) == QLatin1String("dark"))
            applyTheme(buildTheme(Brightness::Dark, false));
        settle();
        // The whole router is drawn, not just the hub, so the navigation around the tab is in the
        // picture.
        const QImage image = renderAt(&router(), 1);
        EXPECT_TRUE(image.save(QStringLiteral("%1/hub-shell-%2.png").arg(dir, QLatin1String(theme))));
        EXPECT_FALSE(isOneColour(image, 3));
    }
}

} // namespace

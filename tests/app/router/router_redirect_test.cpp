/*
 * Checks the two kinds of redirect, the top-level rule of the table and the redirect of a single
 * route, and the pages made ahead with prepare. The tests set `rule` before start(), because the
 * start location already goes through it, and many flip a captured flag later to act as a sign-in
 * or sign-out. `seenByRule`, `routeRedirects` and `builds` then show which redirects ran and how
 * often a screen was built.
 */
#include "app/router/router_fixture.h"

#include <QPointer>
#include <QSignalSpy>

using namespace verallo;
using verallo::test::RouterTest;

namespace {

TEST_F(RouterTest, StartLocationWithoutRouteIsMovedOnByTheRedirect) {
    rule = [](const Location& location) -> std::optional<QString> {
        if (location.path() != QStringLiteral("/cargando"))
            return QStringLiteral("/cargando");
        return std::nullopt;
    };
    start();
    // The rule is asked before a missing route counts as an error, and asked again for its own
    // target, which it lets pass.
    EXPECT_EQ(seenByRule, (QStringList{"/", "/cargando"}));
    EXPECT_EQ(shownName(), "loading");
    EXPECT_EQ(router->currentLocation(), "/cargando");
}

TEST_F(RouterTest, StartLocationWithoutRouteNorRedirectShowsTheErrorPage) {
    start();
    EXPECT_EQ(shownName(), "error");
    EXPECT_EQ(router->currentLocation(), "/");
}

// The rule walks "/paso/N" one step further until N reaches `last`.
struct ChainCase {
    // Also the number of redirects needed from "/paso/0": 4 and 5 stay within the limit, 6 goes
    // over it.
    int last;
    QString screen;
    // When the limit is passed this is the location first asked for, "/paso/0", not the step at
    // which the chain was stopped.
    QString location;
};

void PrintTo(const ChainCase& row, std::ostream* out) {
    *out << "redirects up to /paso/" << row.last;
}

class RedirectChain : public RouterTest, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(RedirectChain, AtMostFiveRedirectsFollowOneAnother) {
    const int last = GetParam().last;
    rule = [last](const Location& location) -> std::optional<QString> {
        // segments() can come back empty-handed; an empty list then fails the size check and the
        // location passes.
        const auto segments = location.segments().value_or(QStringList{});
        if (segments.size() == 2 && segments[0] == QStringLiteral("paso") && segments[1].toInt() < last)
            return QStringLiteral("/paso/%1").arg(segments[1].toInt() + 1);
        return std::nullopt;
    };
    start().go(QStringLiteral("/paso/0"));
    EXPECT_EQ(shownName(), GetParam().screen);
    EXPECT_EQ(router->currentLocation(), GetParam().location);
}

INSTANTIATE_TEST_SUITE_P(Rows, RedirectChain,
                         ::testing::Values(ChainCase{4, "step", "/paso/4"}, ChainCase{5, "step", "/paso/5"},
                                           ChainCase{6, "error", "/paso/0"}));

TEST_F(RouterTest, RedirectLoopShowsTheLoopErrorAtTheLimit) {
    start().go(QStringLiteral("/bucle-a"));
    EXPECT_EQ(shownName(), "error");
    EXPECT_EQ(shownText(),
              QStringLiteral("Demasiadas redirecciones: la página se redirige en bucle\n\n/bucle-a"));
    // Five redirects are allowed; the sixth is the one refused.
    EXPECT_EQ(routeRedirects, 6);
}

TEST_F(RouterTest, RedirectReturningTheSameLocationLetsItPass) {
    // The answer equals the question, so it must count as "no redirect"; treated as a redirect it
    // would run into the limit and show the loop error.
    rule = [](const Location& location) { return location.toString(); };
    start().go(QStringLiteral("/login"));
    EXPECT_EQ(shownName(), "login");
}

TEST_F(RouterTest, RouteRedirectTargetPassesTheTopLevelRedirectAgain) {
    bool signedIn = true;
    rule = [&signedIn](const Location& location) -> std::optional<QString> {
        if (!signedIn && location.path() != QStringLiteral("/login"))
            return QStringLiteral("/login");
        // The path has no query in it, so this matches once more for the rewritten location. The
        // rule then returns the very location it was given, which counts as letting it pass.
        if (signedIn && location.path() == QStringLiteral("/mas/configuracion"))
            return QStringLiteral("/mas/configuracion?desde=redireccion");
        return std::nullopt;
    };
    start().go(QStringLiteral("/configuracion"));
    EXPECT_EQ(shownName(), "settings");
    EXPECT_EQ(router->currentBranch(), 3);
    EXPECT_EQ(router->currentLocation(), "/mas/configuracion?desde=redireccion");
    // mid(1) skips the "/" seen during start(). The route's redirect leads from the first entry to
    // the second, the rule from the second to the third.
    EXPECT_EQ(seenByRule.mid(1),
              (QStringList{"/configuracion", "/mas/configuracion", "/mas/configuracion?desde=redireccion"}));
    EXPECT_EQ(routeRedirects, 1);

    // The route's own redirect only runs for locations the top-level redirect lets pass.
    signedIn = false;
    router->go(QStringLiteral("/configuracion"));
    EXPECT_EQ(shownName(), "login");
    // Still 1: the rule sent "/configuracion" to the login page before the route's redirect had a
    // turn.
    EXPECT_EQ(routeRedirects, 1);
}

TEST_F(RouterTest, RedirectingChildRouteOpensItsTarget) {
    start().go(QStringLiteral("/mas/gastos"));
    EXPECT_EQ(shownName(), "numbers");
    EXPECT_EQ(shownText(), "tab=ganancias");
    EXPECT_EQ(router->currentLocation(), "/mas/mis-numeros?tab=ganancias");
}

TEST_F(RouterTest, RefreshRunsTheRedirectAgainForTheCurrentLocation) {
    bool signedIn = true;
    rule = [&signedIn](const Location& location) -> std::optional<QString> {
        const bool atLogin = location.path() == QStringLiteral("/login");
        if (!signedIn && !atLogin)
            return QStringLiteral("/login");
        if (signedIn && atLogin)
            return QStringLiteral("/inicio");
        return std::nullopt;
    };
    start().go(QStringLiteral("/productos/7"));
    QPointer<QWidget> form = router->currentScreen();
    // The spies are created after the first navigation, so they count just what refresh causes.
    QSignalSpy locations(router.get(), &Router::locationChanged);
    QSignalSpy branches(router.get(), &Router::currentBranchChanged);

    // Nothing changed: the page stays as it is.
    router->refresh();
    EXPECT_EQ(router->currentScreen(), form);
    EXPECT_EQ(locations.count(), 0);

    signedIn = false;
    router->refresh();
    EXPECT_EQ(shownName(), "login");
    // -1 stands for no branch: the login page lies outside the shell.
    EXPECT_EQ(router->currentBranch(), -1);
    ASSERT_EQ(locations.count(), 1);
    EXPECT_EQ(locations.at(0).at(0).toString(), "/login");
    ASSERT_EQ(branches.count(), 1);
    EXPECT_EQ(branches.at(0).at(0).toInt(), -1);
    flushDeletes();
    // Leaving the shell closes its stacks, so the form is deleted and not kept for the next
    // sign-in.
    EXPECT_TRUE(form.isNull());

    signedIn = true;
    router->refresh();
    // The refreshed location is now "/login", which the rule sends to "/inicio"; the earlier
    // "/productos/7" is not remembered.
    EXPECT_EQ(shownName(), "dashboard");
    EXPECT_EQ(router->currentBranch(), 0);
}

TEST_F(RouterTest, RefreshLeavesAnErrorPageThatStillFails) {
    start().go(QStringLiteral("/bucle-a"));
    QPointer<QWidget> page = router->currentScreen();
    router->refresh();
    // The loop is met again and gives the same error, so the shown widget has to stay instead of
    // being replaced by an equal one.
    EXPECT_EQ(router->currentScreen(), page);
}

} // namespace

namespace {

// A page made ahead is the one the navigation shows, built once, hidden until then, whatever the redirect
// says while it waits; a second one replaces it; the shell opening drops it.
TEST_F(RouterTest, APageMadeAheadIsShownByTheNavigationThatLeadsThereAndBuiltOnce) {
    rule = [this](const Location& location) -> std::optional<QString> {
        // Signed out: everything leads to the sign-in page, as the app's guard does.
        if (signedOut && location.path() != QStringLiteral("/login"))
            return QStringLiteral("/login");
        return std::nullopt;
    };
    start();
    ASSERT_EQ(shownName(), "login");
    // The rule would still send this location to "/login"; the page is built all the same, since
    // the answer may differ once it is really opened.
    router->prepare(QStringLiteral("/paso/7"));
    EXPECT_EQ(builds.value("step"), 1);
    EXPECT_EQ(shownName(), "login") << "made ahead, not shown";
    QWidget* ahead = nullptr;
    // One "step" has been built so far, so the loop finds just that one.
    for (QWidget* each : router->findChildren<QWidget*>(QStringLiteral("step")))
        ahead = each;
    ASSERT_NE(ahead, nullptr);
    EXPECT_TRUE(ahead->isHidden());
    router->prepare(QStringLiteral("/paso/7"));
    EXPECT_EQ(builds.value("step"), 1) << "the same page is not made twice";

    signedOut = false;
    router->go(QStringLiteral("/paso/7"));
    EXPECT_EQ(router->currentScreen(), ahead);
    EXPECT_EQ(shownText(), QStringLiteral("n=7"));
    EXPECT_EQ(builds.value("step"), 1);

    // Another step than the one made ahead is built as usual; the one made ahead for it goes.
    router->prepare(QStringLiteral("/paso/8"));
    router->prepare(QStringLiteral("/paso/9"));
    // One build for 7, one for 8 and one for 9. Preparing 9 discarded the waiting 8, so going to 8
    // below needs a fourth build.
    EXPECT_EQ(builds.value("step"), 3);
    router->go(QStringLiteral("/paso/8"));
    EXPECT_EQ(shownText(), QStringLiteral("n=8"));
    EXPECT_EQ(builds.value("step"), 4);

    // Shell pages and unknown places are never made ahead; the shell opening drops what was.
    router->prepare(QStringLiteral("/inicio"));
    router->prepare(QStringLiteral("/no-existe"));
    EXPECT_EQ(builds.value("dashboard"), 0);
    QPointer<QWidget> nine;
    // isHidden asks for the widget's own state, which tells a waiting page from the shown step 8.
    for (QWidget* each : router->findChildren<QWidget*>(QStringLiteral("step")))
        if (each->isHidden())
            nine = each;
    ASSERT_TRUE(nine);
    router->go(QStringLiteral("/inicio"));
    flushDeletes();
    EXPECT_FALSE(nine) << "dropped once the shell opened";
    router->go(QStringLiteral("/paso/9"));
    // The fifth build proves that the dropped page was not reused.
    EXPECT_EQ(builds.value("step"), 5);
}

} // namespace

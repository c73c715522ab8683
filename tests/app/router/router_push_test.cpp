/*
 * Checks pages pushed on top of others and the task that push returns. A test pushes a location,
 * looks at the shown screen at once, closes the page in some way and then awaits the task for the
 * popped value, or for nothing when the page went away otherwise. Further tests cover where a
 * pushed page lands, and navigation started from an awaiter or from inside a builder.
 */
#include "app/router/router_fixture.h"

#include "support/event_loop.h"

#include <QPointer>

using namespace verallo;
using verallo::test::RouterTest;

namespace {

using PushResult = std::optional<QVariant>;

struct CloseCase {
    const char* name;
    // Gets the owning pointer by reference so that a case can destroy the router itself; nothing
    // after the call may use the router.
    std::function<void(RouterTest&, std::unique_ptr<Router>&)> close;
    PushResult expected;
};

class PushClosed : public RouterTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(PushClosed, ResumesWithThePoppedValueOrNothing) {
    start().go(QStringLiteral("/productos"));
    auto task = router->push(QStringLiteral("/mas/grupo/x"));
    // A QPointer turns null when the widget is deleted, which the end of the test relies on.
    QPointer<QWidget> pushed = router->currentScreen();
    ASSERT_EQ(shownName(), "group");
    GetParam().close(*this, router);
    EXPECT_EQ(test::await(std::move(task)), GetParam().expected);
    // Closed screens may still wait for deleteLater, so the pointer is checked after those calls
    // have run.
    flushDeletes();
    EXPECT_TRUE(pushed.isNull());
}

// The last argument names the tests after `name`, which therefore has to be unique and usable as a
// GoogleTest name, without spaces.
INSTANTIATE_TEST_SUITE_P(
    Rows, PushClosed,
    ::testing::Values(
        CloseCase{"PoppedWithValue", [](auto&, auto& router) { router->pop(QVariant(42)); }, QVariant(42)},
        CloseCase{"PoppedWithNothing", [](auto&, auto& router) { router->pop(); }, std::nullopt},
        CloseCase{"ReplacedByGo", [](auto&, auto& router) { router->go(QStringLiteral("/productos/1")); },
                  std::nullopt},
        CloseCase{"BranchReset", [](auto&, auto& router) { router->goBranch(2, true); }, std::nullopt},
        CloseCase{"LeftForATopLevelPage", [](auto&, auto& router) { router->go(QStringLiteral("/login")); },
                  std::nullopt},
        CloseCase{"ScreenDeleted", [](auto&, auto& router) { delete router->currentScreen(); }, std::nullopt},
        CloseCase{"RouterDestroyed", [](auto&, auto& router) { router.reset(); }, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RouterTest, PushedShellLocationOpensInTheShownBranch) {
    start().go(QStringLiteral("/venta"));
    QPointer<QWidget> sale = router->currentScreen();
    auto task = router->push(QStringLiteral("/productos/nuevo"));
    EXPECT_EQ(shownName(), "productNew");
    // "/productos/nuevo" belongs to branch 2, yet a push keeps the user in branch 1, where the
    // sale was open.
    EXPECT_EQ(router->currentBranch(), 1);
    EXPECT_EQ(router->currentLocation(), "/productos/nuevo");
    // Only the pushed screen is built, not its parents.
    EXPECT_EQ(builds["products"], 0);

    // Its branch stack carries it while another branch is shown.
    router->goBranch(0);
    router->goBranch(1);
    EXPECT_EQ(shownName(), "productNew");

    router->pop(QStringLiteral("p-9"));
    // The very widget from before the push is back, so the page below was kept and not rebuilt.
    EXPECT_EQ(router->currentScreen(), sale);
    EXPECT_EQ(test::await(std::move(task)), PushResult(QVariant(QStringLiteral("p-9"))));
}

TEST_F(RouterTest, PushedTopLevelLocationOpensAboveTheShell) {
    start().go(QStringLiteral("/inicio"));
    auto task = router->push(QStringLiteral("/tutorial?novedades=1"));
    EXPECT_EQ(shownName(), "tutorial");
    EXPECT_EQ(router->currentLocation(), "/tutorial?novedades=1");
    EXPECT_TRUE(router->canPop());
    router->pop(true);
    EXPECT_EQ(shownName(), "dashboard");
    EXPECT_EQ(router->currentBranch(), 0);
    EXPECT_EQ(test::await(std::move(task)), PushResult(QVariant(true)));
}

TEST_F(RouterTest, PushRunsTheRedirectsAndShowsErrorsAsPages) {
    start().go(QStringLiteral("/mas"));
    auto redirected = router->push(QStringLiteral("/mas/gastos"));
    EXPECT_EQ(router->currentLocation(), "/mas/mis-numeros?tab=ganancias");
    auto missing = router->push(QStringLiteral("/nada"));
    EXPECT_EQ(shownName(), "error");
    // Pages close in reverse order of pushing: this pop ends `missing` without a value, the next
    // one hands 5 to `redirected`.
    router->pop();
    router->pop(5);
    EXPECT_EQ(test::await(std::move(missing)), std::nullopt);
    EXPECT_EQ(test::await(std::move(redirected)), PushResult(QVariant(5)));
}

TEST_F(RouterTest, PopOnASinglePageDoesNothing) {
    start().go(QStringLiteral("/login"));
    EXPECT_FALSE(router->canPop());
    router->pop(1);
    EXPECT_EQ(shownName(), "login");
}

// An awaiter resumes once the router is consistent again, so it may navigate at once.
QCoro::Task<QString> pushThenGo(Router* router) {
    const auto value = co_await router->push(QStringLiteral("/mas/grupo/elegir"));
    if (!value)
        co_return QString();
    router->go(QStringLiteral("/productos/") + value->toString());
    co_return router->currentLocation();
}

TEST_F(RouterTest, AwaiterMayNavigateWhenItResumes) {
    start().go(QStringLiteral("/venta"));
    // QCoro tasks run eagerly up to their first suspension, so the page is already pushed when pop
    // is called below.
    auto task = pushThenGo(router.get());
    router->pop(QStringLiteral("7"));
    EXPECT_EQ(test::await(std::move(task)), "/productos/7");
    EXPECT_EQ(shownName(), "productForm");
    EXPECT_EQ(router->currentBranch(), 2);
}

TEST_F(RouterTest, NavigationAskedForByABuilderRunsAfterTheCurrentOne) {
    auto table = config();
    table.routes.push_back(Route::page("/rebote", [this](const RouteMatch&) {
        // Runs while "/rebote" is still being opened. The request has to wait until that
        // navigation is done; otherwise the widget returned here could end up above the login
        // page.
        router->go(QStringLiteral("/login"));
        return new QWidget;
    }));
    router = std::make_unique<Router>(std::move(table));
    router->go(QStringLiteral("/rebote"));
    EXPECT_EQ(shownName(), "login");
}

} // namespace

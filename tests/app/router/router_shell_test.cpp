/*
 * Checks the shell: a page holding one stack of screens per branch. go() makes a branch's stack
 * match the location, goBranch() switches between stacks or resets one, and back() closes the top
 * page after asking its leave guard. The tests compare widget pointers and build counts to tell a
 * kept screen from a rebuilt one, and run flushDeletes() before expecting a closed one to be gone.
 */
#include "app/router/router_fixture.h"

#include "core/async/shared_future.h"
#include "support/event_loop.h"

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QStackedWidget>

using namespace verallo;
using verallo::test::RouterTest;

namespace {

TEST_F(RouterTest, BranchStacksSurviveSwitchesAndResetOnReselect) {
    start().go(QStringLiteral("/productos/42"));
    QPointer<QWidget> form = router->currentScreen();
    router->goBranch(0);
    EXPECT_EQ(shownName(), "dashboard");
    EXPECT_EQ(router->currentBranch(), 0);
    EXPECT_FALSE(router->canPop());

    // Back on the products branch, the form that was left open is shown again, not rebuilt.
    router->goBranch(2);
    EXPECT_EQ(router->currentScreen(), form);
    EXPECT_EQ(router->currentLocation(), "/productos/42");
    EXPECT_TRUE(router->canPop());
    EXPECT_EQ(builds["productForm"], 1);

    // Reselecting the current branch returns it to its root screen, which is kept.
    router->goBranch(2, true);
    EXPECT_EQ(shownName(), "products");
    EXPECT_EQ(router->currentLocation(), "/productos");
    EXPECT_FALSE(router->canPop());
    EXPECT_EQ(builds["products"], 1);
    flushDeletes();
    EXPECT_TRUE(form.isNull());
}

TEST_F(RouterTest, BranchNeverShownOpensAtItsRoot) {
    start().go(QStringLiteral("/inicio"));
    QSignalSpy branches(router.get(), &Router::currentBranchChanged);
    router->goBranch(3);
    EXPECT_EQ(shownName(), "more");
    EXPECT_EQ(router->currentLocation(), "/mas");
    ASSERT_EQ(branches.count(), 1);
    EXPECT_EQ(branches.at(0).at(0).toInt(), 3);
    // The table has branches 0 to 3; an index out of range is ignored and the shown branch stays.
    router->goBranch(7);
    EXPECT_EQ(router->currentBranch(), 3);
}

TEST_F(RouterTest, OnlyTheCurrentBranchIsShownAndTheShellPageIsKept) {
    QWidget* shellPage = nullptr;
    QWidget* container = nullptr;
    int shellBuilds = 0;
    auto table = config();
    // Relies on the shell being the last entry of config(); std::get throws if another kind of
    // route stands there.
    std::get<ShellRoute>(table.routes.back()).builder = [&](Router& shellRouter, QWidget* branches) {
        ++shellBuilds;
        // The branch of "/venta" is already set when the builder runs, so a shell page can read it
        // while it is being made.
        EXPECT_EQ(shellRouter.currentBranch(), 1);
        shellPage = new QWidget;
        shellPage->setObjectName(QStringLiteral("shell"));
        // The builder must place the container it is given inside its page; the screens live in
        // there.
        branches->setParent(shellPage);
        container = branches;
        return shellPage;
    };
    router = std::make_unique<Router>(std::move(table));
    router->resize(400, 300);
    // isVisible() is true only if the parents are shown too, so the router itself has to be shown
    // for the checks below.
    router->show();
    router->go(QStringLiteral("/venta"));
    ASSERT_NE(shellPage, nullptr);
    EXPECT_TRUE(shellPage->isAncestorOf(router->currentScreen()));
    router->go(QStringLiteral("/productos/nuevo"));
    router->go(QStringLiteral("/mas"));
    EXPECT_EQ(shellBuilds, 1);

    auto* stacks = qobject_cast<QStackedWidget*>(container);
    ASSERT_NE(stacks, nullptr);
    // The index in the container is the branch number, here 3 for "/mas".
    EXPECT_EQ(stacks->currentIndex(), 3);
    int visibleScreens = 0;
    for (auto* label : shellPage->findChildren<QLabel*>())
        visibleScreens += label->isVisible() ? 1 : 0;
    // The screens kept in the other branches are still children of the shell page, so they have to
    // be hidden, not merely covered.
    EXPECT_EQ(visibleScreens, 1);
    EXPECT_TRUE(router->currentScreen()->isVisible());

    // Leaving the shell for a top-level page closes it with all its stacks.
    QPointer<QWidget> shell = shellPage;
    router->go(QStringLiteral("/login"));
    flushDeletes();
    EXPECT_TRUE(shell.isNull());
    router->go(QStringLiteral("/venta"));
    EXPECT_EQ(shellBuilds, 2);
}

TEST_F(RouterTest, GoMakesTheBranchStackTheMatchedChainReusingWhatStays) {
    start().go(QStringLiteral("/mas/catalogo"));
    QPointer<QWidget> catalog = router->currentScreen();
    router->go(QStringLiteral("/mas/catalogo/entrega"));
    router->pop();
    // The chain for "entrega" contains the catalog that was already open; it is reused below the
    // new screen and comes back on pop.
    EXPECT_EQ(router->currentScreen(), catalog);
    router->go(QStringLiteral("/mas/grupo/a"));
    QPointer<QWidget> groupA = router->currentScreen();
    // Same route, other path parameter: the screen for "a" is replaced, not stacked, so a single
    // pop leads back to "/mas".
    router->go(QStringLiteral("/mas/grupo/b"));
    EXPECT_EQ(shownText(), "id=b");
    router->pop();
    EXPECT_EQ(shownName(), "more");
    EXPECT_FALSE(router->canPop());
    flushDeletes();
    EXPECT_TRUE(catalog.isNull());
    EXPECT_TRUE(groupA.isNull());
    // The root belongs to the chain of every location visited here, so one build serves them all.
    EXPECT_EQ(builds["more"], 1);
}

TEST_F(RouterTest, KeyedRouteBuildsANewScreenForAnotherKey) {
    start().go(QStringLiteral("/mas"));
    router->go(QStringLiteral("/mas/mis-numeros?tab=mes"));
    QPointer<QWidget> month = router->currentScreen();
    router->go(QStringLiteral("/mas/mis-numeros?tab=hoy"));
    QPointer<QWidget> today = router->currentScreen();
    // The key follows `tab`, so "mes" and "hoy" need separate screens; a kept one would still show
    // the old tab.
    EXPECT_NE(today, month);
    EXPECT_EQ(shownText(), "tab=hoy");
    flushDeletes();
    EXPECT_TRUE(month.isNull());

    // The same key keeps the screen.
    router->go(QStringLiteral("/mas/mis-numeros?tab=hoy&orden=1"));
    EXPECT_EQ(router->currentScreen(), today);
    EXPECT_EQ(router->currentLocation(), "/mas/mis-numeros?tab=hoy&orden=1");
}

TEST_F(RouterTest, UnkeyedRouteKeepsItsScreenForAnotherQuery) {
    start().go(QStringLiteral("/tutorial?novedades=1"));
    QPointer<QWidget> tutorial = router->currentScreen();
    QSignalSpy locations(router.get(), &Router::locationChanged);
    router->go(QStringLiteral("/tutorial?novedades=0"));
    EXPECT_EQ(router->currentScreen(), tutorial);
    EXPECT_EQ(router->currentLocation(), "/tutorial?novedades=0");
    // The location changes even though the screen does not, so listeners are told once.
    EXPECT_EQ(locations.count(), 1);
    EXPECT_EQ(builds["tutorial"], 1);
}

TEST_F(RouterTest, GoBranchClosesPagesPushedAboveTheShell) {
    start().go(QStringLiteral("/venta"));
    auto pushed = router->push(QStringLiteral("/tutorial"));
    EXPECT_EQ(shownName(), "tutorial");
    router->goBranch(0);
    EXPECT_EQ(shownName(), "dashboard");
    // The tutorial was closed, not hidden above the shell; otherwise there would still be
    // something to pop.
    EXPECT_FALSE(router->canPop());
}

TEST_F(RouterTest, GoBranchRunsTheRedirect) {
    bool signedIn = true;
    rule = [&signedIn](const Location& location) -> std::optional<QString> {
        if (!signedIn && location.path() != QStringLiteral("/login"))
            return QStringLiteral("/login");
        return std::nullopt;
    };
    start().go(QStringLiteral("/venta"));
    router->goBranch(2);
    signedIn = false;
    router->goBranch(1);
    // Branch 1 has an open stack from before, but switching to it still passes the rule, which now
    // sends "/venta" to the login page.
    EXPECT_EQ(shownName(), "login");
}

TEST_F(RouterTest, BackAsksTheShownPagesGuardAndTheProgramsOwnNavigationDoesNot) {
    start().go(QStringLiteral("/productos"));
    // The shared future lets the test ask isReady() later without awaiting the push.
    auto opened = SharedFuture<std::optional<QVariant>>::start(router->push(QStringLiteral("/productos/42")));
    QPointer<QWidget> form = router->currentScreen();
    int asked = 0;
    bool answer = false;
    // `asked` and `answer` are captured by reference, so the test changes the reply later without
    // setting a new guard.
    router->setLeaveGuard(form, LeaveGuard{[] { return true; },
                                           [&]() -> QCoro::Task<bool> {
                                               ++asked;
                                               co_return answer;
                                           }});
    // A refusal makes back() return false and leaves the form where it is.
    EXPECT_FALSE(test::await(router->back()));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(router->currentScreen(), form);

    answer = true;
    EXPECT_TRUE(test::await(router->back()));
    EXPECT_EQ(shownName(), "products");
    EXPECT_TRUE(opened.isReady());
    // At the branch root there is no page to close, so back() reports false here as well, without
    // a guard having refused.
    EXPECT_FALSE(test::await(router->back())) << "nothing under the branch root";

    SharedFuture<std::optional<QVariant>>::start(router->push(QStringLiteral("/productos/43")));
    router->setLeaveGuard(router->currentScreen(), LeaveGuard{[] { return true; },
                                                              [&]() -> QCoro::Task<bool> {
                                                                  ++asked;
                                                                  co_return false;
                                                              }});
    // This guard would refuse, so the page closing and `asked` staying at 2 show that pop() does
    // not consult it.
    router->pop();
    EXPECT_EQ(shownName(), "products") << "pop is the program's own";
    EXPECT_EQ(asked, 2);
}

} // namespace

#pragma once

#include "app/router/location.h"
#include "app/router/route.h"
#include "app/router/router_error_page.h"

#include <QCoroTask>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QStackedWidget;

namespace verallo {

template <typename T> class Promise;

// How a page asks before the user's navigation closes it (a form with unsaved changes).
struct LeaveGuard {
    // Whether leaving now needs asking at all.
    std::function<bool()> needsAsking;
    // Asks; resumes with true to let the page go.
    std::function<QCoro::Task<bool>()> ask;
};

struct RouterConfig {
    // The table, tried in order; the first route whose pattern takes the whole path wins.
    std::vector<RouteEntry> routes;
    // Runs before every navigation and after every refresh: a location to open instead, or nothing (or the
    // same location) to let it pass.
    std::function<std::optional<QString>(const Location&)> redirect;
    QString initialLocation = QStringLiteral("/");
    // Redirects that may follow one another for one navigation; one more shows the redirect-loop error page.
    int redirectLimit = 5;
    // Builds the page for an unmatched location or a redirect loop; the default page when empty.
    ErrorPageBuilder errorPageBuilder;
};

// The application's navigator: a stack of pages over a QStackedWidget, with shell pages whose branches keep
// stacks of their own. Navigations run synchronously; one asked for while another runs (from a builder or a
// redirect) runs right after it. Pages taken off a stack are deleted later (deleteLater), and whoever awaits
// their push then resumes with nothing.
class Router : public QWidget {
    Q_OBJECT

public:
    // Opens `config.initialLocation` at once.
    explicit Router(RouterConfig config, QWidget* parent = nullptr);
    ~Router() override;

    // Replaces the current location. A location of a shell branch switches to that branch and makes its
    // stack the branch root plus the matched child chain; pages that stay keep their widgets.
    void go(const QString& location);
    // Opens `location` (after the redirects) above the shown page, and completes with the value that page
    // pops with, or with nothing when it closes otherwise. A location of the shown shell opens in the shown
    // branch, whichever branch it belongs to, so that closing it returns to where the user was; any other
    // opens above everything. The awaiter resumes inside the call that closed the page, once the router is
    // consistent.
    QCoro::Task<std::optional<QVariant>> push(QString location);
    // Closes the top page of the shown stack, handing `value` to whoever awaits its push. Does nothing when
    // that stack holds a single page.
    void pop(std::optional<QVariant> value = std::nullopt);
    bool canPop() const;
    // Runs the redirect again for the current location (after a change of sign-in or membership state) and
    // goes where it sends.
    void refresh();
    // Builds the page of the top-level `location` ahead, hidden, so that the navigation that later leads
    // there only shows it: for the one page a screen is known to lead to, made while the user is still on
    // that screen. The redirect is not asked (the page is not shown yet). One page is kept ready at a time: a
    // second call replaces it; it goes once the shell opens. A location of the shell, or one that matches no
    // route, prepares nothing.
    void prepare(const QString& location);

    // The location of the shown page, with its query.
    QString currentLocation() const;
    // The shown page's widget; null only while nothing is shown.
    QWidget* currentScreen() const;

    // Shows branch `index` of the shell with its stack as it was left; a branch never shown yet, or any
    // branch when `resetToRoot`, opens at its root location. Pages pushed above the shell close.
    void goBranch(int index, bool resetToRoot = false);
    // The shell's current branch; -1 while no shell page is open.
    int currentBranch() const;

    // Guards `page` for as long as it lives: the user's own ways of leaving it (back(), and a branch switch
    // asked for through confirmBranchSwitch) ask it first. Navigations the program makes (go, pop, a
    // redirect) do not.
    void setLeaveGuard(QWidget* page, LeaveGuard guard);
    // The user's way back from the shown page: asks its guard, then closes it. True when it closed.
    QCoro::Task<bool> back();
    // Whether goBranch(index, resetToRoot) would close a page whose guard needs asking.
    bool branchSwitchNeedsAsking(int index, bool resetToRoot) const;
    // Asks the guards of the pages goBranch(index, resetToRoot) would close, the shown one first; true when
    // every one lets its page go.
    QCoro::Task<bool> confirmBranchSwitch(int index, bool resetToRoot);

    // The router that shows `widget` (the nearest one among its parents); null when none does.
    static Router* showing(const QWidget* widget);

signals:
    void locationChanged(const QString& location);
    void currentBranchChanged(int index);

private:
    struct Page;
    struct Navigator;
    struct ShellState;
    struct Resolved;
    using ResultPromise = Promise<std::optional<QVariant>>;
    struct Closed;

    void run(std::function<void()> operation);
    // Notes where the keys are when they are inside the shown page; true then.
    bool rememberFocus();
    // True when no shown widget of the window has the keys (the page that had them went, as a page with
    // nothing to focus on, such as a loading page, came between).
    bool keysAreNowhere() const;
    // After a navigation that moved away from the page that had the keys, or with the keys nowhere: gives
    // them to the page now shown.
    void handFocusOn(const QWidget* shownBefore);
    void settle();

    Resolved resolve(const QString& text);
    Resolved match(const Location& location) const;
    RouteMatch matchFor(const Resolved& resolved, size_t depth) const;

    void applyGo(const Resolved& resolved);
    void applyPush(const QString& location, const ResultPromise& promise);
    void applyPop(std::optional<QVariant> value);
    void applyRefresh();
    void applyGoBranch(int index, bool resetToRoot);

    // The page of chain element `depth`, without its widget.
    Page describePage(const Resolved& resolved, size_t depth) const;
    Page buildPage(const Resolved& resolved, size_t depth);
    Page buildErrorPage(const Resolved& resolved);
    void buildShellPage(size_t entry);
    void addPage(Navigator& navigator, Page page);
    void closeTop(Navigator& navigator, std::optional<QVariant> value = std::nullopt);
    void collectResults(Page& page, std::optional<QVariant> value);
    void showTop(Navigator& navigator);
    void setBranch(ShellState& shell, int index);
    void watch(QWidget* widget);
    void forget(QObject* widget);

    // The pages goBranch(index, resetToRoot) would close, the shown one first.
    std::vector<QWidget*> pagesClosedByBranchSwitch(int index, bool resetToRoot) const;
    const LeaveGuard* guardOf(const QWidget* page) const;

    ShellState* openShell() const;
    Navigator& shownNavigator();
    const Navigator& shownNavigator() const;
    const Page* shownPage() const;

    RouterConfig m_config;
    QStackedWidget* m_rootStack = nullptr;
    std::unique_ptr<Navigator> m_root;
    std::vector<Closed> m_closed;
    std::deque<std::function<void()>> m_deferred;
    bool m_busy = false;
    bool m_closing = false;
    std::map<const QObject*, LeaveGuard> m_guards;
    QString m_reportedLocation;
    int m_reportedBranch = -1;
    struct Prepared {
        const Route* route = nullptr;
        QString identity;
        QPointer<QWidget> widget;
    };
    Prepared m_prepared;
    void dropPrepared();
};

} // namespace verallo

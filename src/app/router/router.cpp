/*
 * Keeps stacks of pages in step with locations: a request is resolved through redirects against
 * the route table, then pages are reused, built or closed until the stack fits the result. The
 * root stack holds top-level pages or, at its bottom, one shell page with a stack per branch; what
 * shows is the top of the root stack, or of the current branch when the shell is uncovered.
 * Navigation goes through run, which queues requests made during another one, and settle then
 * emits signals and completes awaited results.
 */
#include "app/router/router.h"

#include "app/ui/focus_stops.h"
#include "core/async/shared_future.h"

#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace verallo {

struct Router::Page {
    QPointer<QWidget> widget;
    // The widget's address, kept to recognise it in its destroyed signal, when the pointer is already void.
    QObject* object = nullptr;
    // The Route or ShellRoute that built the page; null for error pages, which are never reused.
    const void* route = nullptr;
    // What a new match must equal for the page to be reused: its matched path, with the key value
    // added when the route has a key.
    QString identity;
    QString location;
    bool error = false;
    // Set for pushed pages: whoever awaits the push.
    std::optional<ResultPromise> result;
    // Set for the shell page.
    std::unique_ptr<ShellState> shell;
    // Where the keys were when another page took this one's place, to put them back when it shows again.
    QPointer<QWidget> focus;
};

struct Router::Navigator {
    QPointer<QStackedWidget> stack;
    std::vector<Page> pages;
};

struct Router::ShellState {
    size_t entry = 0;
    const ShellRoute* route = nullptr;
    QPointer<QStackedWidget> container;
    std::vector<Navigator> branches;
    int current = 0;
};

// The outcome of resolving a location; with `error` set, the chain is not to be built. `chain`
// points into the route table held by the configuration, as pages do, so that table must not
// change while the router lives.
struct Router::Resolved {
    Location location;
    std::optional<RouteError> error;
    size_t entry = 0;
    // The shell branch of the match; -1 for a top-level route.
    int branch = -1;
    // The matched routes from the top one down to the leaf, with the path each one matched.
    std::vector<const Route*> chain;
    QStringList chainPaths;
    QHash<QString, QString> pathParameters;
    QHash<QString, QString> queryParameters;
};

struct Router::Closed {
    ResultPromise promise;
    std::optional<QVariant> value;
};

namespace {

// A push waiting for its navigation to run. Dropped before it ran (the router closing meanwhile), it settles
// with nothing, so that its awaiter is not left hanging.
struct PendingPush {
    Promise<std::optional<QVariant>> promise;
    bool placed = false;
    ~PendingPush() {
        if (!placed)
            promise.complete(std::nullopt);
    }
};

struct ChainMatch {
    std::vector<const Route*> chain;
    QStringList paths;
    QHash<QString, QString> parameters;
};

// Matches `route` and then its children against the segments from `position` on; the whole path must be
// taken. On success `out` holds the chain from `route` down.
bool matchRoute(const Route& route, const QStringList& segments, const QStringList& raw, qsizetype position,
                const QString& prefix, ChainMatch& out) {
    // Collected locally and written to `out` only on success, so a route that fails halfway leaves
    // nothing behind for the next candidate.
    QHash<QString, QString> parameters;
    QString path = prefix;
    qsizetype at = position;
    for (const auto& part : route.path.split(u'/', Qt::SkipEmptyParts)) {
        if (at >= segments.size())
            return false;
        if (part.startsWith(u':')) {
            const QString name = part.mid(1);
            const auto format = route.formats.constFind(name);
            if (format != route.formats.constEnd() && !format->match(segments[at]).hasMatch())
                return false;
            parameters.insert(name, segments[at]);
        } else if (part != segments[at])
            return false;
        // Comparison and parameters use `segments`, while the path is put together from `raw`, so
        // that it can be parsed again as a page's location.
        path += u'/' + raw[at];
        ++at;
    }
    // Children are tried in table order, so "nuevo" must stand before an ":id" without a format,
    // or "/productos/nuevo" would open the latter with id "nuevo".
    bool matched = at == segments.size();
    for (size_t i = 0; !matched && i < route.routes.size(); ++i)
        matched = matchRoute(route.routes[i], segments, raw, at, path, out);
    if (!matched)
        return false;
    out.chain.insert(out.chain.begin(), &route);
    out.paths.prepend(path.isEmpty() ? QStringLiteral("/") : path);
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
        // A deeper route has already stored its parameters, so on a repeated name the deepest
        // value stays.
        if (!out.parameters.contains(it.key()))
            out.parameters.insert(it.key(), it.value());
    }
    return true;
}

} // namespace

namespace {

// The line break keeps path and key apart: "/productos" with key "7" gives "/productos", a line
// break and "7". Without a key a changed query does not alter the identity, and the screen is
// kept.
QString identityOf(const Route& route, const RouteMatch& match) {
    return route.key ? match.routePath + u'\n' + route.key(match) : match.routePath;
}

} // namespace

Router::Router(RouterConfig config, QWidget* parent)
    : QWidget(parent), m_config(std::move(config)), m_root(std::make_unique<Navigator>()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_rootStack = new QStackedWidget(this);
    layout->addWidget(m_rootStack);
    m_root->stack = m_rootStack;
    go(m_config.initialLocation);
}

Router::~Router() {
    m_closing = true;
    // Dropped here, while the members they may touch still exist.
    auto deferred = std::exchange(m_deferred, {});
    deferred.clear();
    while (!m_root->pages.empty()) {
        Page page = std::move(m_root->pages.back());
        m_root->pages.pop_back();
        // Also cuts the destroyed connections, so the page widgets that Qt deletes after this body
        // do not call back into a router whose members are gone.
        collectResults(page, std::nullopt);
    }
    // Completed last, because an awaiter resumes inside complete; with m_closing set, a navigation
    // it asks for is ignored.
    auto closed = std::exchange(m_closed, {});
    for (auto& entry : closed)
        entry.promise.complete(std::nullopt);
}

void Router::go(const QString& location) {
    run([this, location] { applyGo(resolve(location)); });
}

QCoro::Task<std::optional<QVariant>> Router::push(QString location) {
    if (m_closing)
        co_return std::nullopt;
    auto push = std::make_shared<PendingPush>();
    const auto result = push->promise.future();
    run([this, location, push] {
        applyPush(location, push->promise);
        push->placed = true;
    });
    // Only the result is touched from here on: the router may be gone when this resumes.
    co_return co_await result;
}

void Router::pop(std::optional<QVariant> value) {
    run([this, value = std::move(value)] { applyPop(value); });
}

bool Router::canPop() const {
    // The bottom page is never popped. With the shell uncovered this counts the current branch
    // only, so its root screen answers false even if other branches are deep.
    return shownNavigator().pages.size() > 1;
}

void Router::prepare(const QString& location) {
    if (m_closing)
        return;
    // Redirects are not consulted here: the page made is used only if a later navigation resolves
    // to the same route and identity, and until then it stays hidden.
    const Resolved resolved = match(Location::parse(location));
    if (resolved.error || resolved.branch >= 0 || resolved.chain.size() != 1)
        return;
    const Route& route = *resolved.chain.front();
    const RouteMatch routeMatch = matchFor(resolved, 0);
    const QString identity = identityOf(route, routeMatch);
    if (m_prepared.widget && m_prepared.route == &route && m_prepared.identity == identity)
        return;
    dropPrepared();
    QWidget* widget = route.builder ? route.builder(routeMatch) : nullptr;
    if (!widget)
        return;
    // Placed where it will show, hidden: it takes the window's style, fonts and size now rather than when it
    // is shown.
    widget->setParent(m_rootStack);
    widget->hide();
    widget->setGeometry(m_rootStack->rect());
    widget->ensurePolished();
    if (QLayout* layout = widget->layout())
        layout->activate();
    m_prepared = Prepared{&route, identity, widget};
}

void Router::dropPrepared() {
    if (QWidget* widget = m_prepared.widget)
        widget->deleteLater();
    m_prepared = Prepared{};
}

void Router::refresh() {
    run([this] { applyRefresh(); });
}

QString Router::currentLocation() const {
    const Page* page = shownPage();
    return page ? page->location : QString();
}

QWidget* Router::currentScreen() const {
    const Page* page = shownPage();
    return page ? page->widget.data() : nullptr;
}

void Router::goBranch(int index, bool resetToRoot) {
    run([this, index, resetToRoot] { applyGoBranch(index, resetToRoot); });
}

int Router::currentBranch() const {
    const ShellState* shell = openShell();
    return shell ? shell->current : -1;
}

// Runs one operation at a time. Builders, redirects and destroyed signals can call back in the
// middle of a change; such calls wait in m_deferred and run in order once the current operation
// has returned, so they do not meet a half-changed stack.
void Router::run(std::function<void()> operation) {
    if (m_closing)
        return;
    if (m_busy) {
        m_deferred.push_back(std::move(operation));
        return;
    }
    m_busy = true;
    const QPointer<QWidget> shownBefore = currentScreen();
    const Navigator* navigatorBefore = &shownNavigator();
    const bool shellWasOpen = openShell() != nullptr;
    const bool keysWereInShown = rememberFocus();
    const bool keysWereNowhere = !keysWereInShown && keysAreNowhere();
    try {
        operation();
        while (!m_deferred.empty() && !m_closing) {
            auto next = std::move(m_deferred.front());
            m_deferred.pop_front();
            next();
        }
    } catch (...) {
        // Requests still waiting are dropped with the failed one, but pages already closed get
        // their results, and the signals report where the stacks ended up.
        m_busy = false;
        auto dropped = std::exchange(m_deferred, {});
        dropped.clear();
        settle();
        throw;
    }
    // Cleared before focus moves and awaiters resume, so that a navigation they start runs at once
    // instead of being queued with nobody left to take it.
    m_busy = false;
    // Not when the shell appears (it keeps the keys itself, for the letters) nor on a switch to another of
    // its destinations (Ctrl+2, "V"): the next letter must still move, rather than type into the new page's
    // search field.
    const Navigator* navigatorAfter = &shownNavigator();
    const bool branchSwitch = navigatorAfter != navigatorBefore && navigatorAfter != m_root.get() &&
                              navigatorBefore != m_root.get();
    const bool shellAppeared = !shellWasOpen && openShell();
    if ((keysWereInShown || keysWereNowhere) && !branchSwitch && !shellAppeared)
        handFocusOn(shownBefore);
    settle();
}

bool Router::rememberFocus() {
    Navigator& navigator = shownNavigator();
    if (navigator.pages.empty() || !navigator.pages.back().widget)
        return false;
    Page& page = navigator.pages.back();
    QWidget* focused = page.widget->window()->focusWidget();
    if (!holdsWidget(page.widget, focused))
        return false;
    page.focus = focused;
    return true;
}

bool Router::keysAreNowhere() const {
    const QWidget* focused = window()->focusWidget();
    return !focused || !focused->isVisible();
}

void Router::handFocusOn(const QWidget* shownBefore) {
    // The page that went had the keys; Qt would give them to the next widget in creation order, wherever it
    // stands (often the side bar). The page now shown takes them, unless it took them itself while showing.
    Navigator& navigator = shownNavigator();
    if (navigator.pages.empty())
        return;
    Page& page = navigator.pages.back();
    QWidget* shown = page.widget;
    if (!shown || shown == shownBefore || !shown->isVisible() ||
        holdsWidget(shown, shown->window()->focusWidget()))
        return;
    // Coming back by pop restores the field the user left; it may have been removed, hidden or
    // disabled since, and then focusFirstIn chooses.
    if (page.focus && holdsWidget(shown, page.focus) && page.focus->isVisible() && page.focus->isEnabled())
        page.focus->setFocus(Qt::OtherFocusReason);
    else
        focusFirstIn(shown);
}

void Router::settle() {
    // Taken out first: a slot below may navigate and settle again, and each result must be
    // completed only once.
    auto closed = std::exchange(m_closed, {});
    QPointer<Router> self(this);
    if (const int branch = currentBranch(); branch != m_reportedBranch) {
        // Stored before emitting, so a nested settle does not report the same branch again.
        m_reportedBranch = branch;
        emit currentBranchChanged(branch);
    }
    if (self) {
        if (const QString location = currentLocation(); location != m_reportedLocation) {
            m_reportedLocation = location;
            emit locationChanged(location);
        }
    }
    // Last, once the router is consistent: an awaiter resumes right here and may navigate again.
    for (auto& entry : closed)
        entry.promise.complete(entry.value);
}

// Follows redirects until one location stands. Each round asks the top-level redirect first and
// the matched routes, parents before children, only if it had nothing to say; a target equal to
// the current location counts as staying.
Router::Resolved Router::resolve(const QString& text) {
    Location location = Location::parse(text);
    const QString requested = location.toString();
    int redirects = 0;
    for (;;) {
        std::optional<QString> target;
        if (m_config.redirect)
            target = m_config.redirect(location);
        if (target && Location::parse(*target) == location)
            target.reset();
        if (!target) {
            Resolved resolved = match(location);
            if (resolved.error)
                return resolved;
            // Route-level redirects only see locations the top-level redirect let pass.
            for (size_t depth = 0; depth < resolved.chain.size() && !target; ++depth) {
                const Route& route = *resolved.chain[depth];
                if (route.redirect)
                    target = route.redirect(matchFor(resolved, depth));
                if (target && Location::parse(*target) == location)
                    target.reset();
            }
            if (!target) {
                // Every route of the chain can become a page in applyGo, so a single one without a
                // builder makes the location NotFound, such as a redirecting route whose redirect
                // let it pass.
                const bool buildable = std::all_of(resolved.chain.begin(), resolved.chain.end(),
                                                   [](const Route* route) { return bool(route->builder); });
                if (!buildable)
                    resolved.error = RouteError{RouteError::Kind::NotFound, location.toString()};
                return resolved;
            }
        }
        // With a limit of 3, three redirects are followed and a fourth gives RedirectLoop.
        if (++redirects > m_config.redirectLimit) {
            Resolved looped;
            // The error names the location first asked for, and `location` agrees with it, so a
            // later refresh that loops again compares equal and leaves the error page in place.
            looped.location = Location::parse(requested);
            looped.error = RouteError{RouteError::Kind::RedirectLoop, requested};
            return looped;
        }
        location = Location::parse(*target);
    }
}

// Finds the first table entry that takes the whole path, without any redirects. A shell's branches
// are tried in order at the place the shell has in the table, so an earlier entry wins over a
// later one.
Router::Resolved Router::match(const Location& location) const {
    Resolved resolved;
    resolved.location = location;
    const auto segments = location.segments();
    const auto query = location.queryParameters();
    if (!segments || !query) {
        resolved.error = RouteError{RouteError::Kind::NotFound, location.toString()};
        return resolved;
    }
    resolved.queryParameters = *query;
    auto accept = [&](ChainMatch& found, size_t entry, int branch) {
        resolved.entry = entry;
        resolved.branch = branch;
        resolved.chain = std::move(found.chain);
        resolved.chainPaths = std::move(found.paths);
        resolved.pathParameters = std::move(found.parameters);
    };
    for (size_t entry = 0; entry < m_config.routes.size(); ++entry) {
        ChainMatch found;
        if (const auto* route = std::get_if<Route>(&m_config.routes[entry])) {
            if (matchRoute(*route, *segments, location.rawSegments(), 0, {}, found)) {
                accept(found, entry, -1);
                return resolved;
            }
            continue;
        }
        const auto& shell = std::get<ShellRoute>(m_config.routes[entry]);
        for (size_t branch = 0; branch < shell.branches.size(); ++branch) {
            if (matchRoute(shell.branches[branch], *segments, location.rawSegments(), 0, {}, found)) {
                accept(found, entry, int(branch));
                return resolved;
            }
        }
    }
    resolved.error = RouteError{RouteError::Kind::NotFound, location.toString()};
    return resolved;
}

RouteMatch Router::matchFor(const Resolved& resolved, size_t depth) const {
    RouteMatch match;
    match.location = resolved.location.toString();
    match.path = resolved.location.path();
    match.routePath = resolved.chainPaths.value(qsizetype(depth));
    match.pathParameters = resolved.pathParameters;
    match.queryParameters = resolved.queryParameters;
    return match;
}

// Makes the stack hold exactly the resolved chain. For a stack of "/productos" and "/productos/5"
// and a go to "/productos/7", the first page matches and stays while the second has another
// identity, so `kept` is 1: one page is closed and one built.
void Router::applyGo(const Resolved& resolved) {
    if (resolved.error) {
        // An error replaces everything, the shell and its branches included.
        while (!m_root->pages.empty())
            closeTop(*m_root);
        addPage(*m_root, buildErrorPage(resolved));
        return;
    }
    Navigator* navigator = m_root.get();
    if (resolved.branch >= 0) {
        // Past the pages before the shell, a page made ahead for one of them is no longer wanted.
        dropPrepared();
        ShellState* shell = openShell();
        const bool keep = shell && shell->entry == resolved.entry;
        // With the shell kept, only the pages covering it go and the other branches retain their
        // stacks; otherwise the root stack is emptied, so that the new shell page stands at its
        // bottom.
        while (m_root->pages.size() > (keep ? 1u : 0u))
            closeTop(*m_root);
        if (!keep) {
            // The state goes in before the shell builder runs, so that it already sees its branch.
            Page page;
            page.route = &std::get<ShellRoute>(m_config.routes[resolved.entry]);
            page.shell = std::make_unique<ShellState>();
            page.shell->entry = resolved.entry;
            page.shell->route = static_cast<const ShellRoute*>(page.route);
            page.shell->current = resolved.branch;
            m_root->pages.push_back(std::move(page));
            buildShellPage(resolved.entry);
        }
        shell = openShell();
        navigator = &shell->branches[size_t(resolved.branch)];
        setBranch(*shell, resolved.branch);
    }

    // Pages that stay where they are keep their widgets; pushed pages always go.
    const size_t depth = resolved.chain.size();
    size_t kept = 0;
    for (; kept < depth && kept < navigator->pages.size(); ++kept) {
        const Page& page = navigator->pages[kept];
        const Route& route = *resolved.chain[kept];
        // Error pages have no route and the shell page has a ShellRoute's address, so neither
        // equals a Route here and both are replaced.
        if (page.route != &route || page.result || !page.widget ||
            page.identity != identityOf(route, matchFor(resolved, kept)))
            break;
    }
    while (navigator->pages.size() > kept)
        closeTop(*navigator);
    // A kept page may have been opened with another query, so its location is brought up to date
    // without building anything.
    for (size_t i = 0; i < kept; ++i)
        navigator->pages[i].location = describePage(resolved, i).location;
    for (size_t i = kept; i < depth; ++i)
        addPage(*navigator, buildPage(resolved, i));
    showTop(*navigator);
}

// Adds the leaf page alone, without its parents, so a pop returns to whatever was shown. The
// branch used is the current one even when the location belongs to another: a page of branch 2
// pushed from branch 0 stays in branch 0. An error page goes over the shell, on the root stack.
void Router::applyPush(const QString& location, const ResultPromise& promise) {
    const Resolved resolved = resolve(location);
    Navigator* navigator = m_root.get();
    // A shell location opens inside the shown branch, so that closing it returns to where the user was.
    if (ShellState* shell = openShell(); shell && !resolved.error && resolved.branch >= 0 &&
                                         shell->entry == resolved.entry && m_root->pages.size() == 1)
        navigator = &shell->branches[size_t(shell->current)];
    Page page = resolved.error ? buildErrorPage(resolved) : buildPage(resolved, resolved.chain.size() - 1);
    page.result = promise;
    addPage(*navigator, std::move(page));
}

void Router::applyPop(std::optional<QVariant> value) {
    Navigator& navigator = shownNavigator();
    // On the bottom page the pop does nothing and the value is dropped.
    if (navigator.pages.size() > 1)
        closeTop(navigator, std::move(value));
}

namespace {

bool sameOutcome(const Location& location, bool error, const QString& shownLocation, bool shownError) {
    return location.toString() == shownLocation && error == shownError;
}

} // namespace

// Resolves the shown location again, for redirects that may now answer differently. An equal
// outcome leaves the stacks untouched, pushed pages and their awaiters included.
void Router::applyRefresh() {
    const Page* page = shownPage();
    const QString location = page ? page->location : m_config.initialLocation;
    const Resolved resolved = resolve(location);
    if (!page || !sameOutcome(resolved.location, bool(resolved.error), page->location, page->error))
        applyGo(resolved);
}

void Router::applyGoBranch(int index, bool resetToRoot) {
    ShellState* shell = openShell();
    const ShellRoute* route = shell ? shell->route : nullptr;
    for (size_t entry = 0; !route && entry < m_config.routes.size(); ++entry)
        route = std::get_if<ShellRoute>(&m_config.routes[entry]);
    if (!route || index < 0 || size_t(index) >= route->branches.size())
        return;
    // A branch without pages has nothing to return to, so it is entered through its root path, as
    // is a reset.
    if (!shell || resetToRoot || shell->branches[size_t(index)].pages.empty()) {
        applyGo(resolve(route->branches[size_t(index)].path));
        return;
    }
    const Page& top = shell->branches[size_t(index)].pages.back();
    // Redirects may now send the branch's top page elsewhere; only when it resolves to itself is
    // the branch shown as it stands, with its pushed pages.
    const Resolved resolved = resolve(top.location);
    if (!sameOutcome(resolved.location, bool(resolved.error), top.location, top.error)) {
        applyGo(resolved);
        return;
    }
    while (m_root->pages.size() > 1)
        closeTop(*m_root);
    setBranch(*shell, index);
}

// Fills in what a page is known by, without a widget. For "/productos/5?tab=a" the parent gets
// "/productos?tab=a" and the leaf the whole location, so popping the leaf reports a location that
// opens the parent.
Router::Page Router::describePage(const Resolved& resolved, size_t depth) const {
    const Route& route = *resolved.chain[depth];
    const RouteMatch match = matchFor(resolved, depth);
    Page page;
    page.route = &route;
    page.identity = identityOf(route, match);
    const QString query = resolved.location.query();
    if (depth + 1 == resolved.chain.size())
        page.location = match.location;
    else
        page.location = query.isEmpty() ? match.routePath : match.routePath + u'?' + query;
    return page;
}

Router::Page Router::buildPage(const Resolved& resolved, size_t depth) {
    Page page = describePage(resolved, depth);
    if (m_prepared.widget && resolved.branch < 0 && m_prepared.route == resolved.chain[depth] &&
        m_prepared.identity == page.identity) {
        // The widget passes to the page; clearing m_prepared without dropPrepared keeps it from
        // being deleted.
        page.widget = m_prepared.widget;
        m_prepared = Prepared{};
        return page;
    }
    page.widget = resolved.chain[depth]->builder(matchFor(resolved, depth));
    if (!page.widget)
        page.widget = new QWidget;
    return page;
}

Router::Page Router::buildErrorPage(const Resolved& resolved) {
    Page page;
    page.error = true;
    page.location = resolved.error->location;
    page.widget = m_config.errorPageBuilder ? m_config.errorPageBuilder(*resolved.error)
                                            : makeRouterErrorPage(*resolved.error);
    if (!page.widget)
        page.widget = makeRouterErrorPage(*resolved.error);
    return page;
}

void Router::buildShellPage(size_t entry) {
    Page& page = m_root->pages.back();
    ShellState& shell = *page.shell;
    const auto& route = std::get<ShellRoute>(m_config.routes[entry]);
    auto* container = new QStackedWidget;
    shell.container = container;
    // Sized before the shell builder runs: with the shell alone on the root stack, shownNavigator
    // already indexes into the branches.
    shell.branches.resize(route.branches.size());
    for (auto& branch : shell.branches) {
        branch.stack = new QStackedWidget(container);
        container->addWidget(branch.stack);
    }
    container->setCurrentIndex(shell.current);
    QWidget* widget = route.builder ? route.builder(*this, container) : nullptr;
    if (!widget) {
        widget = new QWidget;
        auto* layout = new QVBoxLayout(widget);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(container);
    }
    // A builder that leaves the container out would otherwise leave it without an owner; as a
    // child it is deleted with the page.
    if (!widget->isAncestorOf(container))
        container->setParent(widget);
    page.widget = widget;
    page.object = widget;
    m_rootStack->addWidget(widget);
    watch(widget);
    showTop(*m_root);
}

void Router::addPage(Navigator& navigator, Page page) {
    if (page.widget) {
        page.object = page.widget;
        if (navigator.stack)
            navigator.stack->addWidget(page.widget);
        watch(page.widget);
    }
    navigator.pages.push_back(std::move(page));
    showTop(navigator);
}

void Router::closeTop(Navigator& navigator, std::optional<QVariant> value) {
    Page page = std::move(navigator.pages.back());
    navigator.pages.pop_back();
    collectResults(page, std::move(value));
    if (QWidget* widget = page.widget) {
        if (navigator.stack)
            navigator.stack->removeWidget(widget);
        widget->hide();
        // Deleted later, because the close may have been started by a handler of this very widget,
        // such as its back button.
        widget->deleteLater();
    }
    showTop(navigator);
}

// Gathers the awaited results of a page that goes, and for a shell those of every page in its
// branches, which end with it and get nothing. The promises are not completed here, because their
// awaiters would resume in the middle of the change.
void Router::collectResults(Page& page, std::optional<QVariant> value) {
    // The router's own deletion of the widget must not come back as one by someone else.
    if (page.widget)
        disconnect(page.widget, &QObject::destroyed, this, nullptr);
    if (page.result)
        m_closed.push_back(Closed{*page.result, std::move(value)});
    if (page.shell) {
        for (auto& branch : page.shell->branches) {
            for (auto& inner : branch.pages)
                collectResults(inner, std::nullopt);
        }
    }
}

void Router::showTop(Navigator& navigator) {
    if (navigator.stack && !navigator.pages.empty() && navigator.pages.back().widget)
        navigator.stack->setCurrentWidget(navigator.pages.back().widget);
}

void Router::setBranch(ShellState& shell, int index) {
    shell.current = index;
    if (shell.container)
        shell.container->setCurrentIndex(index);
}

void Router::watch(QWidget* widget) {
    connect(widget, &QObject::destroyed, this, [this](QObject* object) {
        // Deleted by someone else: the page is gone from its stack, and its awaiter gets nothing.
        run([this, object] { forget(object); });
    });
}

void Router::forget(QObject* object) {
    auto drop = [&](Navigator& navigator) {
        auto found = std::find_if(navigator.pages.begin(), navigator.pages.end(),
                                  [object](const Page& page) { return page.object == object; });
        if (found == navigator.pages.end())
            return false;
        collectResults(*found, std::nullopt);
        navigator.pages.erase(found);
        showTop(navigator);
        return true;
    };
    if (drop(*m_root))
        return;
    if (ShellState* shell = openShell()) {
        for (auto& branch : shell->branches) {
            if (drop(branch))
                return;
        }
    }
}

Router::ShellState* Router::openShell() const {
    if (m_root->pages.empty())
        return nullptr;
    // applyGo adds a shell page only to an empty root stack, so it can only be the first.
    return m_root->pages.front().shell.get();
}

Router::Navigator& Router::shownNavigator() {
    return const_cast<Navigator&>(std::as_const(*this).shownNavigator());
}

const Router::Navigator& Router::shownNavigator() const {
    // A page above the shell covers it, and then the root stack is the one that pop and
    // currentScreen work on.
    if (const ShellState* shell = openShell(); shell && m_root->pages.size() == 1)
        return shell->branches[size_t(shell->current)];
    return *m_root;
}

const Router::Page* Router::shownPage() const {
    const Navigator& navigator = shownNavigator();
    return navigator.pages.empty() ? nullptr : &navigator.pages.back();
}

void Router::setLeaveGuard(QWidget* page, LeaveGuard guard) {
    if (!page)
        return;
    const bool known = m_guards.count(page) != 0;
    m_guards[page] = std::move(guard);
    if (!known)
        connect(page, &QObject::destroyed, this, [this](QObject* gone) { m_guards.erase(gone); });
}

const LeaveGuard* Router::guardOf(const QWidget* page) const {
    auto it = m_guards.find(page);
    return it == m_guards.end() ? nullptr : &it->second;
}

// Pops the shown page after asking its guard, and says whether it asked for the pop. pop itself
// consults no guard.
QCoro::Task<bool> Router::back() {
    QPointer<Router> self(this);
    QPointer<QWidget> page = currentScreen();
    if (!page || !canPop())
        co_return false;
    if (const LeaveGuard* guard = guardOf(page); guard && guard->needsAsking && guard->needsAsking()) {
        // Copied, since the guard may be replaced while the question is open.
        const auto ask = guard->ask;
        const bool leave = co_await ask();
        // The answer counts only for the page it was asked for: if another one is shown by now,
        // nothing is popped.
        if (!leave || !self || !page || self->currentScreen() != page)
            co_return false;
    }
    self->pop();
    co_return true;
}

// Follows applyGoBranch: the pages above the shell, and on a reset those above the branch's root,
// each from the top down. With a root stack of shell, A and B it gives B, then A.
std::vector<QWidget*> Router::pagesClosedByBranchSwitch(int index, bool resetToRoot) const {
    std::vector<QWidget*> pages;
    const ShellState* shell = openShell();
    if (!shell)
        return pages;
    for (auto it = m_root->pages.rbegin(); it + 1 != m_root->pages.rend(); ++it)
        if (it->widget)
            pages.push_back(it->widget);
    if (index < 0 || size_t(index) >= shell->branches.size())
        return pages;
    const Navigator& branch = shell->branches[size_t(index)];
    if (resetToRoot && !branch.pages.empty())
        for (auto it = branch.pages.rbegin(); it + 1 != branch.pages.rend(); ++it)
            if (it->widget)
                pages.push_back(it->widget);
    return pages;
}

bool Router::branchSwitchNeedsAsking(int index, bool resetToRoot) const {
    for (QWidget* page : pagesClosedByBranchSwitch(index, resetToRoot))
        if (const LeaveGuard* guard = guardOf(page); guard && guard->needsAsking && guard->needsAsking())
            return true;
    return false;
}

// Asks the guards one after another and stops at the first refusal. It does not switch; that is
// left to the caller when the answer is true.
QCoro::Task<bool> Router::confirmBranchSwitch(int index, bool resetToRoot) {
    QPointer<Router> self(this);
    // Held weakly, as pages or the router may be deleted while a question is open.
    std::vector<QPointer<QWidget>> pages;
    for (QWidget* page : pagesClosedByBranchSwitch(index, resetToRoot))
        pages.emplace_back(page);
    for (const QPointer<QWidget>& page : pages) {
        if (!self)
            co_return false;
        if (!page)
            continue;
        const LeaveGuard* guard = self->guardOf(page);
        if (!guard || !guard->needsAsking || !guard->needsAsking())
            continue;
        const auto ask = guard->ask;
        if (!co_await ask())
            co_return false;
    }
    co_return bool(self);
}

Router* Router::showing(const QWidget* widget) {
    // Starts at the parent, so a router passed in yields the one around it, not itself.
    for (QWidget* parent = widget ? widget->parentWidget() : nullptr; parent; parent = parent->parentWidget())
        if (auto* router = qobject_cast<Router*>(parent))
            return router;
    return nullptr;
}

} // namespace verallo

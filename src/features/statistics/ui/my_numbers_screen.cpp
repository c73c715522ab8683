/*
 * Keeps two pages in one stack, the sales statistics alone and the administrator's tabs, and
 * switches between them by the watched membership. The constructor makes the statistics page and
 * then calls refresh(), which runs again on each change the watcher reports. The tabs are built
 * once, on the first refresh() that finds an administrator, and viewFor() supplies a page when the
 * tab widget asks for one.
 */
#include "features/statistics/ui/my_numbers_screen.h"

#include "app/ui/lazy_tabs.h"
#include "core/providers.h"
#include "features/advice/ui/my_day_screen.h"
#include "features/expenses/ui/expenses_screen.h"
#include "features/more/ui/coming_soon_screen.h"
#include "features/statistics/ui/statistics_screen.h"

#include <QStackedWidget>

namespace verallo {

namespace {

// Positions in myNumbersTabs(): viewFor() compares a tab's index with these, so a reordering there
// has to be matched here.
constexpr int kToday = 0;
constexpr int kSales = 1;
constexpr int kGains = 2;

} // namespace

const QList<MyNumbersTab>& myNumbersTabs() {
    static const QList<MyNumbersTab> tabs{{"hoy", "Hoy"},
                                          {"ventas", "Ventas"},
                                          {"ganancias", "Ganancias"},
                                          {"mes", "Mes"},
                                          {"productos", "Productos"}};
    return tabs;
}

int myNumbersTabIndex(const std::optional<QString>& requested) {
    if (!requested)
        return 0;
    // The match is exact, case included: "ganancias" gives 2, while "Ganancias" falls through to
    // 0.
    const QList<MyNumbersTab>& tabs = myNumbersTabs();
    for (qsizetype i = 0; i < tabs.size(); ++i)
        if (*requested == QLatin1String(tabs[i].id))
            return int(i);
    return 0;
}

MyNumbersScreen::MyNumbersScreen(ProviderContainer& container, std::optional<QString> tab, QWidget* parent)
    : HubPage(container, {.title = QStringLiteral("Mis números")}, parent),
      m_watch(container, this, [this] { refresh(); }), m_requested(std::move(tab)),
      m_pages(new QStackedWidget) {
    setObjectName(QStringLiteral("myNumbersScreen"));
    addBody(m_pages);
    // The sales statistics alone, for a seller and until the membership says who this is.
    m_sellerView = new StatisticsScreen(container);
    m_sellerView->setObjectName(QStringLiteral("statisticsView"));
    m_pages->addWidget(m_sellerView);
    refresh();
}

QTabBar* MyNumbersScreen::tabs() const {
    return m_tabbed ? m_tabbed->tabBar() : nullptr;
}

QWidget* MyNumbersScreen::currentView() const {
    // The tabs can exist while the statistics view is on top, so the stack's current page decides,
    // not the pointer alone.
    if (!m_tabbed || m_pages->currentWidget() != m_tabbed)
        return m_sellerView;
    return m_tabbed->currentPage();
}

void MyNumbersScreen::refresh() {
    // A membership with no value and a loaded but absent one both end as an empty optional, and so
    // as not an administrator.
    const std::optional<Membership> membership =
        m_watch.watch(membershipProvider).valueOrNull().value_or(std::nullopt);
    const bool admin = membership && membership->isAdmin();
    if (!admin) {
        m_pages->setCurrentWidget(m_sellerView);
        return;
    }
    if (!m_tabbed) {
        QStringList labels;
        QStringList ids;
        for (const MyNumbersTab& each : myNumbersTabs()) {
            labels << QString::fromUtf8(each.label);
            ids << QString::fromUtf8(each.id);
        }
        m_tabbed = new LazyTabs(labels, ids, QStringLiteral("Mis números"),
                                [this](int index) { return viewFor(index); });
        m_pages->addWidget(m_tabbed);
        // The requested tab is applied only as the tabs are built; a later refresh() leaves the
        // tab the user has moved to.
        m_tabbed->showTab(myNumbersTabIndex(m_requested));
    }
    m_pages->setCurrentWidget(m_tabbed);
}

QWidget* MyNumbersScreen::viewFor(int index) {
    if (index == kToday)
        return new MyDayScreen(m_watch.container());
    if (index == kSales)
        return new StatisticsScreen(m_watch.container());
    if (index == kGains)
        return new ExpensesScreen(m_watch.container());
    return makeComingSoonBody();
}

} // namespace verallo

#include "features/statistics/ui/my_numbers_screen.h"

#include "core/providers.h"
#include "features/advice/ui/my_day_screen.h"
#include "features/expenses/ui/expenses_screen.h"
#include "features/more/ui/coming_soon_screen.h"
#include "features/statistics/ui/monthly_summary_screen.h"
#include "features/statistics/ui/product_stats_screen.h"
#include "features/statistics/ui/statistics_screen.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kToday = 0;
constexpr int kSales = 1;
constexpr int kGains = 2;
constexpr int kMonth = 3;
constexpr int kProducts = 4;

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

QWidget* MyNumbersScreen::currentView() const {
    if (!m_tabs || m_pages->currentWidget() != m_tabbed)
        return m_sellerView;
    return m_made.value(m_tabs->currentIndex());
}

void MyNumbersScreen::refresh() {
    const std::optional<Membership> membership =
        m_watch.watch(membershipProvider).valueOrNull().value_or(std::nullopt);
    const bool admin = membership && membership->isAdmin();
    if (!admin) {
        m_pages->setCurrentWidget(m_sellerView);
        return;
    }
    if (!m_tabbed) {
        m_tabbed = new QWidget;
        auto* column = new QVBoxLayout(m_tabbed);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        m_tabs = new QTabBar;
        m_tabs->setObjectName(QStringLiteral("tabs"));
        m_tabs->setExpanding(false);
        m_tabs->setDrawBase(false);
        m_tabs->setUsesScrollButtons(true);
        m_tabs->setElideMode(Qt::ElideNone);
        m_tabs->setAccessibleName(QStringLiteral("Mis números"));
        m_views = new QStackedWidget;
        for (const MyNumbersTab& each : myNumbersTabs()) {
            m_tabs->addTab(QString::fromUtf8(each.label));
            m_made << nullptr;
            auto* slot = new QWidget;
            auto* slotLayout = new QVBoxLayout(slot);
            slotLayout->setContentsMargins(0, 0, 0, 0);
            m_views->addWidget(slot);
        }
        column->addWidget(m_tabs, 0, Qt::AlignLeft);
        column->addWidget(m_views, 1);
        m_pages->addWidget(m_tabbed);
        const int first = myNumbersTabIndex(m_requested);
        m_tabs->setCurrentIndex(first);
        showTab(first);
        connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) { showTab(index); });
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
    if (index == kMonth)
        return new MonthlySummaryScreen(m_watch.container());
    if (index == kProducts)
        return new ProductStatsScreen(m_watch.container(), true);
    return makeComingSoonBody();
}

void MyNumbersScreen::showTab(int index) {
    if (index < 0 || index >= m_made.size())
        return;
    QWidget* slot = m_views->widget(index);
    if (!m_made[index]) {
        m_made[index] = viewFor(index);
        m_made[index]->setObjectName(m_made[index]->objectName().isEmpty()
                                         ? QStringLiteral("tab:") + QLatin1String(myNumbersTabs()[index].id)
                                         : m_made[index]->objectName());
        slot->layout()->addWidget(m_made[index]);
    }
    m_views->setCurrentWidget(slot);
}

} // namespace verallo

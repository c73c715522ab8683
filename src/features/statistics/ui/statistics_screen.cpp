/*
 * Shows one period's report in a shared area as a placeholder, a failure message or a
 * StatisticsBody. A new period goes through setPeriod() to subscribe(), which listens to that
 * period's provider, stores its value in m_report and calls present(). Later values and changes of
 * membership come back to present() through m_watch. There the period, the report and the role are
 * compared with those the current body was built from, and the body is replaced when one of them
 * differs.
 */
#include "features/statistics/ui/statistics_screen.h"

#include "app/router/app_routes.h"
#include "app/router/open_location.h"
#include "app/router/router.h"
#include "app/state/intro_store.h"
#include "app/ui/empty_state.h"
#include "app/ui/pull_to_refresh.h"
#include "app/ui/screen_intro.h"
#include "app/ui/skeleton.h"
#include "app/ui/vertical_scroll.h"
#include "app/ui/vr_page.h"
#include "core/providers.h"
#include "core/time/business_time.h"
#include "features/reports/data/report_providers.h"
#include "features/reports/ui/period_selector.h"
#include "features/statistics/ui/statistics_body.h"

#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kSide = 16;
constexpr int kFailureHeight = 300;
constexpr VrIcon kIntroIcon{0xE01D};
constexpr VrIcon kFailureIcon{0xE02A};

const QString kFailureText = QStringLiteral(
    "Sin conexión y sin datos guardados de este período.\nÁbrelo una vez con internet y quedará disponible.");

} // namespace

StatisticsScreen::StatisticsScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_watch(container, this, [this] { present(); }),
      // The shop's week, whatever day the computer's own clock is on.
      m_period(Period::week(businessNow().date())) {
    setObjectName(QStringLiteral("statisticsScreen"));

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(kSide, 8, kSide, 24);
    column->setSpacing(16);

    m_intro = new ScreenIntro(QStringLiteral("estadisticas"), kIntroIcon, QStringLiteral("Estadísticas"),
                              QStringLiteral("Aquí puedes ver cómo está funcionando tu negocio"),
                              QStringLiteral("estadisticas"));
    bindScreenIntro(m_intro, container);
    column->addWidget(m_intro);

    m_selector = new PeriodSelector(m_period);
    connect(m_selector, &PeriodSelector::periodChosen, this,
            [this](const Period& period) { setPeriod(period); });
    column->addWidget(m_selector);

    m_area = new QWidget;
    m_area->setObjectName(QStringLiteral("reportArea"));
    auto* area = new QVBoxLayout(m_area);
    area->setContentsMargins(0, 0, 0, 0);
    area->setSpacing(0);
    m_skeleton = new SkeletonFigureCard(4);
    area->addWidget(m_skeleton);
    m_failure = new EmptyState(kFailureIcon, kFailureText);
    m_failure->setFixedHeight(kFailureHeight);
    area->addWidget(m_failure);
    column->addWidget(m_area);
    column->addStretch(1);

    m_scroll = verticalScroll(content);
    new PullToRefresh(m_scroll, [this] { refresh(); });
    auto* shortcut = new QShortcut(QKeySequence::Refresh, this);
    // The keys work while the focus is in this screen or a child of it, so a refresh pressed
    // elsewhere in the window does not reload this report.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] { refresh(); });

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new VrColumn(m_scroll, kColumnWidth), 1);

    // Must come last: it runs present() at once, which uses m_skeleton, m_failure and m_area, and
    // those pointers have no value until set above.
    subscribe();
}

// isHidden() looks at this widget's own flag, so the answer holds even while the screen itself is
// not on display, when isVisible() would be false.
SkeletonFigureCard* StatisticsScreen::skeleton() const {
    return m_skeleton->isHidden() ? nullptr : m_skeleton;
}

EmptyState* StatisticsScreen::failure() const {
    return m_failure->isHidden() ? nullptr : m_failure;
}

StatisticsBody* StatisticsScreen::body() const {
    return m_body && !m_body->isHidden() ? m_body : nullptr;
}

// The selector is set before the comparison, so it follows the call even when the period is the
// one already shown and nothing is subscribed again.
void StatisticsScreen::setPeriod(const Period& period) {
    m_selector->setPeriod(period);
    if (period == m_period)
        return;
    m_period = period;
    subscribe();
}

// Nothing is drawn from here; the new value arrives through the listener set in subscribe().
void StatisticsScreen::refresh() {
    m_watch.container().invalidate(reportProvider(m_period));
}

void StatisticsScreen::subscribe() {
    // Only the period shown is kept listened to, so that periods seen before are not read again each time
    // the outbox changes.
    m_reportSubscription = m_watch.container().listen(reportProvider(m_period), [this](const auto& next) {
        m_report = next;
        m_watch.scheduleUpdate();
    });
    // The listener covers later changes; the value held now is read and drawn directly, so the
    // area does not keep the previous period's state.
    m_report = m_watch.container().read(reportProvider(m_period));
    present();
}

void StatisticsScreen::present() {
    // A membership not yet known and one that is absent both end as no membership, so the figures
    // are drawn without the administrator's part until the role arrives.
    const std::optional<Membership> membership =
        m_watch.watch(membershipProvider).valueOrNull().value_or(std::nullopt);
    m_admin = membership && membership->isAdmin();
    enum class Shown { Loading, Failed, Figures };
    const Shown shown =
        m_report.when([](const PeriodReport&) { return Shown::Figures; }, [] { return Shown::Loading; },
                      [](std::exception_ptr) { return Shown::Failed; });
    m_skeleton->setVisible(shown == Shown::Loading);
    m_failure->setVisible(shown == Shown::Failed);
    if (m_body)
        m_body->setVisible(shown == Shown::Figures);
    // The old body stays hidden rather than deleted. Going from a week to a month that is still
    // loading and back to the week finds the same body, which is shown again if its report and
    // role are unchanged.
    if (shown != Shown::Figures)
        return;
    const PeriodReport& report = *m_report.valueOrNull();
    if (m_body && m_body->period() == m_period && m_shownReport == report && m_shownAdmin == m_admin)
        return;
    // The actions below run long after this method returns; they refer to the container itself,
    // not to this local name, so it must outlive the body.
    ProviderContainer& container = m_watch.container();
    StatisticsActions actions{
        .openExpenses = [&container] { openLocation(container, QStringLiteral("/mas/gastos")); },
        .sell =
            [&container] {
                if (Router* router = container.read(routerProvider))
                    router->go(QStringLiteral("/venta"));
            }};
    auto* next = new StatisticsBody(container, m_period, report, m_admin, m_period.isCurrent(), actions);
    if (m_body) {
        // The same period read again keeps the sections the user opened or closed.
        if (m_body->period() == m_period)
            next->restoreFolds(m_body->foldStates());
        // replaceWidget() keeps the place in the layout and hands back the old layout item, which
        // the caller must delete; the old widget itself is not deleted by it.
        delete m_area->layout()->replaceWidget(m_body, next);
        m_body->hide();
        // Deletion waits for the event loop, so a handler of the old body that may still be
        // running does not lose its object.
        m_body->deleteLater();
    } else {
        m_area->layout()->addWidget(next);
    }
    m_body = next;
    m_shownReport = report;
    m_shownAdmin = m_admin;
}

} // namespace verallo

/*
 * Builds the dashboard from one dashboard flow and one first-steps flow, both shared by a narrow
 * and a wide body placed in a width switch. The bodies get the same set of actions, which lead
 * back to this screen to push, go, run, refresh or explain the goal. A change signal from either
 * flow and a switch of layout both end in present(), which hands the current view and the
 * refreshing flag to the body on show and leaves the other as it was.
 */
#include "features/dashboard/ui/dashboard_screen.h"

#include "app/ui/focus_stops.h"
#include "app/ui/width_switch.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "core/providers.h"
#include "features/dashboard/data/first_steps.h"
#include "features/dashboard/ui/dashboard_bodies.h"
#include "features/dashboard/ui/goal_ring.h"
#include "features/shifts/ui/cash_move_sheet.h"

#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>

namespace verallo {

DashboardScreen::DashboardScreen(ProviderContainer& container, HomeNavigation navigation, QWidget* parent)
    : QWidget(parent), m_flow(new DashboardFlow(container, std::move(navigation), this)) {
    setObjectName(QStringLiteral("dashboardScreen"));
    m_firstSteps = new FirstStepsFlow(container.read(databaseProvider), container.read(currentUserIdProvider),
                                      m_flow->navigation(), this);
    fireAndForget(m_firstSteps->load(), lcDatabase(), QStringLiteral("reading the first steps"));

    // The actions are copied into the bodies and the shortcut, so each one checks this guarded
    // pointer and does nothing once the screen is gone.
    QPointer<DashboardScreen> self(this);
    DashboardActions actions;
    actions.push = [self](const QString& location) {
        if (self)
            self->m_flow->push(location);
    };
    actions.go = [self](const QString& location) {
        if (self)
            self->m_flow->go(location);
    };
    actions.run = [self](HomeAction action) {
        if (self)
            self->run(action);
    };
    actions.refresh = [self] {
        if (self)
            fireAndForget(self->refresh(), lcApp(), QStringLiteral("refreshing the dashboard"));
    };
    actions.explainGoal = [self] {
        if (self)
            fireAndForget(showGoalExplanation(self.data(), self->m_flow->view().weekday), lcApp(),
                          QStringLiteral("explaining the day goal"));
    };
    m_narrow = new DashboardNarrowBody(m_flow, m_firstSteps, actions);
    m_wide = new DashboardWideBody(m_flow, m_firstSteps, actions);
    // The body coming into view missed the changes made while the other was shown, so the switch's
    // last callback presents again.
    m_switch = new WidthSwitch(
        m_narrow, m_wide, kWideFrom, [](QWidget* layout) { return layout; }, [this](QWidget*) { present(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_switch);

    auto* shortcut = new QShortcut(QKeySequence::Refresh, this);
    // F5 works only while the focus is on this screen or one of its children, not anywhere in the
    // window.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [actions] { actions.refresh(); });
    connect(m_flow, &DashboardFlow::changed, this, [this] { present(); });
    // The first steps show once the device's choices are read, and go when hidden.
    connect(m_firstSteps, &FirstStepsFlow::changed, this, [this] { present(); });
    // The signals only tell of later changes, so the first fill is asked for here.
    present();
}

bool DashboardScreen::isWide() const {
    return m_switch->isWide();
}

void DashboardScreen::present() {
    DashboardBody* shown = isWide() ? static_cast<DashboardBody*>(m_wide) : m_narrow;
    shown->present(m_flow->view(), m_flow->isRefreshing());
}

QCoro::Task<> DashboardScreen::refresh() {
    // A second request during a running refresh ends at once and does not wait for the first.
    if (m_flow->isRefreshing())
        co_return;
    co_await m_flow->refresh();
}

void DashboardScreen::run(HomeAction action) {
    // Where an expense goes is known only after an awaited answer from the flow, so this action
    // cannot use the fixed location lookup below.
    if (action == HomeAction::AddExpense) {
        fireAndForget(addExpense(), lcApp(), QStringLiteral("recording an expense from the dashboard"));
        return;
    }
    m_flow->push(quickActionLocation(action));
}

QCoro::Task<> DashboardScreen::addExpense() {
    QPointer<DashboardScreen> self(this);
    const std::optional<ExpenseStep> step = co_await m_flow->expenseStep();
    // The screen can be destroyed during the wait, so `self` is tested before any member is
    // touched again; an empty step ends quietly.
    if (!self || !step)
        co_return;
    if (step->cashOut)
        co_await addCashMove(self.data(), m_flow->container(), QStringLiteral("out"));
    else
        m_flow->push(step->location);
}

} // namespace verallo

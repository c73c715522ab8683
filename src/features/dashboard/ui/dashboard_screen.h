#pragma once

#include "features/dashboard/data/dashboard_flow.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>

namespace verallo {

class DashboardNarrowBody;
class DashboardWideBody;
class FirstStepsFlow;
class WidthSwitch;

// What the two layouts of the dashboard ask the screen to do.
struct DashboardActions {
    std::function<void(const QString& location)> push;
    std::function<void(const QString& location)> go;
    std::function<void(HomeAction action)> run;
    std::function<void()> refresh;
    std::function<void()> explainGoal;
};

// "Inicio" ("/inicio"), the home of the application: which business this is and whether its figures are
// live, how today goes (sales, amount, average, dollars, the day goal and the streak), what needs attention,
// the quick actions of the day and a summary of the business. From 760 px wide it lays everything out in a
// header, four figures, a row of shortcuts and two columns; below, it stacks the today card, the tiles, the
// actions in pairs and a folded summary. Pulling the list down past its top, F5 or the refresh button sync
// and read the figures again.
class DashboardScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 760;
    static constexpr int kMaxWidth = 1360;

    explicit DashboardScreen(ProviderContainer& container, HomeNavigation navigation = {},
                             QWidget* parent = nullptr);

    DashboardFlow* flow() const { return m_flow; }
    FirstStepsFlow* firstSteps() const { return m_firstSteps; }
    bool isWide() const;
    DashboardNarrowBody* narrowBody() const { return m_narrow; }
    DashboardWideBody* wideBody() const { return m_wide; }

    // The pull: ends once the sync run is over and the figures were asked for again.
    QCoro::Task<> refresh();
    // "Anotar gasto": the cash-out sheet of the open shift, or the page that takes the expense without one.
    QCoro::Task<> addExpense();
    void run(HomeAction action);

private:
    // Brings the layout shown up to date.
    void present();

    DashboardFlow* m_flow;
    FirstStepsFlow* m_firstSteps;
    DashboardNarrowBody* m_narrow;
    DashboardWideBody* m_wide;
    WidthSwitch* m_switch;
};

} // namespace verallo

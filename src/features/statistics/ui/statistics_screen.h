#pragma once

#include "app/state/provider_watcher.h"
#include "core/state/state.h"
#include "features/reports/data/period.h"
#include "features/reports/data/report_data.h"

#include <QWidget>

#include <optional>

class QScrollArea;

namespace verallo {

class EmptyState;
class PeriodSelector;
class ScreenIntro;
class SkeletonFigureCard;
class StatisticsBody;

// "Estadísticas", the "Ventas" tab of "Mis números" (a seller's only view there): how the shop sold in one
// period, the current week of the shop's clock at first. While a period's figures load for the first time a
// placeholder shows; when they cannot be read and no copy is kept, a message says so and the selector stays
// usable; once read, the figures stay on screen while they are read again (after a pull or F5, or when the
// unsent sales change). Administrators also see costs, profit and the most profitable products. It has no bar
// of its own.
class StatisticsScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumnWidth = 720;

    explicit StatisticsScreen(ProviderContainer& container, QWidget* parent = nullptr);

    const Period& period() const { return m_period; }
    void setPeriod(const Period& period);
    ScreenIntro* intro() const { return m_intro; }
    PeriodSelector* selector() const { return m_selector; }
    QScrollArea* scrollArea() const { return m_scroll; }
    // The state shown now; each null while another is.
    SkeletonFigureCard* skeleton() const;
    EmptyState* failure() const;
    StatisticsBody* body() const;
    bool isAdmin() const { return m_admin; }

    // The pull: the period's report is read again; the figures shown stay until the new ones arrive.
    void refresh();

private:
    void subscribe();
    void present();

    ProviderWatcher m_watch;
    Period m_period;
    ProviderSubscription m_reportSubscription;
    AsyncValue<PeriodReport> m_report = AsyncValue<PeriodReport>::loading();
    bool m_admin = false;
    ScreenIntro* m_intro;
    PeriodSelector* m_selector;
    QScrollArea* m_scroll;
    QWidget* m_area;
    SkeletonFigureCard* m_skeleton;
    EmptyState* m_failure;
    StatisticsBody* m_body = nullptr;
    std::optional<PeriodReport> m_shownReport;
    bool m_shownAdmin = false;
};

} // namespace verallo

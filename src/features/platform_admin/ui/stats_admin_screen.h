#pragma once

#include "features/platform_admin/ui/platform_admin_frame.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class QStackedWidget;
class QVBoxLayout;

namespace verallo {

class ChoiceChip;
class EmptyState;
class SegmentedChoice;
class StatCard;
class StatsFlow;
class TextBlock;
class BarChart;

// The usage figures: today's counts, the period, the counters, the chosen counter's bars day by day, the
// totals and the app versions opened most.
class StatsBody : public QWidget {
    Q_OBJECT
public:
    explicit StatsBody(ProviderContainer& container, QWidget* parent = nullptr);

    StatsFlow* flow() const { return m_flow; }
    QWidget* shownPart() const;
    QWidget* warning() const { return m_warning; }
    SegmentedChoice* period() const { return m_period; }
    const QList<ChoiceChip*>& chips() const { return m_chips; }
    BarChart* chart() const { return m_chart; }
    const QList<StatCard*>& cards() const { return m_cards; }
    // The totals' section, or the text that there were no events.
    QWidget* totals() const { return m_totals; }
    // Null without app versions.
    QWidget* versions() const { return m_versions; }

private:
    void refresh();
    void fill();

    StatsFlow* m_flow;
    QStackedWidget* m_parts;
    QWidget* m_loader;
    EmptyState* m_error;
    QWidget* m_content;
    QWidget* m_warning;
    TextBlock* m_warningText;
    QList<StatCard*> m_cards;
    SegmentedChoice* m_period;
    QWidget* m_chipsBox;
    QList<ChoiceChip*> m_chips;
    QStringList m_chipKeys;
    QWidget* m_chartBox;
    BarChart* m_chart;
    TextBlock* m_firstDay;
    TextBlock* m_lastDay;
    QVBoxLayout* m_sections;
    QWidget* m_totals = nullptr;
    QWidget* m_versions = nullptr;
};

// "Estadísticas de uso" ("/admin/estadisticas"): the platform's usage counters over 7, 30 or 90 days; for
// the platform's administrators only.
class StatsAdminScreen : public PlatformAdminFrame {
    Q_OBJECT
public:
    explicit StatsAdminScreen(ProviderContainer& container, QWidget* parent = nullptr);

    // Null until the body shows.
    StatsBody* statsBody() const { return qobject_cast<StatsBody*>(body()); }
};

} // namespace verallo

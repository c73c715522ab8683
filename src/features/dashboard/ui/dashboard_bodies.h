#pragma once

#include "features/dashboard/ui/dashboard_screen.h"

#include <QList>
#include <QWidget>

class QPushButton;
class QScrollArea;
class QStackedLayout;

namespace verallo {

class AccordionSection;
class AnimatedValueText;
class BestSellersView;
class FirstStepsCard;
class GoalRing;
class HelpNote;
class HeroCard;
class IconButton;
class KeyCard;
class MetricCard;
class RateCard;
class SkeletonHeroCard;
class StatusDot;
class SummaryFigures;
class TextBlock;
class TextLine;
class TileColumn;
class VeralloLoader;

// The header's outbox badge: "N sin enviar" or "N por revisar", opening the sync screen; hidden when there
// is nothing to say.
QPushButton* outboxBadge(const DashboardActions& actions);

// The parts both layouts share: the title, the status, the badge, the refresh button and its indicator.
class DashboardBody : public QWidget {
    Q_OBJECT
public:
    QScrollArea* scroll() const { return m_scroll; }
    TextLine* statusText() const { return m_status; }
    StatusDot* statusDot() const { return m_dot; }
    TextLine* dateText() const { return m_date; }
    QPushButton* badge() const { return m_badge; }
    IconButton* refreshButton() const { return m_refresh; }
    // Shown while a refresh runs.
    VeralloLoader* refreshIndicator() const { return m_indicator; }
    TileColumn* tiles() const { return m_tiles; }
    // The quick actions shown, in order.
    QList<QWidget*> actionWidgets() const;
    FirstStepsCard* firstStepsCard() const { return m_firstSteps; }
    SummaryFigures* summary() const { return m_summary; }
    BestSellersView* bestSellers() const { return m_best; }

    virtual void present(const DashboardView& view, bool refreshing) = 0;

protected:
    DashboardBody(DashboardFlow* flow, FirstStepsFlow* firstSteps, DashboardActions actions,
                  QWidget* parent = nullptr);

    // `content` in the scrolling list that fills the layout, pulled down to refresh.
    void placeScroll(QWidget* content);
    // Parts made once, placed by each layout.
    QWidget* makeStatus();
    QWidget* makeTools(bool bell);
    void showCommon(const DashboardView& view, bool refreshing);
    // The action widgets for `actions`, made again only when the list changes.
    void placeActions(const QList<QuickAction>& actions, QWidget* holder);
    virtual QList<QWidget*> makeActions(const QList<QuickAction>& actions) = 0;
    // The first-steps card when due, made on the first need.
    void placeFirstSteps(const std::optional<FirstStepsFacts>& facts, QWidget* holder);

    DashboardFlow* m_flow;
    FirstStepsFlow* m_firstStepsFlow;
    DashboardActions m_actions;
    QScrollArea* m_scroll = nullptr;
    StatusDot* m_dot = nullptr;
    TextLine* m_status = nullptr;
    TextLine* m_date = nullptr;
    QPushButton* m_badge = nullptr;
    IconButton* m_refresh = nullptr;
    VeralloLoader* m_indicator = nullptr;
    TileColumn* m_tiles = nullptr;
    FirstStepsCard* m_firstSteps = nullptr;
    SummaryFigures* m_summary = nullptr;
    BestSellersView* m_best = nullptr;
    QList<QuickAction> m_shownActions;
    QList<QWidget*> m_actionWidgets;
    bool m_actionsMade = false;
};

// The wide layout: the header, four figures, the shortcuts in one row and two columns.
class DashboardWideBody : public DashboardBody {
    Q_OBJECT
public:
    DashboardWideBody(DashboardFlow* flow, FirstStepsFlow* firstSteps, DashboardActions actions,
                      QWidget* parent = nullptr);

    TextLine* title() const { return m_title; }
    // "Ventas de hoy", "Vendido hoy", "Promedio por venta", then "Tasa del dólar" or "Racha".
    QList<MetricCard*> metrics() const { return m_metrics; }
    // The ring of "Ventas de hoy"; null without a goal.
    GoalRing* ring() const { return m_ring; }
    // "Todo en orden. No hay nada pendiente.", shown without tiles.
    KeyCard* allClear() const { return m_allClear; }

    void present(const DashboardView& view, bool refreshing) override;

private:
    QList<QWidget*> makeActions(const QList<QuickAction>& actions) override;

    QWidget* m_header;
    QWidget* m_right;
    TextLine* m_title;
    QList<MetricCard*> m_metrics;
    GoalRing* m_ring = nullptr;
    QWidget* m_streakIcon = nullptr;
    QWidget* m_actionRow;
    KeyCard* m_allClear;
    QWidget* m_firstStepsHolder;
    bool m_streakShown = false;
};

// The narrow layout: the header, the status row, the today card, the tiles, the actions in pairs, the first
// steps and the folded summary.
class DashboardNarrowBody : public DashboardBody {
    Q_OBJECT
public:
    DashboardNarrowBody(DashboardFlow* flow, FirstStepsFlow* firstSteps, DashboardActions actions,
                        QWidget* parent = nullptr);

    TextBlock* title() const { return m_title; }
    // Shown while the figures are not live or something waits in the outbox.
    QWidget* statusRow() const { return m_statusRow; }
    AnimatedValueText* figuresNote() const { return m_note; }
    HeroCard* hero() const { return m_hero; }
    // Shown instead of the today card while today's summary loads for the first time.
    SkeletonHeroCard* heroSkeleton() const { return m_skeleton; }
    QWidget* tilesSection() const { return m_tilesSection; }
    AccordionSection* summarySection() const { return m_accordion; }
    RateCard* rateCard() const { return m_rate; }
    HelpNote* profitNote() const { return m_profitNote; }

    void present(const DashboardView& view, bool refreshing) override;

private:
    QList<QWidget*> makeActions(const QList<QuickAction>& actions) override;

    QWidget* m_header;
    QWidget* m_heroBox;
    TextBlock* m_title;
    QWidget* m_statusRow;
    AnimatedValueText* m_note;
    QStackedLayout* m_heroStack;
    HeroCard* m_hero;
    SkeletonHeroCard* m_skeleton;
    QWidget* m_tilesSection;
    QWidget* m_actionRows;
    QWidget* m_firstStepsHolder;
    AccordionSection* m_accordion;
    QWidget* m_profitBox;
    HelpNote* m_profitNote;
    RateCard* m_rate;
};

} // namespace verallo

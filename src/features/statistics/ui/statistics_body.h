#pragma once

#include "app/state/provider_watcher.h"
#include "features/reports/data/period.h"
#include "features/reports/data/report_data.h"

#include <QMap>
#include <QWidget>

#include <functional>

namespace verallo {

class AnimatedValueText;
class BarChart;
class ByMethodSection;
class ChangeBadge;
class KeyButton;
class OfflineBanner;
class RankingRows;
class StatCard;
class StatsFold;
class TextBlock;

// "Ahora" over "Antes": the two figures as bars on one scale, the larger filling its track.
class CompareBars : public QWidget {
    Q_OBJECT
public:
    CompareBars(double now, double before, QString nowText, QString beforeText, QWidget* parent = nullptr);

    // The share each bar fills: its value over the larger of the two, 0 when that is not above 0.
    static qreal fraction(double value, double now, double before);
};

// What the main card shows when the period sold nothing: what it lacks, and, for the current period, a way
// to the new sale.
class NoSalesCard : public QWidget {
    Q_OBJECT
public:
    NoSalesCard(const Period& period, bool current, std::function<void()> onSell, QWidget* parent = nullptr);

    QString title() const;
    // Null for a period that is over.
    KeyButton* sellButton() const { return m_sell; }

private:
    TextBlock* m_title;
    KeyButton* m_sell = nullptr;
};

// What the body asks of the screen around it.
struct StatisticsActions {
    // "Ganancia estimada" opens the expenses and profit.
    std::function<void()> openExpenses;
    // "Vender" goes to the new sale.
    std::function<void()> sell;
};

// The figures of one period's report: the offline banner, the insights, the main card (the total with its
// change, "Ahora"/"Antes" and the chart, or what it lacks without sales), an administrator's costs and
// profit, the best sellers, then "Más detalle" (the summary, the best days or months, the most profitable,
// the categories and the payment methods) and the footnote. Built for one report; the screen makes a new
// one when the figures change. Names from the server are drawn as plain text.
class StatisticsBody : public QWidget {
    Q_OBJECT
public:
    StatisticsBody(ProviderContainer& container, Period period, const PeriodReport& report, bool admin,
                   bool current, StatisticsActions actions, QWidget* parent = nullptr);

    const Period& period() const { return m_period; }
    bool isAdmin() const { return m_admin; }
    OfflineBanner* offlineBanner() const { return m_banner; }
    // Each insight line; empty without sales.
    QList<TextBlock*> insights() const { return m_insights; }
    // Null while the period sold nothing; then noSales() is there.
    AnimatedValueText* total() const { return m_total; }
    ChangeBadge* changeBadge() const { return m_badge; }
    // "Aún no hay ventas de … para comparar" when there is nothing to compare with.
    TextBlock* nothingToCompare() const { return m_nothingToCompare; }
    CompareBars* compare() const { return m_compare; }
    BarChart* chart() const { return m_chart; }
    NoSalesCard* noSales() const { return m_noSales; }
    // Null when not shown.
    QWidget* costs() const { return m_costs; }
    StatCard* costCard() const { return m_costCard; }
    StatCard* profitCard() const { return m_profitCard; }
    RankingRows* topSellers() const { return m_top; }
    // Every folding section shown, by its title.
    const QMap<QString, StatsFold*>& folds() const { return m_folds; }
    StatsFold* fold(const QString& title) const { return m_folds.value(title); }
    QMap<QString, StatCard*> summaryCards() const { return m_summary; }
    // The best days' (or months') rows: "<name>|<amount>" each, best first.
    QStringList bestRows() const { return m_bestRows; }
    ByMethodSection* byMethod() const { return m_byMethod; }
    TextBlock* footnote() const { return m_footnote; }

    // Opens or closes the folds as `open` says, for a body that takes the place of one on the same period.
    void restoreFolds(const QMap<QString, bool>& open);
    QMap<QString, bool> foldStates() const;

private:
    QWidget* mainCard(const PeriodReport& report, bool current, const StatisticsActions& actions);
    StatsFold* named(StatsFold* fold, const QString& title);

    Period m_period;
    bool m_admin;
    OfflineBanner* m_banner;
    QList<TextBlock*> m_insights;
    AnimatedValueText* m_total = nullptr;
    ChangeBadge* m_badge = nullptr;
    TextBlock* m_nothingToCompare = nullptr;
    CompareBars* m_compare = nullptr;
    BarChart* m_chart = nullptr;
    NoSalesCard* m_noSales = nullptr;
    QWidget* m_costs = nullptr;
    StatCard* m_costCard = nullptr;
    StatCard* m_profitCard = nullptr;
    RankingRows* m_top = nullptr;
    QMap<QString, StatsFold*> m_folds;
    QMap<QString, StatCard*> m_summary;
    QStringList m_bestRows;
    ByMethodSection* m_byMethod = nullptr;
    TextBlock* m_footnote = nullptr;
};

} // namespace verallo

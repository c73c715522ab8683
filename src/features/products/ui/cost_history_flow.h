#pragma once

#include "core/money/decimal.h"
#include "core/state/state.h"
#include "features/products/data/cost_history.h"
#include "features/products/data/product_repository.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace verallo {

// The state of a product's cost history: the purchases the server recorded (loaded once, for admins only),
// the chosen period and every text the screen shows of them.
class CostHistoryFlow : public QObject {
    Q_OBJECT
public:
    enum class LoadState { NotStarted, Loading, Failed, Loaded };

    // A direction of change: up is a rise of the cost (bad news), down a fall.
    enum class Trend { None, Up, Down };

    // One bar of the chart: the date under it and its height as a share of the tallest (0..1).
    struct ChartBar {
        QString date;
        double share = 0;
        bool newest = false;
    };

    // One row of the period card.
    struct PeriodRow {
        QString label;
        // `Money.cup` of the period's cost, or "Sin compras".
        QString amount;
        bool hasPurchases = false;
        // The bar's fill, 0..1.
        double fill = 0;
        // "4 uds. · prom. 110 c/u"; empty without purchases.
        QString detail;
        // "▲ +5,5 %" or "▼ -2 %"; empty when the change is none or below 0.05 %.
        QString change;
        Trend trend = Trend::None;
    };

    // One purchase card.
    struct PurchaseCard {
        QString title;
        QString subtitle;
        // The server's change against the previous purchase; empty when none or 0.
        QString change;
        Trend trend = Trend::None;
    };

    CostHistoryFlow(ProviderContainer& container, QString productId, std::optional<QString> title,
                    QObject* parent = nullptr);

    // The given title, or "Historial de costos".
    QString title() const;
    const QString& productId() const { return m_productId; }

    // Loads the history once (later calls do nothing): for an admin of the current business the server's
    // purchases, newest first; anybody else gets "Solo el administrador puede ver los costos." and no call is
    // made.
    QCoro::Task<> load();
    LoadState loadState() const { return m_state; }
    // Why loading failed, as the placeholder says it.
    const QString& failureText() const { return m_failure; }
    const QList<CostEntry>& entries() const { return m_entries; }

    CostPeriod period() const { return m_period; }
    void setPeriod(CostPeriod period);

    // --- the summary card
    QString lastCostText() const;
    // "+5,5 % desde la compra anterior"; empty when the newest purchase has no change or 0.
    QString lastChangeText() const;
    Trend lastTrend() const;
    // "Tu costo ahora" for the "last" method, "Costo promedio actual" otherwise.
    QString currentCostCaption() const;
    // The product's current cost, "—" while unknown.
    QString currentCostText() const;
    QString cheapestText() const;
    QString dearestText() const;

    // --- the period card
    QList<PeriodBucket> buckets() const;
    // False when nothing was bought in the shown periods: the card says "Aún no has comprado este producto".
    bool hasPeriodPurchases() const;
    QList<PeriodRow> periodRows() const;

    // --- the chart (only with two or more purchases) and the cards
    bool showsChart() const { return m_entries.size() >= 2; }
    // The six newest entries, oldest first.
    QList<ChartBar> chartBars() const;
    QList<PurchaseCard> purchaseCards() const;

signals:
    void changed();

private:
    ProviderContainer& m_container;
    QString m_productId;
    std::optional<QString> m_title;
    LoadState m_state = LoadState::NotStarted;
    QString m_failure;
    QList<CostEntry> m_entries;
    CostPeriod m_period = CostPeriod::Month;
    std::vector<ProviderSubscription> m_subscriptions;
};

} // namespace verallo

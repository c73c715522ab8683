/*
 * Loads a product's purchase costs once and turns them into the texts, rows and bars of the cost
 * history. The entries are kept newest first, and the last cost, the chart and the cards depend on
 * that order. Nothing derived is stored: each getter works from the entries, the chosen period and
 * the providers when called, and changed() tells the view to ask again. The current cost comes
 * from its own provider, so it can be shown without the history.
 */
#include "features/products/ui/cost_history_flow.h"

#include "app/errors/friendly_error.h"
#include "core/backend/backend_errors.h"
#include "core/errors.h"
#include "core/money/money.h"
#include "core/providers.h"
#include "core/time/clock.h"
#include "core/time/spanish_dates.h"
#include "features/products/data/products_providers.h"

#include <QPointer>

#include <algorithm>

namespace verallo {

namespace {

const QString kAdminOnly = QStringLiteral("Solo el administrador puede ver los costos.");
const QString kNeedsConnection = QStringLiteral("Necesitas conexión para ver el historial de costos.");
// The chart holds the six newest purchases.
constexpr int kChartEntries = 6;
// A change smaller than this, in percent, gets no arrow in the period rows.
const Decimal kVisibleChange = Decimal::parse("0.05");

CostHistoryFlow::Trend trendOf(const Decimal& change) {
    if (change.isZero())
        return CostHistoryFlow::Trend::None;
    return change > Decimal(0) ? CostHistoryFlow::Trend::Up : CostHistoryFlow::Trend::Down;
}

// Rethrowing is how the type of a stored exception is found. Transport failures and timeouts
// become the request for a connection; the rest go to friendlyError.
QString failureTextOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const TransportException&) {
        return kNeedsConnection;
    } catch (const TimeoutException&) {
        return kNeedsConnection;
    } catch (...) {
        return friendlyError(error);
    }
}

// The initial cost is tested first, so it keeps its own label even if it carries a supplier. A
// missing or empty supplier falls back to "Compra".
QString sourceLabel(const CostEntry& entry) {
    if (entry.source == QLatin1String("initial"))
        return QStringLiteral("Al crear el producto");
    if (entry.supplier && !entry.supplier->isEmpty())
        return *entry.supplier;
    return QStringLiteral("Compra");
}

} // namespace

CostHistoryFlow::CostHistoryFlow(ProviderContainer& container, QString productId,
                                 std::optional<QString> title, QObject* parent)
    : QObject(parent), m_container(container), m_productId(std::move(productId)), m_title(std::move(title)) {
    // Both providers feed the current cost and its caption, which are read afresh on each call, so
    // announcing the change is enough.
    const auto changedLater = [this](const auto&) { emit changed(); };
    m_subscriptions.push_back(m_container.listen(costMethodProvider, changedLater));
    m_subscriptions.push_back(m_container.listen(productCostsProvider, changedLater));
}

QString CostHistoryFlow::title() const {
    return m_title.value_or(QStringLiteral("Historial de costos"));
}

QCoro::Task<> CostHistoryFlow::load() {
    // Only the first call loads. Later ones return at once, whether the first is still running,
    // has finished or has failed.
    if (m_state != LoadState::NotStarted)
        co_return;
    m_state = LoadState::Loading;
    emit changed();
    QPointer<CostHistoryFlow> self(this);
    ProviderContainer* container = &m_container;
    // Copied before the wait, because the flow and its members may be destroyed while the history
    // is being fetched.
    const QString productId = m_productId;
    QList<CostEntry> entries;
    std::optional<QString> failure;
    try {
        const std::optional<Membership> membership = co_await container->readFuture(membershipProvider);
        // The role is checked before the repository is asked, so a user who is not an
        // administrator gets the refusal without a request for costs.
        if (!membership || membership->role() != QLatin1String("admin")) {
            failure = kAdminOnly;
        } else {
            std::shared_ptr<ProductRepository> repository = container->read(productRepositoryProvider);
            entries = co_await repository->costHistory(membership->businessId(), productId);
        }
    } catch (...) {
        failure = failureTextOf(std::current_exception());
    }
    if (!self)
        co_return;
    if (failure) {
        m_state = LoadState::Failed;
        m_failure = *failure;
    } else {
        m_state = LoadState::Loaded;
        m_entries = entries;
    }
    emit changed();
}

void CostHistoryFlow::setPeriod(CostPeriod period) {
    if (period == m_period)
        return;
    m_period = period;
    emit changed();
}

QString CostHistoryFlow::lastCostText() const {
    return m_entries.isEmpty() ? QString() : costPaidText(m_entries.first());
}

QString CostHistoryFlow::lastChangeText() const {
    // A trend other than None also proves that there is a first entry and that it has a change,
    // which makes the reads below valid.
    if (lastTrend() == Trend::None)
        return {};
    return costChangeText(*m_entries.first().pctChangeVsPrevious) +
           QStringLiteral(" desde la compra anterior");
}

CostHistoryFlow::Trend CostHistoryFlow::lastTrend() const {
    if (m_entries.isEmpty() || !m_entries.first().pctChangeVsPrevious)
        return Trend::None;
    return trendOf(*m_entries.first().pctChangeVsPrevious);
}

QString CostHistoryFlow::currentCostCaption() const {
    const AsyncValue<QString> method = m_container.read(costMethodProvider);
    const std::optional<QString>& value = method.valueOrNull();
    // Anything but a loaded "last" gives the average caption, including the time while the method
    // is still loading.
    return value && *value == QLatin1String("last") ? QStringLiteral("Tu costo ahora")
                                                    : QStringLiteral("Costo promedio actual");
}

QString CostHistoryFlow::currentCostText() const {
    const AsyncValue<std::map<QString, Decimal>> costs = m_container.read(productCostsProvider);
    if (const std::optional<std::map<QString, Decimal>>& map = costs.valueOrNull()) {
        const auto found = map->find(m_productId);
        // A product without a known cost shows the same dash as costs that have not loaded, never
        // a zero.
        if (found != map->end())
            return Money::cup(found->second);
    }
    return QStringLiteral("—");
}

QString CostHistoryFlow::cheapestText() const {
    // Without entries min_element would return the end iterator, which must not be read.
    if (m_entries.isEmpty())
        return {};
    const auto lowest =
        std::min_element(m_entries.begin(), m_entries.end(),
                         [](const auto& a, const auto& b) { return a.unitCostCup < b.unitCostCup; });
    return Money::cup(lowest->unitCostCup);
}

QString CostHistoryFlow::dearestText() const {
    if (m_entries.isEmpty())
        return {};
    const auto highest =
        std::max_element(m_entries.begin(), m_entries.end(),
                         [](const auto& a, const auto& b) { return a.unitCostCup < b.unitCostCup; });
    return Money::cup(highest->unitCostCup);
}

QList<PeriodBucket> CostHistoryFlow::buckets() const {
    return groupPurchases(m_entries, m_period, appClock().now());
}

bool CostHistoryFlow::hasPeriodPurchases() const {
    const QList<PeriodBucket> all = buckets();
    // Judged by the money spent and not by the number of purchases, so periods whose cost is zero
    // do not count.
    return std::any_of(all.begin(), all.end(), [](const PeriodBucket& b) { return b.cost > Decimal(0); });
}

QList<CostHistoryFlow::PeriodRow> CostHistoryFlow::periodRows() const {
    const QList<PeriodBucket> all = buckets();
    // The largest cost sets the scale for the bars, so it has to be known before the first row is
    // made.
    Decimal largest(0);
    for (const PeriodBucket& bucket : all)
        largest = std::max(largest, bucket.cost);
    QList<PeriodRow> rows;
    for (int i = 0; i < all.size(); ++i) {
        const PeriodBucket& bucket = all[i];
        PeriodRow row;
        row.label = periodLabel(m_period, bucket.start);
        row.hasPurchases = bucket.purchases > 0;
        if (!row.hasPurchases) {
            row.amount = QStringLiteral("Sin compras");
            rows.append(row);
            continue;
        }
        row.amount = Money::cup(bucket.cost);
        // With a largest cost of 200, a period of 50 fills 0.25 of the bar, and one of 1 would
        // fill 0.005 but is raised to 0.02 so that it remains visible. The test for zero avoids a
        // division by zero when no period cost anything.
        row.fill = largest > Decimal(0) ? std::clamp((bucket.cost / largest).toDouble(), 0.02, 1.0) : 0.02;
        row.detail = Money::qty(bucket.quantity) + QStringLiteral(" uds. · prom. ");
        if (const std::optional<Decimal> average = bucket.avgCost())
            row.detail += Money::amount(Money::round(*average, 0));
        row.detail += QStringLiteral(" c/u");
        // The change is compared before rounding. One of 0.04 percent would round to 0.0, and the
        // limit keeps an arrow from standing next to it.
        if (const std::optional<Decimal> change = avgChangeVsPrevious(all, i);
            change && change->abs() >= kVisibleChange) {
            row.trend = *change > Decimal(0) ? Trend::Up : Trend::Down;
            row.change = (row.trend == Trend::Up ? QStringLiteral("▲ ") : QStringLiteral("▼ ")) +
                         costChangeText(Money::round(*change, 1));
        }
        rows.append(row);
    }
    return rows;
}

QList<CostHistoryFlow::ChartBar> CostHistoryFlow::chartBars() const {
    if (!showsChart())
        return {};
    QList<CostEntry> newest = m_entries.mid(0, kChartEntries);
    // The entries come newest first and the bars run from oldest to newest, so the six taken are
    // turned round; the last bar is then the newest purchase.
    std::reverse(newest.begin(), newest.end());
    Decimal top(0);
    for (const CostEntry& entry : newest)
        top = std::max(top, entry.unitCostCup);
    QList<ChartBar> bars;
    for (int i = 0; i < newest.size(); ++i) {
        ChartBar bar;
        bar.date = spanishShortDay(newest[i].at.toLocalTime().date());
        // Shares are relative to the dearest of the bars shown, not of the whole history. Costs of
        // 60, 90 and 120 give 0.5, 0.75 and 1.0.
        bar.share = top > Decimal(0) ? std::clamp((newest[i].unitCostCup / top).toDouble(), 0.0, 1.0) : 0.0;
        bar.newest = i == newest.size() - 1;
        bars.append(bar);
    }
    return bars;
}

QList<CostHistoryFlow::PurchaseCard> CostHistoryFlow::purchaseCards() const {
    QList<PurchaseCard> cards;
    for (const CostEntry& entry : m_entries) {
        PurchaseCard card;
        card.title = costPaidText(entry);
        // The moment is turned into local time before its date is taken, since a purchase near
        // midnight could otherwise show the neighbouring day.
        card.subtitle = spanishShortDate(entry.at.toLocalTime().date()) + QStringLiteral(" · ") +
                        Money::qty(entry.quantity) + QStringLiteral(" uds. · ") + sourceLabel(entry);
        // The first purchase has nothing to compare with and an equal cost gives zero; in both
        // cases the card gets no change text.
        if (entry.pctChangeVsPrevious && !entry.pctChangeVsPrevious->isZero()) {
            card.change = costChangeText(*entry.pctChangeVsPrevious);
            card.trend = trendOf(*entry.pctChangeVsPrevious);
        }
        cards.append(card);
    }
    return cards;
}

} // namespace verallo

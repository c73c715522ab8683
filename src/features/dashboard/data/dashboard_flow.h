#pragma once

#include "core/async/cancel_handle.h"
#include "core/providers.h"
#include "core/state/state.h"
#include "features/dashboard/dashboard_services.h"
#include "features/dashboard/data/first_steps.h"
#include "features/dashboard/data/home_actions.h"
#include "features/exchange_rates/data/exchange_rate.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace verallo {

// One of the month's best sellers as the dashboard lists it.
struct BestSeller {
    int rank = 0;
    QString name;
    // "12,5 u.", "3 u.".
    QString units;

    bool operator==(const BestSeller& other) const = default;
};

// Everything the dashboard shows, worked out from what it watches; both layouts read it.
struct DashboardView {
    enum class Today { Loading, Error, Data };

    bool admin = false;
    // The business's name, or "Verallo".
    QString title = QStringLiteral("Verallo");
    // " · martes 15 de diciembre": the shop's date.
    QString dateText;
    // "martes": the shop's weekday, as the goal speaks of it.
    QString weekday;
    // Neither figure came from the offline copy and today's did not fail.
    bool live = true;
    // "En línea" or "Sin internet".
    QString statusText;
    // While not live: "Cifras guardadas de las 10:15" or "Cifras sin conexión: puedes seguir vendiendo".
    QString figuresNote;
    DashboardCounters counters;
    std::optional<QString> badge;

    // Today: loading is "loading with nothing to show yet".
    Today today = Today::Loading;
    // With a summary.
    std::optional<int> count;
    // "1.250 CUP"; "—" when today failed, "…" while it loads; 0 without a membership.
    QString totalText;
    // With a summary: the total in dollars, or "— USD" without a usable rate.
    std::optional<QString> usdText;
    // With a summary of at least one sale.
    std::optional<QString> averageText;
    // For an administrator with a summary and a weekday average.
    std::optional<int> goalPercent;
    // For an administrator with a summary whose weekday average came back empty.
    bool goalPending = false;
    int streak = 0;

    // The wide layout's figures: "Ventas de hoy" ("…" while loading) with "venta"/"ventas", "Promedio por
    // venta" ("—" without one) with "N % de un día normal", and "Tasa del dólar".
    QString countText;
    std::optional<QString> countSub;
    QString averageValue;
    std::optional<QString> averageSub;
    QString rateValue;
    QString rateSub;
    // The narrow layout's rate card.
    QString rateTitle;
    QString rateSubtitle;

    bool hasReport = false;
    // "…" without a report; the captions only with one.
    QString weekValue;
    QString monthValue;
    std::optional<QString> weekCaption;
    std::optional<QString> monthCaption;
    // "Ganancia del mes" and "Gastos del mes": an administrator's, once the month's profit is known.
    bool showsProfit = false;
    QString profitValue;
    bool profitNegative = false;
    QString expensesValue;
    QList<BestSeller> bestSellers;

    // The facts of the first-steps card when it is due.
    std::optional<FirstStepsFacts> firstSteps;
    QList<QuickAction> actions;
    QList<AttentionTile> tiles;

    bool operator==(const DashboardView& other) const = default;
};

// The longest the stock counters wait for the figures' first answers before the product list is read.
inline constexpr Millis kProductsGrace{2000};

// The state of the dashboard for both its layouts. It watches the membership, today's summary, the
// dashboard report, the pending catalogue orders, the unsent operations and the current rate, the products
// once today's summary and the report answered (or kProductsGrace passed), the payment configuration only for
// a seller and the weekday average only for an administrator once today is known, and works the view out
// again on every change.
class DashboardFlow : public QObject {
    Q_OBJECT
public:
    explicit DashboardFlow(ProviderContainer& container, HomeNavigation navigation = {},
                           QObject* parent = nullptr);

    ProviderContainer& container() const { return m_container; }
    const DashboardView& view() const { return m_view; }
    // The router's, unless another was given.
    const HomeNavigation& navigation() const { return m_navigation; }

    // The pull, F5 and the refresh button: one forced sync run of the business when there is one, then
    // today's summary, the report, the pending orders and the rate read again. Resumes once the run is over
    // (its errors are the sync's own to report).
    QCoro::Task<> refresh();
    bool isRefreshing() const { return m_refreshing; }

    void push(const QString& location);
    void go(const QString& location);

    // "Anotar gasto" once the open shift is known: the cash-out sheet or a page. None when the shift could
    // not be read, or the flow went meanwhile.
    QCoro::Task<std::optional<ExpenseStep>> expenseStep();

signals:
    void changed();

private:
    // Works the view out at the next turn of the event loop, once however many changes arrived.
    void schedule();
    void read();
    void follow(bool admin, bool todayKnown, bool figuresIn);
    void followProducts();

    ProviderContainer& m_container;
    HomeNavigation m_navigation;
    DashboardView m_view;
    std::vector<ProviderSubscription> m_subscriptions;
    ProviderSubscription m_config;
    ProviderSubscription m_average;
    ProviderSubscription m_products;
    CancelHandle m_productsGrace;
    bool m_refreshing = false;
    bool m_scheduled = false;
};

// The view of the dashboard for the values given, as DashboardFlow works it out; `today` is the shop's
// date and `now` the current instant.
struct DashboardInputs {
    std::optional<Membership> membership;
    AsyncValue<std::optional<TodaySummary>> today = AsyncValue<std::optional<TodaySummary>>::loading();
    AsyncValue<std::optional<DashboardReport>> report = AsyncValue<std::optional<DashboardReport>>::loading();
    int pendingOrders = 0;
    std::optional<QList<Product>> products;
    QList<OutboxOp> unsynced;
    std::optional<ExchangeRate> rate;
    bool sellersCanWithdraw = false;
    bool sellersCanReceive = false;
    // Loading while it has not answered.
    AsyncValue<std::optional<Decimal>> average = AsyncValue<std::optional<Decimal>>::loading();
};
DashboardView dashboardView(const DashboardInputs& inputs, const QDate& today, const QDateTime& now);

} // namespace verallo

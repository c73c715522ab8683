/*
 * Turns the state of many providers into one DashboardView and tells its listeners when that view
 * differs from the last. Provider changes go through schedule, which queues a single read; read
 * gathers the inputs, adjusts the optional subscriptions through follow and has dashboardView
 * compute the texts. That function and its helpers take the inputs and the time as arguments and
 * touch no provider. The flow also runs the manual refresh, opens other pages and works out the
 * first step of an expense.
 */
#include "features/dashboard/data/dashboard_flow.h"

#include "app/router/app_routes.h"
#include "app/router/router.h"
#include "core/async/fire_and_forget.h"
#include "core/async/shared_future.h"
#include "core/logging/log.h"
#include "core/money/money.h"
#include "core/sync/sync_service.h"
#include "core/time/business_time.h"
#include "core/time/clock.h"
#include "core/time/spanish_dates.h"
#include "features/exchange_rates/data/exchange_rate_providers.h"
#include "features/orders/data/orders_providers.h"
#include "features/payments/data/payments_providers.h"
#include "features/products/data/products_providers.h"
#include "features/shifts/data/shift_controller.h"

#include <QPointer>
#include <QSet>

namespace verallo {

namespace {

const QString kLoadingText = QStringLiteral("…");
const QString kMissingText = QStringLiteral("—");

QString salesWord(int count) {
    return count == 1 ? QStringLiteral("venta") : QStringLiteral("ventas");
}

// The location is taken by value because the coroutine may still need it after the caller's string
// is gone. Without a router the task simply ends.
QCoro::Task<> pushAbove(ProviderContainer* container, QString location) {
    if (Router* router = container->read(routerProvider))
        co_await router->push(std::move(location));
}

// Both functions keep the container's address, so it must outlive them.
HomeNavigation routerNavigation(ProviderContainer& container) {
    ProviderContainer* scope = &container;
    return {[scope](QString location) { return pushAbove(scope, std::move(location)); },
            [scope](QString location) {
                if (Router* router = scope->read(routerProvider))
                    router->go(location);
            }};
}

// Today's figures: the summary when there is one (an error hides what an earlier read gave).
void readToday(DashboardView& view, const DashboardInputs& inputs) {
    const AsyncValue<std::optional<TodaySummary>>& today = inputs.today;
    // The provider's value is itself optional. Flattening it makes "not loaded" and "loaded, but
    // no membership" the same here, so the state below is taken from the AsyncValue instead.
    const std::optional<TodaySummary> summary =
        today.hasError() ? std::nullopt : today.valueOrNull().value_or(std::nullopt);
    if (today.hasError())
        view.today = DashboardView::Today::Error;
    else if (today.hasValue())
        view.today = DashboardView::Today::Data;
    else
        view.today = DashboardView::Today::Loading;

    if (view.today == DashboardView::Today::Error)
        view.totalText = kMissingText;
    else if (view.today == DashboardView::Today::Loading)
        view.totalText = kLoadingText;
    else
        view.totalText = Money::cup(summary ? summary->total : Decimal(0));
    view.countText = view.today == DashboardView::Today::Loading
                         ? kLoadingText
                         : QString::number(summary ? summary->count : 0);
    // Everything below needs real figures; without them the view keeps its defaults, and
    // dashboardView puts a dash for the missing average.
    if (!summary)
        return;
    view.count = summary->count;
    view.countSub = salesWord(summary->count);
    const std::optional<Decimal> rate =
        inputs.rate ? std::optional<Decimal>(inputs.rate->cupPerUsd()) : std::nullopt;
    view.usdText = Money::usd(Money::cupToUsd(summary->total, rate));
    // With no sales there is nothing to divide by, so the average stays unset.
    if (summary->count > 0)
        view.averageText = Money::cup(averageSale(summary->total, summary->count));
    if (view.admin) {
        const std::optional<Decimal> average = inputs.average.valueOrNull().value_or(std::nullopt);
        view.goalPercent = dayGoalPercent(summary->total, average);
        // Pending means the average was read and holds no figure; while it is loading or failed
        // this is false. The hasValue test must come first, since the right side dereferences the
        // value.
        view.goalPending = inputs.average.hasValue() && !inputs.average.valueOrNull()->has_value();
    }
}

// Writes the rate in short form for the figure and in long form for its row. Without a rate the
// hint depends on the role, so view.admin must already be set.
void readRate(DashboardView& view, const DashboardInputs& inputs, const QDateTime& now) {
    const std::optional<ExchangeRate>& rate = inputs.rate;
    if (!rate) {
        view.rateValue = kMissingText;
        view.rateSub = QStringLiteral("Sin tasa");
        view.rateTitle = QStringLiteral("Sin tasa de cambio");
        view.rateSubtitle = view.admin ? QStringLiteral("Toca para escribir la tasa de hoy")
                                       : QStringLiteral("El administrador aún no la ha puesto");
        return;
    }
    const QString source = rate->isManual() ? QStringLiteral("Manual") : QStringLiteral("elTOQUE");
    view.rateValue = Money::cup(rate->cupPerUsd());
    view.rateSub = source;
    view.rateTitle = QStringLiteral("1 USD = ") + Money::cup(rate->cupPerUsd());
    view.rateSubtitle = source + QStringLiteral(" · ") +
                        rate->fetchedAt().toLocalTime().toString(QStringLiteral("dd/MM HH:mm"));
    // Only a fetched rate is marked as outdated; a manual one keeps its plain subtitle whatever
    // its age.
    if (!rate->isManual() && rate->isStale(now))
        view.rateSubtitle += QStringLiteral(" · desactualizada");
}

// Without a report the week and month show the loading mark, whether it is still being read or
// failed, and the captions and best sellers stay unset.
void readReport(DashboardView& view, const std::optional<DashboardReport>& report) {
    view.hasReport = report.has_value();
    if (!report) {
        view.weekValue = kLoadingText;
        view.monthValue = kLoadingText;
        return;
    }
    view.weekValue = Money::cup(report->week.revenue());
    view.monthValue = Money::cup(report->month.revenue());
    view.weekCaption = QString::number(report->week.salesCount()) + QStringLiteral(" ventas");
    view.monthCaption = QString::number(report->month.salesCount()) + QStringLiteral(" ventas");
    // Profit and expenses need both an administrator and a month that carries profit, so a
    // seller's view never receives these amounts.
    if (view.admin && report->month.hasProfit()) {
        const Decimal net = report->month.netProfit().value_or(Decimal(0));
        view.showsProfit = true;
        view.profitValue = Money::cup(net);
        view.profitNegative = net.isNegative();
        view.expensesValue = Money::cup(report->month.expenses().value_or(Decimal(0)));
    }
    for (qsizetype i = 0; i < report->topProducts.size(); ++i) {
        const TopProduct& product = report->topProducts[i];
        view.bestSellers.append(
            {int(i) + 1, product.name, Money::qty(product.units) + QStringLiteral(" u.")});
    }
}

// Collects the days with sales and leaves the counting to sellingStreak. Week and month can hold
// the same day, which the set keeps once. Today is added from its own count: with report rows for
// Monday and Tuesday and 2 sales today, Wednesday, the set has three days.
int streakOf(const std::optional<DashboardReport>& report, const std::optional<int>& count,
             const QDate& today) {
    QSet<QDate> days;
    if (report)
        for (const ReportTotals* totals : {&report->week, &report->month})
            for (const ReportRow& row : totals->rows())
                if (row.salesCount > 0)
                    days.insert(row.period.date());
    if (count.value_or(0) > 0)
        days.insert(today);
    return sellingStreak(days, today);
}

} // namespace

// The order matters: the role is set first because the helpers read it, and readToday runs before
// the average, goal, streak and first steps, which use what it wrote.
DashboardView dashboardView(const DashboardInputs& inputs, const QDate& today, const QDateTime& now) {
    DashboardView view;
    view.admin = inputs.membership && inputs.membership->isAdmin();
    if (inputs.membership)
        view.title = inputs.membership->name();
    view.dateText = QStringLiteral(" · ") + spanishLongDay(today);
    view.weekday = spanishWeekdayName(today.dayOfWeek());

    const std::optional<DashboardReport> report =
        inputs.report.hasError() ? std::nullopt : inputs.report.valueOrNull().value_or(std::nullopt);
    readToday(view, inputs);
    const std::optional<TodaySummary> summary =
        inputs.today.hasError() ? std::nullopt : inputs.today.valueOrNull().value_or(std::nullopt);
    // One saved copy, of today or of the report, is enough to show the whole page as offline.
    // While today's figures are still loading there is neither an error nor a copy, so the page
    // starts as online.
    const bool saved = (summary && summary->savedAt) || (report && report->savedAt);
    view.live = !inputs.today.hasError() && !saved;
    view.statusText = view.live ? QStringLiteral("En línea") : QStringLiteral("Sin internet");
    // A summary with a saved time gives its hour, as in "Cifras guardadas de las 14:05"; otherwise
    // the note only says that there is no connection.
    if (!view.live)
        view.figuresNote = QStringLiteral("Cifras ") +
                           (summary && summary->savedAt
                                ? QStringLiteral("guardadas de las ") +
                                      summary->savedAt->toLocalTime().toString(QStringLiteral("HH:mm"))
                                : QStringLiteral("sin conexión: puedes seguir vendiendo"));

    // For the counters a product list not yet read counts as empty. The first steps below test
    // inputs.products itself, so that a list still loading is not taken for a shop without
    // products.
    const QList<Product> products = inputs.products.value_or(QList<Product>{});
    view.counters = dashboardCounters(inputs.unsynced, products, inputs.pendingOrders);
    view.badge = outboxBadgeText(view.counters);
    view.actions = quickActions(view.admin, inputs.sellersCanWithdraw, inputs.sellersCanReceive);
    view.tiles = attentionTiles(view.counters);

    view.averageValue = view.averageText.value_or(kMissingText);
    if (view.goalPercent)
        view.averageSub = QString::number(*view.goalPercent) + QStringLiteral(" % de un día normal");
    readRate(view, inputs, now);
    readReport(view, report);
    view.streak = streakOf(report, view.count, today);

    if (view.admin && inputs.products) {
        const int todayCount = view.count.value_or(0);
        // A quiet shop needs a report that says so: zero sales today and zero this month. With the
        // report unknown, only an empty product list brings the first steps.
        const bool quiet = todayCount == 0 && report && report->month.salesCount() == 0;
        if (products.isEmpty() || quiet)
            view.firstSteps = FirstStepsFacts{!products.isEmpty(),
                                              todayCount > 0 || (report && report->month.salesCount() > 0),
                                              inputs.rate.has_value()};
    }
    return view;
}

// The given navigation is used only when it has a push function; otherwise the router's pair
// replaces it whole, including a go that was given.
DashboardFlow::DashboardFlow(ProviderContainer& container, HomeNavigation navigation, QObject* parent)
    : QObject(parent), m_container(container),
      m_navigation(navigation.push ? std::move(navigation) : routerNavigation(container)) {
    const auto changed = [this](const auto&) { schedule(); };
    m_subscriptions.push_back(container.listen(membershipProvider, changed));
    m_subscriptions.push_back(container.listen(todaySummaryProvider, changed));
    m_subscriptions.push_back(container.listen(dashboardReportProvider, changed));
    m_subscriptions.push_back(container.listen(pendingOrdersCountProvider, changed));
    m_subscriptions.push_back(container.listen(unsyncedOpsProvider, changed));
    m_subscriptions.push_back(container.listen(currentRateProvider, changed));
    // The product list feeds the stock counters only, and it is the longest read of a large shop: it shares
    // the device's database and the UI thread with the figures' reads and their offline copies, so it is
    // asked for once the figures answered, or after kProductsGrace when they are slow to.
    m_productsGrace = appClock().singleShot(kProductsGrace, [this] { followProducts(); });
    // The first read does not wait for a provider to change. Nobody can be connected yet, so its
    // signal is not heard.
    read();
}

// Joins a burst of changes into one read: if five providers change before the event loop runs, the
// first queues the read and the other four return. The queued call is tied to this object, so it
// is dropped if the flow is destroyed first.
void DashboardFlow::schedule() {
    if (m_scheduled)
        return;
    m_scheduled = true;
    QMetaObject::invokeMethod(
        this, [this] { read(); }, Qt::QueuedConnection);
}

// Can be called on every read, since an active subscription ends it at once. It is reached by the
// timer or by the figures' arrival, and whichever comes first cancels the wait. The schedule at
// the end gets the products into the view even if their provider does not change again.
void DashboardFlow::followProducts() {
    if (m_products.isActive())
        return;
    m_productsGrace.cancel();
    m_products = m_container.listen(productsProvider, [this](const auto&) { schedule(); });
    schedule();
}

// Opens and closes the subscriptions that depend on the role, and is run on each read so that a
// change of role corrects them. Testing isActive keeps it from subscribing twice.
void DashboardFlow::follow(bool admin, bool todayKnown, bool figuresIn) {
    const auto changed = [this](const auto&) { schedule(); };
    if (figuresIn)
        followProducts();
    // A seller's actions follow the shop's permissions; an administrator's goal follows the weekday average.
    if (!admin && !m_config.isActive())
        m_config = m_container.listen(paymentConfigProvider, changed);
    else if (admin && m_config.isActive())
        m_config.close();
    // The goal compares today's total with the average, so the average is not asked for until
    // today has a value.
    const bool average = admin && todayKnown;
    if (average && !m_average.isActive())
        m_average = m_container.listen(weekdayAverageProvider, changed);
    else if (!average && m_average.isActive())
        m_average.close();
}

void DashboardFlow::read() {
    // Cleared before anything is read, so a change that arrives during this read can queue
    // another.
    m_scheduled = false;
    DashboardInputs inputs;
    inputs.membership = m_container.read(membershipProvider).valueOrNull().value_or(std::nullopt);
    inputs.today = m_container.read(todaySummaryProvider);
    const bool admin = inputs.membership && inputs.membership->isAdmin();
    const AsyncValue<QList<OutboxOp>> unsynced = m_container.read(unsyncedOpsProvider);
    inputs.report = m_container.read(dashboardReportProvider);
    // A build that a newer one replaced before it read gives none for a moment: with a membership, that
    // is not yet an answer.
    const bool member = inputs.membership.has_value();
    // An error counts as an answer, so a failed figure does not hold back the products. Without a
    // membership a loaded but empty value is enough; with one it must hold something.
    const auto answered = [member](const auto& value) {
        if (value.hasError())
            return true;
        const auto known = value.valueOrNull();
        return known && (!member || known->has_value());
    };
    // This must come before the reads below, which look at a provider only if its subscription is
    // active. The products can thus be opened and read in the same pass.
    follow(admin, inputs.today.hasValue(), answered(inputs.today) && answered(inputs.report));
    inputs.pendingOrders = m_container.read(pendingOrdersCountProvider).valueOrNull().value_or(0);
    if (m_products.isActive())
        inputs.products = m_container.read(productsProvider).valueOrNull();
    inputs.unsynced = unsynced.valueOrNull().value_or(QList<OutboxOp>{});
    inputs.rate = m_container.read(currentRateProvider).valueOrNull().value_or(std::nullopt);
    if (m_config.isActive()) {
        const std::optional<PaymentConfig> config = m_container.read(paymentConfigProvider).valueOrNull();
        inputs.sellersCanWithdraw = config && config->sellersCanWithdraw;
        inputs.sellersCanReceive = config && config->sellersCanReceive;
    }
    if (m_average.isActive())
        inputs.average = m_container.read(weekdayAverageProvider);
    const QDateTime now = appClock().now();
    DashboardView next = dashboardView(inputs, businessNow().date(), now);
    // An equal view ends here, so listeners redraw only for a visible difference.
    if (next == m_view)
        return;
    m_view = std::move(next);
    emit changed();
}

// Syncs first and invalidates afterwards, so that the new reads can include what the sync sent.
// The flow may be destroyed during the wait, hence the guard and the container's address kept
// outside the object.
QCoro::Task<> DashboardFlow::refresh() {
    QPointer<DashboardFlow> self(this);
    ProviderContainer* container = &m_container;
    m_refreshing = true;
    emit changed();
    const std::optional<Membership> membership = loadedMembership(*container);
    if (membership) {
        try {
            std::shared_ptr<SyncService> sync = container->read(syncServiceProvider);
            if (sync)
                co_await sync->run(membership->businessId(), true);
        } catch (...) {
            // The sync service tells of its own failures through its status.
            qCInfo(lcSync).noquote() << "the dashboard's sync run failed:"
                                     << errorLogText(std::current_exception());
        }
    }
    // Past the wait no member may be touched until this test has passed.
    if (!self)
        co_return;
    container->invalidate(todaySummaryProvider);
    container->invalidate(dashboardReportProvider);
    container->invalidate(pendingOrdersCountProvider);
    container->invalidate(currentRateProvider);
    // The invalidations are not awaited, so refreshing ends before the new figures arrive; those
    // come later through the subscriptions and read.
    m_refreshing = false;
    emit changed();
}

void DashboardFlow::push(const QString& location) {
    // Nobody waits for the page's task, so it is handed over with a text that names the location.
    if (m_navigation.push)
        fireAndForget(m_navigation.push(location), lcApp(), QStringLiteral("opening ") + location);
}

void DashboardFlow::go(const QString& location) {
    if (m_navigation.go)
        m_navigation.go(location);
}

// Gives nothing when the shift could not be read or the flow is gone, which is different from
// knowing that no shift is open. The role is copied before the wait, so the answer uses the one at
// the time of the call.
QCoro::Task<std::optional<ExpenseStep>> DashboardFlow::expenseStep() {
    QPointer<DashboardFlow> self(this);
    ProviderContainer* container = &m_container;
    const bool admin = m_view.admin;
    std::optional<ShiftInfo> shift;
    try {
        shift = co_await knownShift(*container);
    } catch (...) {
        qCWarning(lcApp).noquote() << "the open shift could not be read:"
                                   << errorLogText(std::current_exception());
        co_return std::nullopt;
    }
    if (!self)
        co_return std::nullopt;
    // The qualified name is needed because this method hides the free function of the same name.
    co_return verallo::expenseStep(admin, shift.has_value());
}

} // namespace verallo

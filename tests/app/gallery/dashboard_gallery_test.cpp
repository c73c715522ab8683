/*
 * Takes gallery pictures of the dashboard for an administrator, a seller, a new shop, a first
 * frame still waiting for its figures, and two pages with an explanation open. Each test describes
 * a day as a Shop, which over() turns into provider overrides, and shootPage() gets a builder that
 * makes the screen over the resulting container. shootBoth() does this for a narrow and a wide
 * layout. Which sections are unfolded is kept in accordionMemory(), outside the fixture, so tests
 * that set it before building the screen clear it afterwards.
 */
#include "gallery_support.h"
#include "screen_gallery.h"

#include "app/ui/accordion_section.h"
#include "app/ui/help_note.h"
#include "app/ui/soft_dialog.h"
#include "core/async/shared_future.h"
#include "core/providers.h"
#include "core/time/business_time.h"
#include "features/dashboard/dashboard_services.h"
#include "features/dashboard/ui/dashboard_bodies.h"
#include "features/dashboard/ui/dashboard_screen.h"
#include "features/dashboard/ui/goal_ring.h"
#include "features/exchange_rates/data/exchange_rate_providers.h"
#include "features/notices/data/notice_center.h"
#include "features/orders/data/orders_providers.h"
#include "features/payments/data/payments_providers.h"
#include "features/products/data/products_providers.h"
#include "support/business_time_guard.h"

#include <QCursor>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

// Tuesday 15 December 2026, 15:30 in Havana.
const QDateTime kNow(QDate(2026, 12, 15), QTime(20, 30), Qt::UTC);

// One day of the report, with the other amounts derived from the revenue: two thirds is cost, one
// third gross profit, and a flat 150 of expenses comes off that. row(2, 8, "9800") is 13 December
// with 8 sales, a cost of about 6533.33, a gross profit of 3266.67 and a net profit of 3116.67.
ReportRow row(int daysAgo, int count, const char* revenue) {
    ReportRow made;
    made.period = QDateTime(QDate(2026, 12, 15).addDays(-daysAgo), QTime(0, 0), Qt::UTC);
    made.salesCount = count;
    made.revenueCup = Decimal::parse(revenue);
    made.costCup = Decimal::parse(revenue) * Decimal(2) / Decimal(3);
    made.grossProfitCup = Decimal::parse(revenue) / Decimal(3);
    made.expensesCup = Decimal(150);
    made.netProfitCup = Decimal::parse(revenue) / Decimal(3) - Decimal(150);
    return made;
}

// The id is made from the status alone, so two operations with the same status in one list would
// share an id. busy() lists one Pending and one Conflict.
OutboxOp op(OutboxStatus status) {
    OutboxOp made;
    made.id = QStringLiteral("op-%1").arg(int(status));
    made.kind = QStringLiteral("create_sale");
    made.payload = QStringLiteral("{}");
    made.status = status;
    made.createdAt = kNow;
    return made;
}

// The dashboard of the galleries' shop with the values each shot gives.
class DashboardGallery : public ScreenGallery {
protected:
    DashboardGallery() : ScreenGallery(kNow) {}

    // Answers that never come: the first frame.
    Promise<void> never;
    BusinessTimeGuard zone;

    // Completing the promise lets any coroutine still waiting on it run to its end before the base
    // class begins its own teardown.
    void TearDown() override {
        never.complete();
        ScreenGallery::TearDown();
    }

    // What one shot can vary. The defaults describe an administrator with nothing to show, an
    // empty optional standing for a value that is absent. With `loading` set, over() ignores
    // `today` and `report`.
    struct Shop {
        bool admin = true;
        std::optional<TodaySummary> today;
        std::optional<DashboardReport> report;
        std::optional<Decimal> average;
        QList<Product> products;
        QList<OutboxOp> unsynced;
        int orders = 0;
        std::optional<ExchangeRate> rate;
        bool loading = false;
    };

    static Shop busy(bool admin) {
        Shop shop;
        shop.admin = admin;
        // Today's figures repeat row(0) of the report, 14 sales and 18450.50, so the parts of the
        // dashboard agree. The revenue lies above the average of 16000 set below.
        shop.today = TodaySummary{14, Decimal::parse("18450.50"), std::nullopt};
        DashboardReport report;
        // 15 December is a Tuesday, so the week holds Monday and today, 29650.50 in all, while the
        // month adds the 1st and the 13th and reaches 46850.50.
        report.week = ReportTotals({row(1, 9, "11200"), row(0, 14, "18450.50")});
        report.month =
            ReportTotals({row(14, 6, "7400"), row(2, 8, "9800"), row(1, 9, "11200"), row(0, 14, "18450.50")});
        report.topProducts = {
            TopProduct{QStringLiteral("Arroz blanco 1 kg"), Decimal::parse("42.5"), Decimal(9000), {}},
            TopProduct{QStringLiteral("Refresco de cola 355 ml"), Decimal(38), Decimal(5700), {}},
            TopProduct{QStringLiteral("Aceite vegetal 1 L"), Decimal(12), Decimal(7200), {}}};
        shop.report = report;
        shop.average = Decimal(16000);
        shop.products = galleryShopProducts();
        shop.unsynced = {op(OutboxStatus::Pending), op(OutboxStatus::Conflict)};
        shop.orders = admin ? 2 : 0;
        shop.rate =
            ExchangeRate(QStringLiteral("r"), Decimal(510), QStringLiteral("eltoque"), kNow.addSecs(-900));
        return shop;
    }

    // The summary and the report are present but hold default values, which is not the same as
    // nullopt. The average and the rate stay absent.
    static Shop empty() {
        Shop shop;
        shop.today = TodaySummary{};
        shop.report = DashboardReport{};
        return shop;
    }

    std::unique_ptr<ProviderContainer> over(const Shop& shop) {
        std::vector<Override> overrides{
            productsProvider.overrideWithValue(AsyncValue<QList<Product>>::data(shop.products)),
            unsyncedOpsProvider.overrideWithValue(shop.unsynced),
            pendingOrdersCountProvider.overrideWithValue(shop.orders),
            currentRateProvider.overrideWithValue(shop.rate),
            paymentConfigProvider.overrideWithValue(PaymentConfig{}),
            weekdayAverageProvider.overrideWithValue(shop.average),
            unreadNoticesProvider.overrideWithValue(3),
        };
        // While loading, only the summary and the report wait; products, orders and the rate are
        // answered at once. Both coroutines wait on copies of one future, so the single
        // never.complete() in TearDown() releases the two of them.
        if (shop.loading) {
            SharedFuture<void> wait = never.future();
            overrides.push_back(
                todaySummaryProvider.overrideWith([wait](Ref&) -> QCoro::Task<std::optional<TodaySummary>> {
                    co_await wait;
                    co_return std::nullopt;
                }));
            overrides.push_back(dashboardReportProvider.overrideWith(
                [wait](Ref&) -> QCoro::Task<std::optional<DashboardReport>> {
                    co_await wait;
                    co_return std::nullopt;
                }));
        } else {
            overrides.push_back(todaySummaryProvider.overrideWithValue(shop.today));
            overrides.push_back(dashboardReportProvider.overrideWithValue(shop.report));
        }
        return containerOver(shop.admin, std::move(overrides));
    }

    // `narrowHeight` changes the narrow picture alone; the wide one is 1280 by 900 for every shop.
    // over() is called anew for each layout, so the two pictures do not share a container.
    void shootBoth(const QString& name, const Shop& shop, int narrowHeight = 1500,
                   const std::function<void(DashboardScreen*)>& before = {}) {
        for (const auto& [layout, size] :
             {std::pair{"narrow", QSize(420, narrowHeight)}, {"wide", QSize(1280, 900)}})
            shootPage(over(shop), QStringLiteral("dashboard-%1-%2").arg(name, QLatin1String(layout)), size,
                      [before](ProviderContainer& container) {
                          auto* screen = new DashboardScreen(
                              container,
                              HomeNavigation{[](QString) -> QCoro::Task<> { co_return; }, [](QString) {}});
                          if (before)
                              before(screen);
                          return screen;
                      });
    }
};

TEST_F(DashboardGallery, AnAdministratorsBusyDay) {
    // Moves the pointer away from the page, so that no widget under it is drawn as hovered.
    QCursor::setPos(-1000, -1000);
    // The summary is shown unfolded.
    accordionMemory()[QStringLiteral("inicio/Resumen de tu negocio")] = true;
    shootBoth(QStringLiteral("admin"), busy(true), 1900);
    // The memory outlives the test, and a key left in it would carry the unfolded summary into the
    // tests that follow.
    accordionMemory().clear();
}

TEST_F(DashboardGallery, ASellersDay) {
    QCursor::setPos(-1000, -1000);
    // Starts from the seller's busy day, which has no orders waiting, and takes the exchange rate
    // away too.
    Shop shop = busy(false);
    shop.rate.reset();
    // The figures come from the copy kept at 10:15.
    shop.today->savedAt = QDateTime(QDate(2026, 12, 15), QTime(10, 15), Qt::LocalTime);
    accordionMemory()[QStringLiteral("inicio/Resumen de tu negocio")] = true;
    shootBoth(QStringLiteral("seller"), shop, 1500);
    accordionMemory().clear();
}

TEST_F(DashboardGallery, ANewShop) {
    QCursor::setPos(-1000, -1000);
    shootBoth(QStringLiteral("empty"), empty(), 1200);
}

TEST_F(DashboardGallery, TheFirstFrame) {
    // The day's data is filled in, but `loading` keeps the summary and the report from arriving,
    // so the screen is shot while it waits for both.
    Shop shop = busy(true);
    shop.loading = true;
    shootBoth(QStringLiteral("loading"), shop, 1200);
}

TEST_F(DashboardGallery, TheGoalExplained) {
    shootPage(
        over(busy(true)), QStringLiteral("dashboard-goal-explained"), {420, 900},
        [](ProviderContainer& container) { return new DashboardScreen(container); },
        [](QWidget* page, ProviderContainer&) -> SoftDialog* {
            // The explanation is started rather than awaited, as the shot needs the dialog while
            // it is still open. It is then searched for under the page, taking the last match, or
            // null if there is none. The weekday given, "martes", is that of kNow.
            SharedFuture<void>::start(showGoalExplanation(page, QStringLiteral("martes")));
            const QList<SoftDialog*> open = page->findChildren<SoftDialog*>();
            return open.isEmpty() ? nullptr : open.last();
        });
}

TEST_F(DashboardGallery, AnUnfoldedHelpNote) {
    Shop shop = busy(true);
    accordionMemory()[QStringLiteral("inicio/Resumen de tu negocio")] = true;
    shootPage(over(shop), QStringLiteral("dashboard-help-note"), {420, 1900},
              [](ProviderContainer& container) {
                  auto* screen = new DashboardScreen(container);
                  // The note is opened inside the builder, before shootPage() gets the screen. It
                  // is the narrow body's note because the page is only 420 wide.
                  screen->narrowBody()->profitNote()->toggle();
                  return screen;
              });
    accordionMemory().clear();
}

} // namespace

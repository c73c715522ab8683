/*
 * Takes pictures of the statistics screens over the demo shop, from the general figures to
 * sellers, daily report, products and monthly summary. seed gives the fake backend its procedures
 * and a sales history built around the fixture's fixed clock. Each test opens a screen, waits with
 * runUntil until the wanted part exists, and hands the screen to shoot, which resizes, settles and
 * saves it. Empty and failed states come from dates before the history or from faults added to the
 * backend; a fault is cleared before the next state needs a normal answer.
 */
#include "demo_shop_gallery.h"
#include "gallery_support.h"

#include "app/ui/reduced_motion.h"
#include "core/time/clock.h"
#include "features/reports/ui/period_selector.h"
#include "features/statistics/data/product_stats_flow.h"
#include "features/statistics/ui/ipv_screen.h"
#include "features/statistics/ui/monthly_summary_screen.h"
#include "features/statistics/ui/product_stats_screen.h"
#include "features/statistics/ui/quantity_tier_section.h"
#include "features/statistics/ui/sellers_screen.h"
#include "features/statistics/ui/statistics_body.h"
#include "features/statistics/ui/statistics_screen.h"
#include "support/backend/expense_procedures.h"
#include "support/backend/ipv_procedures.h"
#include "support/backend/product_stats_procedures.h"
#include "support/backend/report_procedures.h"
#include "support/backend/sale_change_procedures.h"
#include "support/backend/seller_procedures.h"
#include "support/event_loop.h"

#include <QPushButton>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

// The statistics of the demo shop: a week and a year with figures, a week without sales, a failed read and
// the placeholder while loading; narrow and wide, light then dark after switching the theme at run time.
class StatisticsGallery : public DemoShopGallery {
protected:
    FakeClock clock{QDateTime(QDate(2026, 12, 15), QTime(18, 0), Qt::UTC)};
    ScopedClock scopedClock{clock};
    ScopedReduceMotion still{true};

    void seed() override {
        installReportProcedures(net.backend);
        installExpenseProcedures(net.backend);
        installSaleChangeProcedures(net.backend);
        installSellerProcedures(net.backend);
        installIpvProcedures(net.backend);
        // Both calls get the same moment and the same 60, so the history and the figures are
        // seeded over matching input. The moment comes from the fixed clock, which keeps the dates
        // equal from run to run.
        seedDemoSalesHistory(net.backend, shop, clock.now(), 60);
        seedDemoFigures(net.backend, shop, clock.now(), 60);
        installProductStatsProcedures(net.backend);
        // Two products sold by the dozen too, so that the quantity tiers have something to show.
        for (const int index : {kCola, kRice}) {
            Json& product = net.backend.table(QStringLiteral("products"))[index];
            const int price = product["price_cup"].get<int>();
            // Integer arithmetic: the price is multiplied first and the remainder dropped, so a
            // price of 250 gives 237 from 6 units and 225 from 12. Dividing 95 by 100 first would
            // give 0.
            product["price_tiers"] =
                Json::array({Json{{"min_quantity", 6}, {"unit_price_cup", price * 95 / 100}},
                             Json{{"min_quantity", 12}, {"unit_price_cup", price * 9 / 10}}});
        }
        seedDemoTierSales(net.backend, shop, clock.now());
    }

    // Flushing providers can post events and handling events can change providers, so the two
    // alternate. Ten rounds is a fixed amount, not a promise that an answer has arrived; the
    // runUntil loops that call it are there for that.
    void settle() {
        for (int i = 0; i < 10; ++i) {
            container->flush();
            QCoreApplication::processEvents();
        }
    }

    // The resize comes before settle, so the layout has adjusted to the new size when the picture
    // is taken. The name week-narrow becomes statistics-week-narrow under dir.
    void shoot(QWidget* widget, const QString& name, QSize size) {
        widget->setAutoFillBackground(true);
        widget->resize(size);
        widget->show();
        settle();
        shootLightAndDark(widget, QStringLiteral("%1/statistics-%2").arg(dir, name), name);
    }

    // Comparing the two periods matters after setPeriod: the body of the former period may still
    // be there, and a check for a body alone could let old figures into the picture.
    bool figures(StatisticsScreen* screen) {
        return runUntil([&] {
            settle();
            return screen->body() && screen->body()->period() == screen->period();
        });
    }
};

TEST_F(StatisticsGallery, WithFigures) {
    std::unique_ptr<StatisticsScreen> screen(new StatisticsScreen(*container));
    screen->resize(420, 1800);
    screen->show();
    ASSERT_TRUE(figures(screen.get()));
    // No period has been set yet, so these two pictures show the one the screen opens with.
    shoot(screen.get(), QStringLiteral("week-narrow"), {420, 2600});
    shoot(screen.get(), QStringLiteral("week-wide"), {1000, 2400});
    screen->setPeriod(Period::month(QDate(2026, 12, 15)));
    ASSERT_TRUE(figures(screen.get()));
    shoot(screen.get(), QStringLiteral("month-narrow"), {420, 2600});
    screen->setPeriod(Period::year(QDate(2026, 12, 15)));
    ASSERT_TRUE(figures(screen.get()));
    shoot(screen.get(), QStringLiteral("year-wide"), {1000, 2400});
}

TEST_F(StatisticsGallery, EmptyFailedAndLoading) {
    std::unique_ptr<StatisticsScreen> screen(new StatisticsScreen(*container));
    screen->resize(420, 1400);
    screen->show();
    ASSERT_TRUE(figures(screen.get()));
    // Long before the seeded history.
    screen->setPeriod(Period::week(QDate(2025, 6, 4)));
    ASSERT_TRUE(figures(screen.get()));
    shoot(screen.get(), QStringLiteral("empty-narrow"), {420, 1600});
    shoot(screen.get(), QStringLiteral("empty-wide"), {1000, 1400});

    net.backend.addFault("POST", QStringLiteral("/rpc/sales_report"),
                         Fault::answer(503, Json{{"message", "down"}}));
    // A different week from the one before, so the screen has to read again and meets the fault.
    screen->setPeriod(Period::week(QDate(2025, 5, 28)));
    ASSERT_TRUE(runUntil([&] {
        settle();
        return screen->failure() != nullptr;
    }));
    shoot(screen.get(), QStringLiteral("failed-narrow"), {420, 900});
    shoot(screen.get(), QStringLiteral("failed-wide"), {1000, 900});

    net.backend.clearFaults();
    net.backend.addFault("POST", QStringLiteral("/rpc/sales_report"), Fault::delayed(1500, 2));
    screen->setPeriod(Period::week(QDate(2025, 5, 21)));
    // A plain settle, because the unfinished state is the one wanted: the answer is held back, and
    // the skeleton must still be standing for both pictures.
    settle();
    ASSERT_NE(screen->skeleton(), nullptr);
    shoot(screen.get(), QStringLiteral("loading-narrow"), {420, 900});
    shoot(screen.get(), QStringLiteral("loading-wide"), {1000, 900});
    net.backend.clearFaults();
    // Moves the fixture's clock by as much as the delay and then waits for the figures, so the
    // test does not end with the read under way.
    clock.advance(std::chrono::milliseconds(1500));
    ASSERT_TRUE(figures(screen.get()));
}

TEST_F(StatisticsGallery, Sellers) {
    std::unique_ptr<SellersScreen> screen(new SellersScreen(*container));
    screen->resize(420, 1200);
    screen->show();
    ASSERT_TRUE(runUntil([&] {
        settle();
        return !screen->cards().isEmpty();
    }));
    shoot(screen.get(), QStringLiteral("sellers"), {420, 1200});
    screen->setPeriod(Period::week(QDate(2025, 6, 4)));
    ASSERT_TRUE(runUntil([&] {
        settle();
        return screen->nobody() != nullptr;
    }));
    shoot(screen.get(), QStringLiteral("sellers-empty"), {420, 900});
}

TEST_F(StatisticsGallery, DailyReport) {
    std::unique_ptr<IpvScreen> screen(new IpvScreen(*container));
    screen->resize(420, 1200);
    screen->show();
    ASSERT_TRUE(runUntil([&] {
        settle();
        return screen->table() || screen->emptyDay();
    }));
    // The last day of the seeded history with sales.
    for (int back = 0; back < 5 && !screen->table(); ++back) {
        // Goes back one day at a time, at most five times, and stops at the first day with a
        // table. Starting on 15 December it would get no further than 10 December.
        screen->setDay(screen->day().addDays(-1));
        runUntil([&] {
            settle();
            return screen->table() || screen->emptyDay();
        });
    }
    shoot(screen.get(), QStringLiteral("ipv-narrow"), {420, 1200});
    shoot(screen.get(), QStringLiteral("ipv-wide"), {1100, 1000});
    // A day of a shop with nothing in its inventory.
    net.backend.addFault("POST", QStringLiteral("/rpc/ipv_report"), Fault::answer(200, Json::array()));
    screen->setDay(QDate(2025, 6, 4));
    ASSERT_TRUE(runUntil([&] {
        settle();
        return screen->emptyDay() != nullptr;
    }));
    shoot(screen.get(), QStringLiteral("ipv-empty"), {420, 900});
    net.backend.clearFaults();
}

TEST_F(StatisticsGallery, ProductRankingWithItsTiers) {
    std::unique_ptr<ProductStatsScreen> screen(new ProductStatsScreen(*container, true));
    screen->resize(420, 2400);
    screen->show();
    // The state can be empty before the first read, so it is tested before isLoading. The lambda
    // serves again after each chip click, which makes the ranking load anew.
    const auto loaded = [&] {
        return runUntil([&] {
            settle();
            return screen->flow()->state() && !screen->flow()->state()->isLoading();
        });
    };
    ASSERT_TRUE(loaded());
    screen->chips()[2]->click();
    ASSERT_TRUE(loaded());
    ASSERT_NE(screen->list(), nullptr);
    // The tiers get their own wait, as the ranking can be loaded while the tier section is missing
    // or still has no products. The tiers that seed gives kCola and kRice are what fills it.
    ASSERT_TRUE(runUntil([&] {
        settle();
        return screen->tiers() && !screen->tiers()->products().empty();
    }));
    shoot(screen.get(), QStringLiteral("products-narrow"), {420, 2600});
    shoot(screen.get(), QStringLiteral("products-wide"), {1000, 2400});

    net.backend.addFault("POST", QStringLiteral("/rpc/product_ranking"), Fault::answer(200, Json::array()));
    // Clicking another chip makes the screen ask again, and the empty answer added just above
    // leads to nothingSold.
    screen->chips()[0]->click();
    ASSERT_TRUE(loaded());
    ASSERT_NE(screen->nothingSold(), nullptr);
    shoot(screen.get(), QStringLiteral("products-empty"), {420, 900});
    net.backend.clearFaults();
}

TEST_F(StatisticsGallery, OneProductsSeries) {
    const QString product = qstr(net.backend.table(QStringLiteral("products"))[0]["id"].get<std::string>());
    std::unique_ptr<ProductStatsScreen> screen(
        new ProductStatsScreen(*container, false, product, QStringLiteral("Refresco de cola 355 ml")));
    screen->resize(420, 2400);
    screen->show();
    ASSERT_TRUE(runUntil([&] {
        settle();
        return screen->chart() != nullptr;
    }));
    shoot(screen.get(), QStringLiteral("product-narrow"), {420, 2400});
    shoot(screen.get(), QStringLiteral("product-wide"), {1000, 1800});
}

TEST_F(StatisticsGallery, MonthlySummary) {
    std::unique_ptr<MonthlySummaryScreen> screen(new MonthlySummaryScreen(*container));
    screen->resize(420, 2000);
    screen->show();
    ASSERT_TRUE(runUntil([&] {
        settle();
        return screen->body() != nullptr;
    }));
    shoot(screen.get(), QStringLiteral("month-summary-narrow"), {420, 2000});
    shoot(screen.get(), QStringLiteral("month-summary-wide"), {1000, 1800});
    // Before the seeded history: a month with nothing in it.
    screen->shift(-3);
    // A body alone is no sign here: the one of the former month may still stand while the new one
    // loads, so the loader has to be gone too.
    ASSERT_TRUE(runUntil([&] {
        settle();
        return screen->body() != nullptr && !screen->loader();
    }));
    shoot(screen.get(), QStringLiteral("month-summary-empty"), {420, 1600});
    net.backend.addFault("POST", QStringLiteral("/rpc/monthly_summary"),
                         Fault::answer(503, Json{{"message", "x"}}));
    // One step further back, so that the read is a new one and gets the 503.
    screen->shift(-1);
    ASSERT_TRUE(runUntil([&] {
        settle();
        return screen->failure() != nullptr;
    }));
    shoot(screen.get(), QStringLiteral("month-summary-failed"), {420, 900});
    net.backend.clearFaults();
}

} // namespace

#pragma once

#include "../reports/reports_fixture.h"
#include "features/dashboard/dashboard_services.h"
#include "support/backend/catalog_order_procedures.h"

#include <QList>

namespace verallo::test {

// The shop of the report fixtures with the catalogue orders' procedures; the clock stands on Tuesday 15
// December 2026 at noon UTC (morning in Havana).
template <typename Base> class DashboardOf : public ReportsOf<Base> {
protected:
    void SetUp() override {
        ReportsOf<Base>::SetUp();
        installCatalogOrderProcedures(this->backend);
    }

    // The state of `provider` once it has settled, kept alive meanwhile (an auto-disposed one is dropped
    // when nothing watches it).
    template <typename P> typename P::State settled(const P& provider) {
        const ProviderSubscription watching = this->container->listen(provider, [](const auto&) {});
        EXPECT_TRUE(runUntil([&] {
            this->container->flush();
            const auto state = this->container->read(provider);
            return !state.isLoading() && (state.hasValue() || state.hasError());
        }));
        return this->container->read(provider);
    }

    // Today's summary once read; fails the test when it is in error.
    TodaySummary today() {
        const auto state = settled(todaySummaryProvider);
        EXPECT_FALSE(state.hasError());
        return state.valueOrNull().value_or(std::nullopt).value_or(TodaySummary{});
    }

    // Reads today's summary again and waits for the new value.
    TodaySummary todayAgain() {
        this->container->invalidate(todaySummaryProvider);
        return today();
    }

    DashboardReport report() {
        const auto state = settled(dashboardReportProvider);
        EXPECT_FALSE(state.hasError());
        return state.valueOrNull().value_or(std::nullopt).value_or(DashboardReport{});
    }

    std::optional<Decimal> average() {
        return settled(weekdayAverageProvider).valueOrNull().value_or(std::nullopt);
    }

    // Every read of `table`, in order.
    QList<LoggedRequest> readsOf(const char* table) const {
        QList<LoggedRequest> found;
        for (const LoggedRequest& request : this->backend.requests())
            if (request.method == QLatin1String("GET") &&
                request.path == QStringLiteral("/rest/v1/") + QLatin1String(table))
                found << request;
        return found;
    }

    // A completed sale of `total` at `at` (UTC), written straight into the server's table.
    void addSaleOf(const Decimal& total, const QDateTime& at) {
        Json& sales = this->backend.table(QStringLiteral("sales"));
        sales.push_back(Json{{"id", sstr(QUuid::createUuid().toString(QUuid::WithoutBraces))},
                             {"business_id", sstr(this->business())},
                             {"sale_number", int(sales.size()) + 1},
                             {"sold_at", sstr(at.toUTC().toString(Qt::ISODateWithMs))},
                             {"sold_by", sstr(this->shop.userId)},
                             {"total_cup", sstr(total.toString())},
                             {"status", "completed"},
                             {"payment_status", "paid"},
                             {"payment_method", "cup_cash"}});
    }
};

using DashboardTest = DashboardOf<SalesTest>;
// With a window to show screens and dialogs in.
using DashboardUiTest = DashboardOf<CustomersUiTest>;

} // namespace verallo::test

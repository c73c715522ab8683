#pragma once

#include "../parties/customers_ui_fixture.h"
#include "core/database/key_value_keys.h"
#include "core/money/money.h"
#include "features/reports/data/report_providers.h"
#include "support/backend/expense_procedures.h"
#include "support/backend/report_procedures.h"
#include "support/backend/sale_change_procedures.h"

#include <QList>

namespace verallo::test {

// The demo shop of the sales fixtures with the report and expense procedures, its products costing two
// thirds of their price. Its sales are written straight into the server's tables; the clock stands on
// Tuesday 15 December 2026, in the middle of the day.
template <typename Base> class ReportsOf : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        installReportProcedures(this->backend);
        installExpenseProcedures(this->backend);
        for (Json& product : this->backend.table(QStringLiteral("products")))
            product["cost_cup"] = product["price_cup"].template get<int>() * 2 / 3;
    }

    // A completed sale by the admin of `quantity` of the demo product `index`, at `at` (UTC).
    Json recordSale(int index, const char* quantity, const QDateTime& at, bool pending = false) {
        RecordedSale sale;
        sale.businessId = this->business();
        sale.number = int(this->backend.table(QStringLiteral("sales")).size()) + 1;
        sale.soldAt = at;
        sale.soldBy = this->shop.userId;
        sale.lines.append({qstr(this->serverProduct(index)["name"].template get<std::string>()),
                           Decimal::parse(quantity), Money::parse(this->serverProduct(index)["price_cup"]), 0,
                           this->productId(index)});
        sale.pendingPayment = pending;
        return addRecordedSale(this->backend, sale);
    }

    PeriodReport report(const Period& period) {
        return await(this->container->readFuture(reportProvider(period)).task());
    }
    // The report once it is read, kept alive meanwhile (nothing else watches it).
    AsyncValue<PeriodReport> reportState(const Period& period) {
        const ProviderSubscription watching =
            this->container->listen(reportProvider(period), [](const AsyncValue<PeriodReport>&) {});
        EXPECT_TRUE(runUntil([&] {
            this->container->flush();
            return !this->container->read(reportProvider(period)).isLoading();
        }));
        return this->container->read(reportProvider(period));
    }

    // Every call of `procedure`, in order.
    QList<Json> callsOf(const char* procedure) const {
        QList<Json> found;
        for (const LoggedRequest& request : this->backend.requests())
            if (request.method == QLatin1String("POST") &&
                request.path == this->rpcPath(QLatin1String(procedure)))
                found << request.json();
        return found;
    }

    std::optional<QString> keptCopy(const QString& key) {
        return await(this->db->getValue(kv::cache(key).name()));
    }

    static QDateTime utc(int y, int m, int d, int h = 15) {
        return QDateTime(QDate(y, m, d), QTime(h, 0), Qt::UTC);
    }
};

using ReportsTest = ReportsOf<SalesTest>;
// With a window to show screens and dialogs in.
using ReportsUiTest = ReportsOf<CustomersUiTest>;

} // namespace verallo::test

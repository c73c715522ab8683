#pragma once

#include "../reports/reports_fixture.h"
#include "features/exports/data/export_data.h"
#include "support/backend/ipv_procedures.h"

#include <set>

namespace verallo::test {

// The reports' shop (its products cost two thirds of their price) with the daily point-of-sale report too,
// the admin's membership read.
template <typename Base> class ExportsOf : public ReportsOf<Base> {
protected:
    void SetUp() override {
        ReportsOf<Base>::SetUp();
        installIpvProcedures(this->backend);
        setProfile(this->backend, this->shop.userId, "Ana Pérez");
        // A shop that has sold nothing yet still has the tables.
        this->backend.table(QStringLiteral("sales"));
        this->backend.table(QStringLiteral("sale_items"));
        this->membership();
    }

    ExportTable table(ExportKind kind, const Period& period) {
        return await(buildTable(*this->container, kind, period), std::chrono::seconds(60));
    }

    // The texts of column `index` of `table`.
    static QStringList column(const ExportTable& table, int index) {
        QStringList texts;
        for (const ExportRow& row : table.rows)
            texts << (index < row.size() ? row[index].cellText() : QString());
        return texts;
    }
};

using ExportsTest = ExportsOf<SalesTest>;
using ExportsUiTest = ExportsOf<CustomersUiTest>;

} // namespace verallo::test

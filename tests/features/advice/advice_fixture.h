#pragma once

#include "../dashboard/dashboard_fixture.h"
#include "features/advice/data/assistant_data.h"
#include "features/advice/data/brief.h"
#include "features/advice/data/price_risk.h"
#include "support/backend/advice_procedures.h"
#include "support/backend/restock_procedures.h"
#include "support/backend/team_procedures.h"

#include <QTest>

namespace verallo::test {

inline QString u(const char* text) {
    return QString::fromUtf8(text);
}

// The dashboard's shop with the advice, restock and team procedures: the products cost two thirds of their
// price and the clock stands on Tuesday 15 December 2026 at noon UTC.
template <typename Base> class AdviceOf : public DashboardOf<Base> {
protected:
    void SetUp() override {
        DashboardOf<Base>::SetUp();
        installRestockProcedures(this->backend);
        installAdviceProcedures(this->backend);
        installTeamProcedures(this->backend);
    }

    int calls(const char* procedure) const { return int(this->callsOf(procedure).size()); }

    // `procedure` answers `body` with 200 from now on.
    void answerWith(const char* procedure, Json body) {
        this->backend.addFault(QStringLiteral("POST"), this->rpcPath(QLatin1String(procedure)),
                               Fault::answer(200, std::move(body)));
    }
    void hang(const char* procedure) {
        this->backend.addFault(QStringLiteral("POST"), this->rpcPath(QLatin1String(procedure)),
                               Fault::hanging());
    }
    void refuse(const char* procedure) {
        this->backend.addFault(QStringLiteral("POST"), this->rpcPath(QLatin1String(procedure)),
                               Fault::answer(502, Json{{"message", "bad gateway"}}));
    }

    // The demo product `index` runs low: `stock` left of a minimum of `minimum`.
    void runLow(int index, int stock, int minimum) {
        Json& product = this->serverProduct(index);
        product["stock_quantity"] = stock;
        product["min_stock"] = minimum;
    }

    // The dollar rose by 12.5 % for the demo product `index`: restocking it costs `cost`, where it kept 28.5
    // %.
    void riskOn(int index, const char* cost) {
        addPriceWatch(this->backend, this->business(), this->productId(index), Decimal::parse(cost),
                      Decimal::parse("0.285"), Decimal::parse("0.125"));
    }
};

using AdviceTest = AdviceOf<SalesTest>;
using AdviceUiTest = AdviceOf<CustomersUiTest>;

} // namespace verallo::test

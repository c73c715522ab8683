/*
 * Follows a product discount from typing to the server and back. `ProductDiscountFlow` checks the
 * value and date, sends `set_product_discount` and reports to its host, here a recorder that also
 * answers the question about selling below cost. Tests build a loaded flow with `open`, await
 * `save` or `remove`, and compare the outcome with the flow's texts, the last request and the
 * product stored in the test backend.
 */
#include "products_fixture.h"

#include "features/products/ui/product_discount_flow.h"
#include "support/backend/catalog_procedures.h"

namespace verallo {
namespace {

using test::await;

// Stands in for the screen: it collects messages and counts the questions. `belowCostAnswer` has
// to be set before the save that may ask, as the answer is given at once without waiting.
class RecordingDiscountHost : public DiscountSectionHost {
public:
    QStringList messages;
    int belowCostAsked = 0;
    bool belowCostAnswer = false;

    void showMessage(const QString& text, bool) override { messages.append(text); }
    QCoro::Task<bool> confirmBelowCost() override {
        ++belowCostAsked;
        co_return belowCostAnswer;
    }
};

// Price 1000 and cost 600 are the basis for the numbers below: a final price under 600 raises the
// below-cost question, and a promotional price must stay under 1000.
class ProductDiscountFlowTest : public test::ProductsTest {
protected:
    void SetUp() override {
        ProductsTest::SetUp();
        installCatalogProcedures(backend);
        membership();
        Json& product = serverProduct(0);
        product["price_cup"] = 1000;
        product["cost_cup"] = 600;
        id = productId(0);
    }

    std::unique_ptr<ProductDiscountFlow> open() {
        // The flow gets the bare address of `host`, so it must not outlive the fixture; the tests
        // keep their flows as locals. The price passed here has to agree with the one set on the
        // server's product.
        auto flow = std::make_unique<ProductDiscountFlow>(*container, id, Decimal(1000), &host);
        // Finishes the load first, so a test that alters the stored product must do so before
        // calling `open`.
        await(flow->load());
        return flow;
    }

    // Taken from the test clock in local time, so dates in the tests agree with the day the flow
    // sees.
    QDate today() const { return clock.now().toLocalTime().date(); }
    // Searches backwards for the newest discount call, as other requests may have followed it.
    // Gives JSON null if there was none.
    Json lastCall() {
        for (auto it = backend.requests().rbegin(); it != backend.requests().rend(); ++it)
            if (it->path == rpcPath(QStringLiteral("set_product_discount")))
                return it->json();
        return nullptr;
    }

    RecordingDiscountHost host;
    QString id;
};

TEST_F(ProductDiscountFlowTest, APercentageIsSavedShownAndRemovedKeepingTheKind) {
    auto flow = open();
    EXPECT_EQ(flow->subtitle(), "Sin descuento");
    EXPECT_EQ(flow->kind(), DiscountKind::Percent);
    EXPECT_EQ(flow->valueHint(), "Ej.: 20");
    flow->setValueText(QStringLiteral("20"));
    // 1000 less 20 % is 800, worked out before anything is saved.
    EXPECT_EQ(flow->finalPrice(), Decimal(800));
    flow->setLastDay(today().addDays(10));
    EXPECT_EQ(flow->lastDayAction(), "Cambiar");

    const DiscountOutcome saved = await(flow->save());
    EXPECT_EQ(saved.status, DiscountOutcome::Status::Saved);
    EXPECT_EQ(host.messages.last(), "Descuento guardado. El catálogo lo muestra en unos 15 segundos.");
    EXPECT_EQ(lastCall(), (Json{{"p_business", sstr(business())},
                                {"p_product", sstr(id)},
                                {"p_kind", "percent"},
                                {"p_value", "20"},
                                {"p_ends_on", sstr(today().addDays(10).toString(Qt::ISODate))}}));
    EXPECT_EQ(flow->subtitle(), "Activo: -20 %");

    // A second flow loads from the backend, which shows that the discount was stored and not just
    // kept in the first flow.
    auto reopened = open();
    ASSERT_TRUE(reopened->saved().has_value());
    EXPECT_EQ(reopened->valueText(), "20");
    EXPECT_EQ(reopened->lastDay(), today().addDays(10));

    reopened->setKind(DiscountKind::Price);
    const DiscountOutcome removed = await(reopened->remove());
    EXPECT_EQ(removed.status, DiscountOutcome::Status::Removed);
    EXPECT_EQ(host.messages.last(), "Descuento quitado");
    // Removing uses the same procedure as saving, with nulls for the kind, value and end date.
    EXPECT_EQ(lastCall(), (Json{{"p_business", sstr(business())},
                                {"p_product", sstr(id)},
                                {"p_kind", nullptr},
                                {"p_value", nullptr},
                                {"p_ends_on", nullptr}}));
    EXPECT_EQ(reopened->valueText(), "");
    EXPECT_EQ(reopened->lastDay(), std::nullopt);
    EXPECT_EQ(reopened->kind(), DiscountKind::Price) << "the kind stays";
    EXPECT_TRUE(serverProduct(0)["discount_kind"].is_null());
}

TEST_F(ProductDiscountFlowTest, APromotionalPriceBelowCostIsSentAgainOnlyWhenConfirmed) {
    auto flow = open();
    flow->setKind(DiscountKind::Price);
    EXPECT_EQ(flow->valueHint(), "Ej.: 800");
    // The comma is read as a decimal mark: 1200.5 is over the price of 1000, so the error is about
    // the size of the value and not its form.
    flow->setValueText(QStringLiteral("1200,5"));
    EXPECT_EQ(flow->valueError(), "Debe ser menor que 1.000 CUP");
    EXPECT_FALSE(flow->canSave());

    // 500 is a valid promotional price but lies under the cost of 600, so saving needs a yes from
    // the host.
    flow->setValueText(QStringLiteral("500"));
    host.belowCostAnswer = false;
    const DiscountOutcome declined = await(flow->save());
    // Declining counts as a failed save: the flow and the server both stay without a discount.
    EXPECT_EQ(declined.status, DiscountOutcome::Status::Failed);
    EXPECT_EQ(host.belowCostAsked, 1);
    EXPECT_FALSE(flow->saved().has_value());
    EXPECT_TRUE(serverProduct(0)["discount_kind"].is_null());

    host.belowCostAnswer = true;
    EXPECT_EQ(await(flow->save()).status, DiscountOutcome::Status::Saved);
    // The confirmed call carries this flag, and with it the server accepts a price below cost.
    EXPECT_EQ(lastCall()["p_confirm_below_cost"], true);
    EXPECT_EQ(serverProduct(0)["discount_kind"], "price");
    EXPECT_EQ(flow->subtitle(), "Activo: precio 500");
}

TEST_F(ProductDiscountFlowTest, AnExpiredDiscountIsShownAsSuchAndItsDateRefused) {
    Json& product = serverProduct(0);
    product["discount_kind"] = "price";
    // 900 is under the price and over the cost, which leaves the past date as the sole reason to
    // refuse.
    product["discount_value"] = "900";
    product["discount_ends_on"] = sstr(today().addDays(-1).toString(Qt::ISODate));
    auto flow = open();
    EXPECT_TRUE(flow->isExpired());
    EXPECT_EQ(flow->subtitle(), "Sin descuento");
    EXPECT_TRUE(flow->expiryWarning().startsWith("Este descuento terminó el "));
    // Counted before saving, so the check below shows that the date was refused without a request.
    const int calls = backend.count("POST", rpcPath(QStringLiteral("set_product_discount")));
    const DiscountOutcome outcome = await(flow->save());
    EXPECT_EQ(outcome.status, DiscountOutcome::Status::Invalid);
    EXPECT_EQ(outcome.message, "La fecha de fin ya pasó. Elige otra.");
    EXPECT_EQ(backend.count("POST", rpcPath(QStringLiteral("set_product_discount"))), calls)
        << "nothing sent";
}

TEST_F(ProductDiscountFlowTest, TheServersRefusalsAreSaidInWords) {
    auto flow = open();
    // 10 % off leaves 900, above the cost, so no below-cost question gets in the way of the
    // refusals.
    flow->setValueText(QStringLiteral("10"));
    struct Case {
        const char* code;
        const char* message;
    };
    for (const Case& c : {Case{"INVALID_DISCOUNT", "Ese descuento no sirve. Revisa el valor."},
                          Case{"INVALID_DATE", "La fecha de fin no sirve. Elige otra."},
                          Case{"PRODUCT_NOT_FOUND", "Ese producto ya no existe."}}) {
        // Removes the previous case's fault, so that each code is answered by its own.
        backend.clearFaults();
        backend.addFault("POST", rpcPath(QStringLiteral("set_product_discount")),
                         Fault::answer(400, Json{{"message", c.code}, {"code", "P0001"}}));
        const DiscountOutcome outcome = await(flow->save());
        EXPECT_EQ(outcome.status, DiscountOutcome::Status::Failed) << c.code;
        EXPECT_EQ(outcome.message, c.message);
        // Released after a refusal; the next turn of the loop saves again with the same flow and
        // the same typed value.
        EXPECT_FALSE(flow->isBusy());
    }
    EXPECT_FALSE(flow->saved().has_value()) << "the saved discount is unchanged";
}

} // namespace
} // namespace verallo

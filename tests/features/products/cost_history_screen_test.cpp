/*
 * Drives the cost history screen as a user would: it opens over a test backend, loads, regroups by
 * another period and closes through its back button. The fixture's `open` shows the screen at the
 * window's size without waiting for data. The tests then pump the event loop with `runUntil` until
 * the shown state or row count is the one they need, and only then touch the widgets.
 */
#include "products_ui_fixture.h"

#include "app/ui/icon_button.h"
#include "app/ui/segmented_choice.h"
#include "features/products/ui/cost_history_screen.h"

namespace verallo {
namespace {

using test::runUntil;

class CostHistoryScreenTest : public test::ProductsUiTest {
protected:
    // `closed` may be null, and the callback then does nothing. It is captured as a pointer, so
    // the flag has to outlive the last call the screen can make.
    CostHistoryScreen* open(bool* closed = nullptr) {
        auto* screen = new CostHistoryScreen(
            *container, productId(0), std::nullopt,
            [closed] {
                if (closed)
                    *closed = true;
            },
            window.get());
        screen->resize(window->size());
        screen->show();
        return screen;
    }
};

TEST_F(CostHistoryScreenTest, ItLoadsAfterItsFirstFrameAndRegroupsByPeriod) {
    membership();
    seedDemoPurchases(backend, 1);
    bool closed = false;
    CostHistoryScreen* screen = open(&closed);
    // Read before the event loop has run, so the load cannot have finished yet.
    EXPECT_EQ(screen->shownState(), "loading");
    ASSERT_TRUE(runUntil([&] { return screen->shownState() == QLatin1String("list"); }));
    ASSERT_NE(screen->periodChoice(), nullptr);
    EXPECT_EQ(screen->periodChoice()->selected(), 1) << "months first";
    EXPECT_EQ(screen->shownPeriodRows().size(), 12);
    ASSERT_NE(screen->chart(), nullptr);

    // Segment 2 is years: twelve month rows give way to five, and that count is how the wait knows
    // the regrouping is done.
    screen->periodChoice()->segment(2)->click();
    ASSERT_TRUE(runUntil([&] { return screen->shownPeriodRows().size() == 5; }));
    EXPECT_TRUE(screen->shownPeriodRows().first().startsWith("2026 | "))
        << screen->shownPeriodRows().first().toStdString();

    screen->backButton()->click();
    EXPECT_TRUE(closed);
}

TEST_F(CostHistoryScreenTest, AProductWithoutPurchasesSaysSo) {
    membership();
    const Json id = serverProduct(0)["id"];
    Json& history = backend.table(QStringLiteral("product_cost_history"));
    // Drops the rows of this product alone, so the empty state must come from filtering by product
    // and not from an empty table.
    history.erase(std::remove_if(history.begin(), history.end(),
                                 [&](const Json& row) { return row["product_id"] == id; }),
                  history.end());
    CostHistoryScreen* screen = open();
    ASSERT_TRUE(runUntil([&] { return screen->shownState() == QLatin1String("empty"); }));
    EXPECT_EQ(screen->placeholderText(),
              "Aún no hay compras registradas con costo. Se llenará cuando recibas mercancía.");
}

} // namespace
} // namespace verallo

/*
 * Exercises the section where a product's quantity prices are edited, from loading through row
 * checks to saving. A save replaces the server's whole list with the rows on screen, so the main
 * rule is that nothing may be sent before a load has succeeded. Tests create the section with
 * `makeSection`, wait for its load state, edit rows, and then compare three things: the section's
 * own state, the number of save calls and the tiers held by the test backend.
 */
#include "products_fixture.h"

#include "app/messages/message_bar.h"
#include "app/ui/key_button.h"
#include "features/products/ui/product_price_tiers_section.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace verallo;
using namespace verallo::test;

namespace {

// The product starts with two tiers, 6 at 170 and 12 at 160, under the normal price of 180 that
// `makeSection` passes in.
class TiersSectionTest : public ProductsTest {
protected:
    void SetUp() override {
        ProductsTest::SetUp();
        serverProduct(0)["price_tiers"] = Json::array({Json{{"min_quantity", 6}, {"unit_price_cup", 170}},
                                                       Json{{"min_quantity", 12}, {"unit_price_cup", 160}}});
        membership();
    }

    // Returns without waiting for the tiers, so callers wait on `loadState`. A fault meant for the
    // first load has to be added before this is called.
    std::unique_ptr<ProductPriceTiersSection> makeSection() {
        auto section = std::make_unique<ProductPriceTiersSection>(*container, productId(0), Decimal(180));
        section->resize(420, 600);
        section->show();
        section->setOpen(true);
        return section;
    }

    int setCalls() { return backend.count("POST", rpcPath("set_price_tiers")); }

    // Gives an empty string when there is no message bar manager or no bar showing, so a missing
    // message fails a comparison instead of crashing.
    static QString shownMessage(QWidget* section) {
        MessageBarManager* bars = MessageBarManager::forContext(section);
        return bars && bars->current() ? bars->current()->text() : QString();
    }
};

} // namespace

TEST_F(TiersSectionTest, FailedLoadNeverLetsSaveWipeTheServersTiers) {
    backend.addFault("POST", rpcPath("get_price_tiers"), Fault::answer(500, Json{{"message", "boom"}}));
    auto section = makeSection();
    ASSERT_TRUE(
        runUntil([&] { return section->loadState() == ProductPriceTiersSection::LoadState::Failed; }));
    EXPECT_EQ(section->rowCount(), 0);
    EXPECT_EQ(section->subtitle(), QStringLiteral("Sin escalones"));
    EXPECT_TRUE(section->retryButton()->isVisible());
    EXPECT_FALSE(section->saveButton()->isEnabledButton());

    // Tries to save with no rows, then with one typed row, through both the button and the method.
    // Sending either would replace the two tiers the section could not read.
    section->save();
    section->addRow({QStringLiteral("3"), QStringLiteral("175")});
    QTest::mouseClick(section->saveButton(), Qt::LeftButton);
    section->save();
    // Lets queued events run, so that a request waiting to start would be counted below.
    QCoreApplication::processEvents();
    EXPECT_EQ(setCalls(), 0);
    EXPECT_EQ(serverProduct(0)["price_tiers"].size(), 2u);

    backend.clearFaults();
    QTest::mouseClick(section->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(
        runUntil([&] { return section->loadState() == ProductPriceTiersSection::LoadState::Loaded; }));
    EXPECT_FALSE(section->retryButton()->isVisible());
    EXPECT_EQ(section->subtitle(), QStringLiteral("2 escalones"));
    // The row typed while the load had failed is gone: the loaded tiers take the place of what was
    // on screen.
    ASSERT_EQ(section->rowCount(), 2);
    EXPECT_EQ(section->minField(1)->text(), QStringLiteral("12"));
    EXPECT_EQ(section->priceField(1)->text(), QStringLiteral("160"));
    EXPECT_TRUE(section->saveButton()->isEnabledButton());
}

TEST_F(TiersSectionTest, SavingReplacesAndRemovesTiers) {
    auto section = makeSection();
    ASSERT_TRUE(
        runUntil([&] { return section->loadState() == ProductPriceTiersSection::LoadState::Loaded; }));

    section->priceField(1)->setText(QStringLiteral("150"));
    section->save();
    // Busy from the moment `save` returns, before the event loop runs, so a second click cannot
    // start another save.
    EXPECT_TRUE(section->isBusy());
    EXPECT_FALSE(section->saveButton()->isEnabledButton());
    ASSERT_TRUE(runUntil([&] { return !section->isBusy(); }));
    EXPECT_EQ(serverProduct(0)["price_tiers"][1]["unit_price_cup"], 150);
    EXPECT_EQ(shownMessage(section.get()), QStringLiteral("Precios por cantidad guardados"));
    const Json sent = backend.requests().back().json();
    // Amounts travel as strings, and the untouched fields of the row are sent along with the
    // changed price.
    EXPECT_EQ(sent["p_tiers"][1], (Json{{"min_quantity", "12"}, {"unit_price_cup", "150"}}));
    EXPECT_FALSE(sent.contains("p_confirm_below_cost"));

    QTest::mouseClick(section->removeButton(0), Qt::LeftButton);
    // Index 0 again: after the first removal the second row has moved up.
    QTest::mouseClick(section->removeButton(0), Qt::LeftButton);
    EXPECT_EQ(section->rowCount(), 0);
    // The subtitle counts saved tiers, not rows on screen, so it stays at two until the empty list
    // has been saved.
    EXPECT_EQ(section->subtitle(), QStringLiteral("2 escalones"));
    section->save();
    ASSERT_TRUE(runUntil([&] { return !section->isBusy(); }));
    EXPECT_TRUE(serverProduct(0)["price_tiers"].empty());
    EXPECT_EQ(section->savedCount(), 0);
    EXPECT_EQ(section->subtitle(), QStringLiteral("Sin escalones"));
}

TEST_F(TiersSectionTest, RowsAreCheckedBeforeAnythingIsSent) {
    auto section = makeSection();
    ASSERT_TRUE(
        runUntil([&] { return section->loadState() == ProductPriceTiersSection::LoadState::Loaded; }));
    section->addRow();
    section->minField(2)->setText(QStringLiteral("24"));
    // The new row has a minimum but no price yet, and one incomplete row holds back the whole
    // save.
    section->save();
    EXPECT_EQ(setCalls(), 0);
    EXPECT_FALSE(section->isBusy());

    // 165 is below the normal 180 but above the 160 already given from 12 units, and that too is
    // stopped before sending.
    section->priceField(2)->setText(QStringLiteral("165"));
    section->save();
    EXPECT_EQ(setCalls(), 0);

    // Five rows at most: the add button goes and comes back.
    section->addRow();
    section->addRow();
    EXPECT_EQ(section->rowCount(), 5);
    EXPECT_TRUE(section->addButton()->isHidden());
    // A call past the limit is ignored, so the rule does not rest on the button being hidden.
    section->addRow();
    EXPECT_EQ(section->rowCount(), 5);
    section->removeRow(4);
    EXPECT_FALSE(section->addButton()->isHidden());
}

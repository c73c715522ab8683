/*
 * Plays a user working through the discount section of one product: opening the row, picking a
 * kind, typing a value, saving, and closing it again. The fixture sets the product's price on the
 * fake server and hands the section the same 1500, so the notes and final prices can be worked out
 * by hand. Toggling creates and removes the body, so its inner widgets are reached only while the
 * row is open. What shows up later, through the event loop or after a server answer, is awaited
 * with runUntil.
 */
#include "products_ui_fixture.h"

#include "app/ui/fold_header.h"
#include "app/ui/key_button.h"
#include "app/ui/segmented_choice.h"
#include "app/ui/text_block.h"
#include "features/products/ui/form_field_box.h"
#include "features/products/ui/product_discount_section.h"
#include "support/backend/catalog_procedures.h"

#include <QLineEdit>

namespace verallo {
namespace {

using test::runUntil;

class ProductDiscountSectionTest : public test::ProductsUiTest {
protected:
    void SetUp() override {
        ProductsUiTest::SetUp();
        installCatalogProcedures(backend);
        membership();
        serverProduct(0)["price_cup"] = 1500;
        serverProduct(0)["cost_cup"] = 100;
    }

    ProductDiscountSection* open() {
        // The price given here must match price_cup in SetUp, or the section would calculate from
        // a figure the server does not hold.
        auto* section = new ProductDiscountSection(*container, productId(0), Decimal(1500), window.get());
        section->resize(420, 700);
        section->show();
        return section;
    }
};

TEST_F(ProductDiscountSectionTest, TheUserTypesADiscountSeesTheFinalPriceAndSavesIt) {
    ProductDiscountSection* section = open();
    EXPECT_EQ(section->subtitle()->text(), "Sin descuento");
    EXPECT_EQ(section->body(), nullptr) << "closed at first";
    section->toggle();
    ASSERT_NE(section->body(), nullptr);

    section->kindChoice()->segment(1)->click();
    EXPECT_EQ(section->valueField()->label(), "Precio promocional (CUP)");
    EXPECT_EQ(section->valueField()->edit()->placeholderText(), "Ej.: 1.200");
    // The limit itself is typed: a promotional price equal to the normal 1500 is refused, because
    // it has to be strictly lower.
    QTest::keyClicks(section->valueField()->edit(), QStringLiteral("1500"));
    EXPECT_EQ(section->valueField()->shownNote(), "Debe ser menor que 1.500 CUP");
    EXPECT_FALSE(section->saveButton()->isEnabledButton());

    section->kindChoice()->segment(0)->click();
    section->valueField()->edit()->clear();
    // 20 % of 1500 is 300, which leaves the 1.200 CUP expected below.
    QTest::keyClicks(section->valueField()->edit(), QStringLiteral("20"));
    EXPECT_FALSE(section->valueField()->hasError());
    // A body added to a shown section appears with the next turn of the event loop.
    ASSERT_TRUE(runUntil([&] { return section->finalLine()->isVisibleTo(section); }));
    EXPECT_EQ(section->finalPrice()->text(), "1.200 CUP");
    EXPECT_EQ(section->dateButton()->text(), "Poner fecha");
    // The button may be absent or merely hidden before a discount is saved; both pass.
    EXPECT_FALSE(section->removeButton() && section->removeButton()->isVisibleTo(section));

    section->saveButton()->spec().onPressed();
    ASSERT_TRUE(runUntil([&] { return message().startsWith("Descuento guardado."); }));
    EXPECT_EQ(section->subtitle()->text(), "Activo: -20 %");
    EXPECT_EQ(serverProduct(0)["discount_kind"], "percent");
    ASSERT_NE(section->removeButton(), nullptr);
    EXPECT_TRUE(section->removeButton()->isVisibleTo(section));

    section->toggle();
    EXPECT_EQ(section->body(), nullptr);
    section->toggle();
    EXPECT_EQ(section->valueField()->edit()->text(), "20")
        << "the edited value lives on while the row is closed";
}

TEST_F(ProductDiscountSectionTest, TheFormerPriceStandsApartFromTheFinalOne) {
    ProductDiscountSection* section = open();
    section->toggle();
    QTest::keyClicks(section->valueField()->edit(), QStringLiteral("20"));
    ASSERT_TRUE(runUntil([&] { return section->finalLine()->isVisibleTo(section); }));
    // Positions are compared below, so pending layout work has to run first.
    QCoreApplication::processEvents();
    TextBlock* finalPrice = section->finalPrice();
    TextBlock* former = nullptr;
    for (TextBlock* block : section->finalLine()->findChildren<TextBlock*>())
        if (block->text().contains(QStringLiteral("(antes ")))
            former = block;
    ASSERT_NE(former, nullptr);
    EXPECT_EQ(former->text(), "  (antes 1.500 CUP)");
    // The gap runs from the right edge of the final price to the left edge of the former one.
    EXPECT_GE(former->x() - (finalPrice->x() + finalPrice->width()), 6) << "the two prices touch";
}

} // namespace
} // namespace verallo

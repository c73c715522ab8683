/*
 * Drives the product grid and its two kinds of cell, tile and card, as real widgets. A grid gets
 * three functions: one makes a cell, one binds a cell to a row, and one names the product of a
 * row. The tests watch those calls, or change the data behind them, to see which cells are built,
 * kept or bound again. The data is captured by reference, so it must outlive the grid, and a
 * change shows once setCount or rebind has run. The cell tests need no grid: they bind one tile or
 * card several times and check what it draws or reports.
 */
#include "features/sales/ui/product_grid.h"

#include "app/theme/theme.h"
#include "app/theme/theme_font.h"
#include "app/ui/key_button.h"
#include "app/ui/reduced_motion.h"
#include "features/sales/ui/product_card.h"
#include "features/sales/ui/product_tile.h"
#include "support/event_loop.h"
#include "support/sample_products.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <map>
#include <numeric>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

TEST(ProductGridTest, ColumnsAreAsManyAsKeepEveryCellWithinItsWidth) {
    struct Case {
        int usable, maxWidth, gap, columns;
    };
    // The expected counts are usable divided by maxWidth + gap, rounded up, and never below 1. So
    // 420 / 210 is exactly 2 columns, one pixel more gives 3, 1068 / 168 = 6.36 gives 7, and a
    // width of 0 still gives one column.
    for (const Case& row :
         {Case{368, 200, 10, 2}, Case{410, 200, 10, 2}, Case{420, 200, 10, 2}, Case{421, 200, 10, 3},
          Case{100, 200, 10, 1}, Case{0, 200, 10, 1}, Case{1068, 160, 8, 7}})
        EXPECT_EQ(ProductGrid::columnsFor(row.usable, row.maxWidth, row.gap), row.columns)
            << row.usable << " / " << row.maxWidth;
}

// Twenty thousand products cost one screenful of cells, wherever the grid is scrolled to; a product keeps
// its cell while it stays on screen.
TEST(ProductGridTest, OnlyTheCellsOnScreenAreBuiltAndBound) {
    QList<SampleProduct> samples;
    for (int i = 0; i < 20000; ++i)
        samples.append({.id = QStringLiteral("p%1").arg(i), .name = QStringLiteral("Producto %1").arg(i)});
    const QList<Product> products = makeProducts(samples);
    // Counts binds over the whole test, so the limit at the end covers the first show, the jump to
    // the end and the rebind together.
    int binds = 0;
    ProductGrid grid([](QWidget* parent) { return new ProductTile(parent); },
                     [&](ProductCell* cell, int row) {
                         ++binds;
                         cell->bind({products[row], std::nullopt, false, false, {}, {}, {}, {}});
                     },
                     [&](int row) { return products[row].id(); });
    grid.setSpec(GridSpec{130, 96, 8, QMargins(16, 8, 16, 16)});
    grid.resize(600, 500);
    grid.show();
    grid.setCount(int(products.size()));
    QCoreApplication::processEvents();

    const int onScreen = int(grid.shownCells().size());
    EXPECT_GT(onScreen, 0);
    // A row takes 96 of height and 8 of gap, 104 in all. 500 / 104 gives 4 whole rows, and 2 more
    // allow for rows cut off at the top and the bottom, so at most 6 rows of cells.
    EXPECT_LE(onScreen, grid.columns() * (500 / 104 + 2));
    // Before any scrolling there is no spare cell: what was built is what is shown.
    EXPECT_EQ(grid.builtCells(), onScreen);
    ProductCell* first = grid.cellFor(QStringLiteral("p0"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->productId(), "p0");

    // The jump leaves no row in common with the first screen, so the cells shown at the end have
    // to come from those that showed the beginning.
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    // A product off screen has no cell and cellFor gives null, so a pointer kept from before a
    // scroll cannot be taken to show the same product still.
    EXPECT_EQ(grid.cellFor(QStringLiteral("p0")), nullptr);
    ASSERT_NE(grid.cellFor(QStringLiteral("p19999")), nullptr);
    EXPECT_EQ(grid.cellFor(QStringLiteral("p19999"))->productId(), "p19999");
    // The end of the list may cut the rows differently from the top, so one more row of cells may
    // be built, but not a second screenful.
    EXPECT_LE(grid.builtCells(), onScreen + grid.columns());

    // The same rows bound again (a cart change) keep their cells.
    ProductCell* last = grid.cellFor(QStringLiteral("p19999"));
    grid.rebind();
    EXPECT_EQ(grid.cellFor(QStringLiteral("p19999")), last);
    // The first show, the jump and the rebind each bind about one screenful. The limit leaves room
    // for roughly one more, while a grid that bound rows it does not show would pass it by
    // thousands.
    EXPECT_LT(binds, 4 * onScreen + 8);
}

// Scrolling reuses cells in whatever order they were made: Tab still goes row by row as the grid is drawn,
// and on past the last row on screen.
TEST(ProductGridTest, TabGoesRowByRowAndOnBeyondTheCellsOnScreen) {
    QList<SampleProduct> samples;
    for (int i = 0; i < 60; ++i)
        samples.append({.id = QStringLiteral("p%1").arg(i), .name = QStringLiteral("Producto %1").arg(i)});
    const QList<Product> products = makeProducts(samples);
    // Declared after the products so that it is destroyed before them: the grid is its child and
    // its functions hold references to the list.
    QWidget window;
    auto* grid =
        new ProductGrid([](QWidget* parent) { return new ProductTile(parent); },
                        [&](ProductCell* cell, int row) {
                            // A cell with something to do when pressed: one Tab stops at.
                            cell->bind({products[row], std::nullopt, false, false, [] {}, {}, {}, {}});
                        },
                        [&](int row) { return products[row].id(); }, &window);
    grid->setSpec(GridSpec{130, 96, 8, QMargins(16, 8, 16, 16)});
    grid->resize(600, 300);
    window.resize(600, 300);
    window.show();
    // QApplication::focusWidget() is null while no window of the program is active, and the loop
    // below sends its keys to that widget.
    QApplication::setActiveWindow(&window);
    grid->setCount(int(products.size()));
    QCoreApplication::processEvents();
    // Down and back up: the cells of the first rows come back in another order.
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum() / 2);
    QCoreApplication::processEvents();
    grid->verticalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    const int onScreen = int(grid->shownCells().size());

    // Starting from the first product makes the expected order simply p0, p1, p2 and so on,
    // whichever cell object each of them got.
    grid->cellFor(QStringLiteral("p0"))->setFocus(Qt::TabFocusReason);
    QStringList reached{QStringLiteral("p0")};
    // Six steps more than there are cells: the last ones must land on products that had no cell
    // when the walk began, so the grid has to scroll and bind them as the focus moves.
    for (int i = 0; i < onScreen + 6; ++i) {
        // The focused widget is asked for again at every step, since the key must go to the cell
        // the previous Tab reached.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        auto* cell = qobject_cast<ProductCell*>(QApplication::focusWidget());
        ASSERT_NE(cell, nullptr) << "left the grid after " << reached.join(' ').toStdString();
        reached << cell->productId();
    }
    QStringList expected;
    // One more than the number of Tabs, because p0 was in the list before the first. With 20 cells
    // on screen there are 26 Tabs and 27 names, p0 to p26.
    for (int i = 0; i <= onScreen + 6; ++i)
        expected << QStringLiteral("p%1").arg(i);
    EXPECT_EQ(reached, expected);
    EXPECT_GT(grid->verticalScrollBar()->value(), 0);
    // And back with Shift+Tab.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    // The walk ended on p(onScreen + 6), so one step back is p(onScreen + 5).
    EXPECT_EQ(qobject_cast<ProductCell*>(QApplication::focusWidget())->productId(),
              QStringLiteral("p%1").arg(onScreen + 5));
}

// A keystroke binds every cell on screen again, and a cell whose product and state did not change skips the
// work: whatever was skipped, each cell shows its row's product and state, and a tap runs the latest bind's
// action.
TEST(ProductGridTest, AfterAPartialRebindEveryCellShowsItsRowAndTapsItsLatestAction) {
    QList<SampleProduct> samples;
    // Every product has its own price, so a cell left with another product's facts shows it in its
    // price text and not just in its name.
    for (int i = 0; i < 60; ++i)
        samples.append({.id = QStringLiteral("p%1").arg(i),
                        .name = QStringLiteral("Producto %1").arg(i),
                        .price = 100 + i});
    const QList<Product> products = makeProducts(samples);
    // Maps a row of the grid to an index in products. Both the bind and the id function read it,
    // so they agree on which product a row holds as long as the grid is told after each change.
    std::vector<int> visible(60);
    std::iota(visible.begin(), visible.end(), 0);
    std::map<QString, Decimal> cart;
    QStringList tapped;
    // Goes up before each later round of binds and becomes part of the tap text, which tells an
    // action set by the latest bind from one left by an earlier bind.
    int generation = 0;
    ProductGrid grid([](QWidget* parent) { return new ProductTile(parent); },
                     [&](ProductCell* cell, int row) {
                         const Product& product = products[visible[size_t(row)]];
                         const auto inCart = cart.find(product.id());
                         const QString tap = product.id() + QStringLiteral("@%1").arg(generation);
                         cell->bind({product,
                                     inCart == cart.end() ? std::nullopt : std::optional(inCart->second),
                                     false,
                                     false,
                                     [&tapped, tap] { tapped << tap; },
                                     {},
                                     {},
                                     {}});
                     },
                     [&](int row) { return products[visible[size_t(row)]].id(); });
    grid.setSpec(GridSpec{130, 96, 8, QMargins(16, 8, 16, 16)});
    grid.resize(600, 500);
    grid.show();
    grid.setCount(60);
    QCoreApplication::processEvents();

    // Compares each shown cell with what its row should hold now, computed afresh from products
    // and cart. The position in shownCells is taken as the row, which holds because this grid is
    // never scrolled away from the top. A failed ASSERT here leaves the lambda and not the test.
    const auto expectCellsMatchRows = [&](const char* when) {
        SCOPED_TRACE(when);
        const QList<ProductCell*> cells = grid.shownCells();
        ASSERT_FALSE(cells.isEmpty());
        for (qsizetype row = 0; row < cells.size(); ++row) {
            const Product& product = products[visible[size_t(row)]];
            ProductCell* cell = cells[row];
            EXPECT_EQ(cell->productId(), product.id());
            EXPECT_EQ(cell->facts().priceText, ProductCellFacts::of(product).priceText);
            EXPECT_EQ(cell->accessibleName(), ProductCellFacts::of(product).accessibleLabel);
            const auto inCart = cart.find(product.id());
            EXPECT_EQ(cell->model().inCartQty,
                      inCart == cart.end() ? std::nullopt : std::optional(inCart->second))
                << product.id().toStdString();
            EXPECT_EQ(cell->geometry(), grid.cellRect(int(row)));
        }
    };
    expectCellsMatchRows("first bind");

    // A search keeps some products on screen, in other rows, and brings others.
    visible.clear();
    // Keeps the even products, so p2 moves from row 2 to row 1 and p4 from row 4 to row 2:
    // products that stay on screen must still move to their new places.
    for (int i = 0; i < 60; i += 2)
        visible.push_back(i);
    ++generation;
    // No event loop turn follows, so products, prices and positions must be right by the time
    // setCount returns.
    grid.setCount(int(visible.size()), true);
    expectCellsMatchRows("filtered");

    // One product goes into the cart; the rest are bound again unchanged.
    cart[QStringLiteral("p4")] = Decimal(2);
    ++generation;
    grid.rebind();
    expectCellsMatchRows("after the cart changed");

    // Neither the product nor the cart state of p2 changed in the last bind, so its cell may skip
    // the drawing work. It must still take the new action: had it skipped that too, the tap would
    // record p2@1 instead of p2@2.
    ProductCell* unchanged = grid.cellFor(QStringLiteral("p2"));
    ASSERT_NE(unchanged, nullptr);
    QTest::mouseClick(unchanged, Qt::LeftButton, {}, unchanged->rect().center());
    EXPECT_EQ(tapped, QStringList{QStringLiteral("p2@2")});
}

// A tile keeps its picture while it is bound again unchanged: whatever it was bound to before, and across a
// change of theme and of text size, a reused tile draws exactly what a tile just made for the same product
// and state draws.
TEST(ProductCellTest, AReusedTileDrawsWhatAFreshTileDraws) {
    // Theme and text size are shared by the whole program. The destructor puts them back even when
    // an ASSERT ends the test early, so later tests start from the light theme at scale 1.0.
    struct Restore {
        ~Restore() {
            setTextScale(1.0);
            applyTheme(buildTheme(Brightness::Light, false));
        }
    } restore;
    const Product cola =
        SampleProduct{.id = QStringLiteral("a"), .name = QStringLiteral("Refresco de cola"), .price = 180}
            .make();
    const Product soap = SampleProduct{.id = QStringLiteral("b"),
                                       .name = QStringLiteral("Jabón de baño con un nombre largo"),
                                       .price = 95,
                                       .stock = QStringLiteral("0")}
                             .make();
    // One tile lives through all the steps and carries whatever it kept from one to the next; the
    // fresh tiles it is compared with are bound once and thrown away.
    ProductTile reused;
    reused.resize(130, 96);
    const auto drawing = [](ProductTile& tile) { return tile.grab().toImage(); };
    // Called after the step's change, so the new tile has known no other theme or text size. It
    // copies the size of the reused tile, since pictures of different sizes never compare equal.
    const auto freshDrawing = [&](const ProductCellModel& model) {
        ProductTile fresh;
        fresh.resize(reused.size());
        fresh.bind(model);
        return drawing(fresh);
    };
    const auto model = [](const Product& product, std::optional<Decimal> inCart, bool favourite) {
        return ProductCellModel{product, std::move(inCart), false, favourite, [] {}, {}, {}, {}};
    };
    struct Step {
        const char* what;
        ProductCellModel model;
        std::function<void()> change;
    };
    // The order matters. The dark theme and larger letters steps bind the same product and state
    // as the step before, so the bind brings nothing new and the tile must notice the change of
    // look by itself. The last step returns to an earlier product with another quantity, which a
    // picture kept from before would get wrong.
    const Step steps[] = {
        {"first bind", model(cola, std::nullopt, false), {}},
        {"the same again", model(cola, std::nullopt, false), {}},
        {"into the cart", model(cola, Decimal(2), false), {}},
        {"another product", model(soap, std::nullopt, true), {}},
        {"dark theme", model(soap, std::nullopt, true),
         [] { applyTheme(buildTheme(Brightness::Dark, false)); }},
        {"larger letters", model(soap, std::nullopt, true),
         [] {
             // The scale is set before the theme is built, so the theme applied next is made with
             // the new text size in force.
             setTextScale(1.3);
             applyTheme(buildTheme(Brightness::Dark, false));
         }},
        {"back to the first", model(cola, Decimal(1), false), {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.change)
            step.change();
        reused.bind(step.model);
        const QImage before = drawing(reused);
        EXPECT_EQ(before, freshDrawing(step.model));
        // Drawn again with nothing changed: the same picture.
        EXPECT_EQ(drawing(reused), before);
    }
    // Resized without another bind: the picture kept for 130 pixels must not be used at 160. The
    // dark theme and the 1.3 scale are still in force, for both tiles.
    reused.resize(160, 96);
    EXPECT_EQ(drawing(reused), freshDrawing(steps[std::size(steps) - 1].model));
}

TEST(ProductCellTest, TheStockLineAndTheLabelOfBothCells) {
    struct Case {
        SampleProduct product;
        const char* stock;
        bool low;
    };
    // Pending units count against the stock: 10 with 10 pending leaves nothing, so the line reads
    // "Agotado" and is low with no minimum given. A stock of 2 under a minimum of 5 is low, 2.5
    // over a minimum of 1 is not. The amount is written with a decimal comma and the unit, when
    // there is one, follows it.
    for (const Case& row :
         {Case{{.name = QStringLiteral("Jabón"), .stock = QStringLiteral("12")}, "Quedan 12", false},
          Case{{.name = QStringLiteral("Queso"),
          .stock = QStringLiteral("2.5"),
          .minStock = QStringLiteral("1"),
          .unit = QStringLiteral("kg")},
               "Quedan 2,5 kg",
               false},
          Case{{.name = QStringLiteral("Aceite"),
          .stock = QStringLiteral("10"),
          .pending = QStringLiteral("10")},
               "Agotado",
               true},
          Case{
              {.name = QStringLiteral("Café"), .stock = QStringLiteral("2"), .minStock = QStringLiteral("5")},
              "Quedan 2",
              true}}) {
        const ProductCellFacts facts = ProductCellFacts::of(row.product.make());
        EXPECT_EQ(facts.stockText, row.stock);
        EXPECT_EQ(facts.low, row.low) << row.stock;
        // The label is built from the same price and stock texts the cell shows, so what a screen
        // reader says cannot differ from what is drawn.
        EXPECT_EQ(facts.accessibleLabel, row.product.name + ", " + facts.priceText + ", " + facts.stockText);
    }
}

TEST(ProductCellTest, ACardSwellsWhenItsQuantityGrowsAndOnlyThen) {
    ScopedReduceMotion motion(false);
    // Time stands still until the test advances it, so whether the card is still swollen does not
    // depend on how fast the test runs.
    FakeClock clock;
    ScopedClock scoped(clock);
    const Product product = SampleProduct{.id = QStringLiteral("a"), .name = QStringLiteral("árbol")}.make();
    ProductCard card({});
    card.resize(190, 172);
    const auto bind = [&](std::optional<Decimal> quantity) {
        card.bind({product, quantity, false, false, {}, {}, {}, {}});
    };
    bind(std::nullopt);
    // The card itself is never shown, so isVisible would be false for all its children;
    // isVisibleTo asks whether the button would show if the card did.
    EXPECT_TRUE(card.addButton()->isVisibleTo(&card));
    EXPECT_FALSE(card.isBumped());
    // Going from no quantity to 1 counts as growth. The add button gives way to the quantity at
    // the same time.
    bind(Decimal(1));
    EXPECT_TRUE(card.isBumped());
    EXPECT_FALSE(card.addButton()->isVisibleTo(&card));
    EXPECT_EQ(card.quantityText()->text(), "1");
    clock.advance(std::chrono::milliseconds(ProductCard::kBumpMs));
    EXPECT_FALSE(card.isBumped());
    bind(Decimal(2));
    EXPECT_TRUE(card.isBumped());
    // Lets the second swelling end first; otherwise the check after the decrease could see what is
    // left of this one.
    clock.advance(std::chrono::milliseconds(ProductCard::kBumpMs));
    // Down again: only the number changes.
    bind(Decimal(1));
    EXPECT_FALSE(card.isBumped());
    EXPECT_EQ(card.quantityText()->text(), "1");
    EXPECT_FALSE(card.showsPhoto());
}

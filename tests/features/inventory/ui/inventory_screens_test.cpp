/*
 * Drives the inventory screens as a user would, with clicks, keys, resizes and scrolling, against
 * a test backend whose products are first mirrored to the device. Most tests show one screen in
 * the fixture's window and record where it wants to go in a list; two go through the application's
 * router to check the way back. Data, role and layout arrive asynchronously, so a test waits for a
 * condition before it clicks or asserts. What a role may do is checked by what is visible and by
 * the calls that reach the server.
 */
#include "../stock_fixture.h"
#include "app/messages/message_bar.h"
#include "app/router/app_routes.h"
#include "app/router/router.h"
#include "app/theme/theme.h"
#include "app/theme/theme_font.h"
#include "app/ui/animated_value_text.h"
#include "app/ui/filter_drawer.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/text_block.h"
#include "app/ui/vr_table.h"
#include "core/async/shared_future.h"
#include "features/features.h"
#include "features/inventory/ui/inventory_screen.h"
#include "features/inventory/ui/inventory_screen_value.h"
#include "features/inventory/ui/product_inventory_dialog.h"
#include "features/inventory/ui/product_inventory_screen.h"
#include "features/inventory/ui/waste_report_screen.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>

using namespace verallo;
using namespace verallo::test;

namespace {

class InventoryScreensTest : public StockUiTest {
protected:
    // The routes the inventory screen asked for, in order. Its navigation is replaced by this
    // list, so a click opens no other page.
    QStringList pushed;

    // Server rows must be set before this call, because it mirrors them first. It returns once the
    // flow has active products; the role may still be on its way, so tests that depend on it wait
    // again.
    InventoryScreen* openInventory(std::optional<QString> filter = std::nullopt) {
        mirror();
        auto* screen = show(new InventoryScreen(
            *container, std::move(filter), InventoryNavigation{[this](const QString& to) { pushed << to; }}));
        settleUntil([&] { return !screen->flow()->active().isEmpty(); });
        return screen;
    }
    // The shown widget named `name` of type T under `root`, or null.
    template <typename T> T* shown(QWidget* root, const QString& name) {
        // The same name can belong to a hidden widget too, as a product may have a row in both the
        // narrow and the wide page, so hidden matches are passed over. Visibility is asked
        // relative to the window: it says that nothing between the two is hidden.
        for (T* widget : root->findChildren<T*>(name))
            if (widget->isVisibleTo(window.get()))
                return widget;
        return nullptr;
    }
    // Waits for the widget: a layout shows what it is given only once the event loop runs.
    QWidget* shownSoon(QWidget* root, const QString& name) {
        QWidget* found = nullptr;
        // Stays null if the wait runs out; callers assert on the pointer, not on the wait.
        settleUntil([&] { return (found = shown<QWidget>(root, name)) != nullptr; });
        return found;
    }
    QStringList shownTexts(QWidget* root) {
        QStringList texts;
        for (TextBlock* block : root->findChildren<TextBlock*>())
            if (block->isVisibleTo(window.get()))
                texts << block->text();
        return texts;
    }
};

TEST_F(InventoryScreensTest, AdminsGetEveryActionAndOpenRows) {
    // Stock 0 with a minimum of 2: a product that has run out is still listed and can be opened.
    setProduct(0, 0, 2);
    auto* screen = openInventory();
    ASSERT_TRUE(settleUntil([&] { return screen->flow()->isAdmin(); }));
    EXPECT_FALSE(screen->isWide());
    for (const char* name : {"countButton", "wasteButton", "receiveButton"})
        EXPECT_NE(shown<KeyButton>(screen, QLatin1String(name)), nullptr) << name;
    click(shown<KeyButton>(screen, QStringLiteral("wasteButton")));
    auto* row = shownSoon(screen, QStringLiteral("inventoryRow:") + productId(0));
    // Asserted rather than expected, since the next line clicks through the pointer.
    ASSERT_NE(row, nullptr);
    click(row);
    EXPECT_EQ(pushed, (QStringList{"/mas/mermas", "/inventario/" + productId(0)}));
}

TEST_F(InventoryScreensTest, SellersSeeTheListAndReceiveOnlyWhenTheShopLetsThem) {
    becomeRole("seller");
    auto* screen = openInventory();
    ASSERT_TRUE(settleUntil([&] { return !screen->flow()->isAdmin(); }));
    for (const char* name : {"countButton", "wasteButton", "receiveButton", "inventoryValue"})
        EXPECT_EQ(shown<QWidget>(screen, QLatin1String(name)), nullptr) << name;
    auto* row = shownSoon(screen, QStringLiteral("inventoryRow:") + productId(0));
    ASSERT_NE(row, nullptr);
    click(row);
    // The row is there to read, but a seller's click on it leads nowhere.
    EXPECT_TRUE(pushed.isEmpty());
    // The setting changes while the screen is open, and the button has to appear without opening
    // it again.
    letSellersReceive(true);
    ASSERT_TRUE(
        settleUntil([&] { return shown<KeyButton>(screen, QStringLiteral("receiveButton")) != nullptr; }));
    click(shown<KeyButton>(screen, QStringLiteral("receiveButton")));
    EXPECT_EQ(pushed, QStringList{"/inventario/recibir"});
}

// The value at cost reads like the wide form's other metrics: the same caption and figure styles.
TEST_F(InventoryScreensTest, TheWideValueIsAMetricLikeTheOthers) {
    window->resize(1100, 800);
    auto* screen = openInventory();
    // Both conditions are needed: the layout can turn wide before the value has been worked out
    // and shown.
    ASSERT_TRUE(settleUntil([&] {
        return screen->isWide() && shown<QWidget>(screen, QStringLiteral("inventoryValue")) != nullptr;
    }));
    // Finds a caption by its visible text, as the metrics' captions are not looked up by name.
    const auto block = [&](const QString& text) -> TextBlock* {
        for (TextBlock* found : screen->findChildren<TextBlock*>())
            if (found->isVisibleTo(window.get()) && found->text() == text)
                return found;
        return nullptr;
    };
    TextBlock* products = block(QStringLiteral("Productos"));
    TextBlock* value = block(QStringLiteral("Valor a costo"));
    ASSERT_NE(products, nullptr);
    ASSERT_NE(value, nullptr);
    // Converted to plain fonts and compared as text, which covers family, size and weight
    // together.
    EXPECT_EQ(QFont(value->style().font).toString(), QFont(products->style().font).toString());
    EXPECT_EQ(value->style().color.role(), products->style().color.role());
    // The whole figure, drawn smaller where the card is too narrow for it, never cut.
    auto* figure = value->parentWidget()->findChild<AnimatedValueText*>();
    ASSERT_NE(figure, nullptr);
    InventoryValueCard* card = nullptr;
    // Climbs from the caption to the card that holds it and stops at the first match, or at the
    // top with card still null.
    for (QWidget* up = value; up && !card; up = up->parentWidget())
        card = qobject_cast<InventoryValueCard*>(up);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(figure->text(), card->valueText());
}

// The narrowest wide layout in the largest text: the figures' captions wrap rather than lose their ends.
TEST_F(InventoryScreensTest, TheFiguresCaptionsReadWholeInTheLargestText) {
    // The text scale and the theme are shared by the whole program. The destructor puts them back
    // even when a failed ASSERT leaves the test early, so later tests do not run in large text.
    // The theme is built again after each change of scale.
    struct LargestText {
        LargestText() {
            setTextScale(1.3);
            applyTheme(buildTheme(Brightness::Light, false));
        }
        ~LargestText() {
            setTextScale(1.0);
            applyTheme(buildTheme(Brightness::Light, false));
        }
    } largest;
    window->resize(760, 800);
    auto* screen = openInventory();
    ASSERT_TRUE(settleUntil([&] { return screen->isWide(); }));
    for (const QString& caption : {QStringLiteral("Productos"), QStringLiteral("Unidades"),
                                   QStringLiteral("Inventario bajo"), QStringLiteral("Agotados")}) {
        TextBlock* block = nullptr;
        for (TextBlock* found : screen->findChildren<TextBlock*>())
            if (found->isVisibleTo(window.get()) && found->text() == caption)
                block = found;
        ASSERT_NE(block, nullptr) << caption.toStdString();
        // Asks for the lines at the width the caption really has. "Inventario" over "bajo" joins
        // back to the whole caption, while a shortened line would not.
        EXPECT_EQ(block->linesFor(block->width()).join(QLatin1Char(' ')), caption);
    }
}

TEST_F(InventoryScreensTest, AWideRowOpensFromTheKeyboard) {
    window->resize(1100, 800);
    auto* screen = openInventory();
    ASSERT_TRUE(settleUntil([&] { return screen->isWide() && screen->flow()->isAdmin(); }));
    QWidget* row = shownSoon(screen, QStringLiteral("inventoryRow:") + productId(0));
    ASSERT_NE(row, nullptr);
    // Without this bit Tab would skip the row, and setting the focus by hand below would hide
    // that.
    ASSERT_TRUE(row->focusPolicy() & Qt::TabFocus);
    row->setFocus(Qt::TabFocusReason);
    QTest::keyClick(row, Qt::Key_Return);
    EXPECT_EQ(pushed, QStringList{"/inventario/" + productId(0)});
}

// A shop with many products: each layout makes its rows as its list is scrolled or tabbed towards the end,
// and a refresh keeps the row widgets (and the focus on one) of the products that did not change.
TEST_F(InventoryScreensTest, ManyProductsAreListedAsTheListIsReached) {
    // The rows are added on the server, so they reach the screen through the mirror that
    // openInventory runs for each layout.
    Json& products = backend.table(QStringLiteral("products"));
    // A copy, not a reference: push_back may move the array's elements, which would leave a
    // reference to the first one dangling.
    const Json model = products.at(0);
    for (int i = 0; i < 150; ++i) {
        Json row = model;
        row["id"] = sstr(QUuid::createUuid().toString(QUuid::WithoutBraces));
        row["name"] = sstr(QStringLiteral("Surtido n.º %1").arg(i + 1));
        // Cleared so that the copies do not all carry the model's code.
        row["sku"] = nullptr;
        products.push_back(row);
    }
    struct Case {
        int width;
        bool wide;
    };
    for (const Case& layout : {Case{500, false}, Case{1100, true}}) {
        SCOPED_TRACE(layout.wide ? "wide" : "narrow");
        window->resize(layout.width, 800);
        auto* screen = openInventory();
        ASSERT_TRUE(
            settleUntil([&] { return screen->isWide() == layout.wide && screen->flow()->isAdmin(); }));
        QWidget* page = screen->findChild<QWidget*>(layout.wide ? QStringLiteral("inventoryWide")
                                                                : QStringLiteral("inventoryNarrow"));
        ASSERT_NE(page, nullptr);
        // Collects afresh on each call, because rows are made while the test scrolls and tabs.
        const auto rows = [&] {
            QList<QWidget*> made;
            for (QWidget* each : page->findChildren<QWidget*>())
                if (each->objectName().startsWith(QStringLiteral("inventoryRow:")) && each->isVisibleTo(page))
                    made << each;
            // In the order drawn: a row made again comes last among the page's children.
            std::sort(made.begin(), made.end(), [page](QWidget* a, QWidget* b) {
                return a->mapTo(page, QPoint()).y() < b->mapTo(page, QPoint()).y();
            });
            return made;
        };
        // Rows are made as the layout settles, so counting them earlier could find too few.
        settleLayouts();
        const qsizetype matching = screen->flow()->shown().size();
        ASSERT_GE(matching, 150);
        const qsizetype first = rows().size();
        EXPECT_GE(first, 20) << "enough to fill the window";
        EXPECT_LT(first, matching);

        // By keyboard alone, in list order: Tab goes from row to row, on past the last one made at first.
        rows().at(0)->setFocus(Qt::TabFocusReason);
        // Focus starts on row 0, so first + 5 presses end on the row of index first + 5. With 20
        // rows at first that is 25 presses, ending at index 25, which did not exist when the
        // tabbing began.
        for (qsizetype press = 0; press < first + 5; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // Lets the next rows be made before the following Tab, which otherwise would leave the
            // list after its last row.
            settleLayouts();
        }
        ASSERT_GT(rows().size(), first + 5);
        EXPECT_EQ(QApplication::focusWidget(), rows().at(first + 5));

        // The wide list is a VrRowList found by its type, the narrow one a scroll area found by
        // its name; both are scrolled through their common base.
        QAbstractScrollArea* list =
            layout.wide ? screen->findChild<VrRowList*>()
                        : screen->findChild<QAbstractScrollArea*>(QStringLiteral("inventoryList"));
        ASSERT_NE(list, nullptr);
        const qsizetype tabbed = rows().size();
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        settleLayouts();
        EXPECT_GT(rows().size(), tabbed) << "scrolling to the end shows the next rows";

        // The screen reads everything again (the shop's settings changed): the rows stand as they were,
        // the focus on the one it was on.
        const QList<QWidget*> before = rows();
        QWidget* focused = before.at(1);
        focused->setFocus(Qt::TabFocusReason);
        letSellersReceive(true);
        settleLayouts();
        EXPECT_EQ(rows(), before);
        EXPECT_EQ(QApplication::focusWidget(), focused);
        // Removed before the next layout opens its own screen, so that the two never share the
        // window.
        delete screen;
        settleLayouts();
    }
}

// The screen is opened first and resized afterwards, so this also checks that an open screen
// changes its layout both ways.
TEST_F(InventoryScreensTest, WideFromExactly760Pixels) {
    auto* screen = openInventory();
    window->resize(760, 800);
    ASSERT_TRUE(settleUntil([&] { return screen->isWide(); }));
    window->resize(759, 800);
    ASSERT_TRUE(settleUntil([&] { return !screen->isWide(); }));
}

TEST_F(InventoryScreensTest, AFilterParameterPreselectsAndOpensThePanel) {
    runLow(0, 1, 5);
    auto* screen = openInventory(QStringLiteral("low"));
    // Checked without waiting: the filter is in place from the start, while the rows it selects
    // arrive later.
    EXPECT_EQ(screen->flow()->filter(), InventoryFilter::Low);
    EXPECT_TRUE(shown<FilterDrawer>(screen, QString())->isOpen());
    ASSERT_TRUE(settleUntil([&] { return screen->flow()->shown().size() == 1; }));
    EXPECT_NE(shownSoon(screen, QStringLiteral("inventoryRow:") + productId(0)), nullptr);
}

// Goes from the button to the server and back: a refused quantity, a corrected one, the stock on
// the server, and the movement and stock on the page.
TEST_F(InventoryScreensTest, AnEntryIsCheckedInTheDialogThenRecorded) {
    setProduct(0, 10, 2);
    mirror();
    auto* screen = show(new ProductInventoryScreen(*container, productId(0)));
    ASSERT_TRUE(
        settleUntil([&] { return screen->flow()->isAdmin() && !screen->flow()->movements().isLoading(); }));
    click(screen->entryButton());
    ProductInventoryDialog* card = nullptr;
    ASSERT_TRUE(settleUntil([&] { return (card = dialogContent<ProductInventoryDialog>()) != nullptr; }));
    card->quantityField()->setText(QStringLiteral("-2"));
    card->submit();
    ASSERT_TRUE(settleUntil([&] { return card->errorLabel()->isVisible(); }));
    EXPECT_EQ(card->errorLabel()->text(), kStockEntryRefusal);
    // A refusal leaves the dialog open with the text as typed, to be corrected instead of typed
    // again.
    EXPECT_EQ(card->quantityField()->text(), QStringLiteral("-2"));
    card->quantityField()->setText(QStringLiteral("4"));
    card->submit();
    // A second submit straight after the first, as from a double press, must not record the entry
    // twice: one outbox row, and a stock of 10 + 4 = 14 rather than 18.
    card->submit();
    EXPECT_TRUE(barSays(QStringLiteral("✓  ") + ProductInventoryFlow::kRecorded));
    EXPECT_EQ(outbox().size(), 1);
    EXPECT_EQ(serverProduct(0)["stock_quantity"], 14);
    ASSERT_TRUE(settleUntil([&] { return shownTexts(screen).contains(QStringLiteral("+4")); }));
    // The page learns the new stock too, not just the new movement.
    EXPECT_TRUE(settleUntil([&] { return screen->flow()->product()->serverStock() == Decimal(14); }));
}

// Through the application's routes: a product's page and the waste report have a way back to where they
// were opened from.
TEST_F(InventoryScreensTest, PagesOverTheListAndTheHubGoBackByTheirArrow) {
    mirror();
    // Done before the router is read from the container, since the paths below belong to the
    // registered features.
    registerFeatures();
    Router& router = *container->read(routerProvider);
    router.resize(1000, 800);
    router.show();
    const QList<QPair<QString, QString>> cases = {
        {QStringLiteral("/inventario"), QStringLiteral("/inventario/") + productId(0)},
        {QStringLiteral("/mas"), QStringLiteral("/mas/mermas")}};
    for (const auto& path : cases) {
        const QString from = path.first;
        const QString to = path.second;
        router.go(from);
        // The push is started and not awaited, because the test has to go on while the page is
        // open. It follows a go to the starting path, which is where the arrow must lead.
        SharedFuture<std::optional<QVariant>>::start(router.push(to));
        ASSERT_TRUE(settleUntil([&] { return router.currentLocation() == to; })) << to.toStdString();
        IconButton* back = nullptr;
        ASSERT_TRUE(settleUntil([&] {
            // Looked up again on each try, because the current screen can change while the router
            // settles.
            back = router.currentScreen()->findChild<IconButton*>(QStringLiteral("back"));
            return back && back->isVisibleTo(&router);
        })) << to.toStdString();
        click(back);
        EXPECT_TRUE(settleUntil([&] { return router.currentLocation() == from; })) << to.toStdString();
    }
}

// The inventory is a branch of its own with no place in the navigation: opened from the hub it has an arrow
// (and Esc) back to the hub, at either width; as the root of its branch it has none.
TEST_F(InventoryScreensTest, TheInventoryOpenedFromTheHubGoesBackToIt) {
    mirror();
    registerFeatures();
    Router& router = *container->read(routerProvider);
    router.show();
    // A hidden arrow counts as none, so the root of the branch may hold the widget as long as it
    // does not show it.
    const auto shownArrow = [&]() -> IconButton* {
        for (IconButton* back : router.currentScreen()->findChildren<IconButton*>(QStringLiteral("back")))
            if (back->isVisibleTo(&router))
                return back;
        return nullptr;
    };
    // One router serves both widths, and each pass starts from the root again with a go.
    for (const int width : {1000, 420}) {
        router.resize(width, 800);
        router.go(QStringLiteral("/inventario"));
        ASSERT_TRUE(settleUntil([&] { return router.currentLocation() == QStringLiteral("/inventario"); }));
        auto* screen = qobject_cast<InventoryScreen*>(router.currentScreen());
        ASSERT_NE(screen, nullptr);
        // Reached with go, the inventory has nothing under it to return to; reached with push
        // below, the same path does.
        EXPECT_FALSE(screen->hasWayBack());
        EXPECT_EQ(shownArrow(), nullptr) << width;

        router.go(QStringLiteral("/mas"));
        SharedFuture<std::optional<QVariant>>::start(router.push(QStringLiteral("/inventario")));
        ASSERT_TRUE(settleUntil([&] { return router.currentLocation() == QStringLiteral("/inventario"); }));
        IconButton* back = nullptr;
        ASSERT_TRUE(settleUntil([&] { return (back = shownArrow()) != nullptr; })) << width;
        EXPECT_EQ(back->accessibleName(), QStringLiteral("Atrás"));
        click(back);
        EXPECT_TRUE(settleUntil([&] { return router.currentLocation() == QStringLiteral("/mas"); })) << width;

        // Opened a second time because the click already closed it. Escape is sent to the screen
        // itself and must do what the arrow does.
        SharedFuture<std::optional<QVariant>>::start(router.push(QStringLiteral("/inventario")));
        ASSERT_TRUE(settleUntil([&] { return shownArrow() != nullptr; }));
        QTest::keyClick(router.currentScreen(), Qt::Key_Escape);
        EXPECT_TRUE(settleUntil([&] { return router.currentLocation() == QStringLiteral("/mas"); })) << width;
    }
}

TEST_F(InventoryScreensTest, SellersReadAProductsPageButRecordNothing) {
    mirror();
    becomeRole("seller");
    auto* screen = show(new ProductInventoryScreen(*container, productId(0)));
    // A seller's history loads like an administrator's; what is kept back is the recording.
    // Waiting for it also means the buttons are judged on a page that has settled.
    ASSERT_TRUE(settleUntil([&] { return !screen->flow()->movements().isLoading(); }));
    EXPECT_FALSE(screen->entryButton()->isVisibleTo(window.get()));
    EXPECT_FALSE(screen->lossButton()->isVisibleTo(window.get()));
}

TEST_F(InventoryScreensTest, TheWasteReportIsTheAdministrators) {
    becomeRole("seller");
    auto* screen = show(new WasteReportScreen(*container));
    // A condition that never holds uses up the whole wait, so a request sent late would be counted
    // as well. Checking for no calls straight away could pass too early.
    settleUntil([] { return false; });
    EXPECT_NE(shown<QWidget>(screen, QStringLiteral("wasteNotAdmin")), nullptr);
    EXPECT_EQ(calls("waste_report"), 0);
}

TEST_F(InventoryScreensTest, TheWasteReportShowsItsTotalAndAsksAgainForAnotherPeriod) {
    setProduct(0, 10, 0, 5);
    addMovement(productId(0), "loss", -2, 8, "Vencido", std::chrono::seconds(60), sstr(shop.userId));
    auto* screen = show(new WasteReportScreen(*container));
    // The total appears once the first answer is in, so that request is already part of the count
    // taken below.
    ASSERT_TRUE(settleUntil([&] { return shown<QWidget>(screen, QStringLiteral("wasteTotal")) != nullptr; }));
    EXPECT_TRUE(shownTexts(screen).contains(QStringLiteral("1 registros")));
    // Compared with the count so far, so the check is that changing the period makes exactly one
    // more call, however many came before.
    const int before = calls("waste_report");
    screen->setPeriod(WastePeriod::Today);
    ASSERT_TRUE(settleUntil([&] { return calls("waste_report") == before + 1; }));
}

} // namespace

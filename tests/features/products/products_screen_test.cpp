/*
 * Drives the whole products screen with real key presses, clicks and resizes, over the fixture's
 * backend and local mirror. A test prepares the backend and the signed-in user first, then calls
 * open(), which mirrors the data, shows the screen and waits until the flow has it. The narrow and
 * wide layouts work on one shared flow, so tests act on a widget and check the flow, or set the
 * flow and check the widgets. Menus are separate pop-up windows and are looked up through the
 * application.
 */
#include "products_ui_fixture.h"

#include "app/theme/theme.h"
#include "app/ui/animated_size.h"
#include "app/ui/empty_state.h"
#include "app/ui/filter_drawer.h"
#include "app/ui/focus_stops.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/vr_page.h"
#include "features/products/data/product_image_cache.h"
#include "features/products/data/product_photo.h"
#include "features/products/ui/product_card_list.h"
#include "features/products/ui/product_row_actions.h"
#include "features/products/ui/product_table.h"
#include "features/products/ui/products_list_parts.h"
#include "features/products/ui/products_narrow_layout.h"
#include "features/products/ui/products_screen.h"
#include "features/products/ui/products_wide_layout.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QLineEdit>
#include <QMenu>
#include <QUuid>

using namespace verallo;
using namespace verallo::test;

// Adds the screen and its recorded navigation to the fixture. The screen is built by each test
// rather than in SetUp, because what the backend holds and who is signed in must be settled first.
class ProductsScreenTest : public ProductsUiTest {
protected:
    void TearDown() override {
        // The screen uses the fixture's container and window, so it goes before the fixture's own
        // teardown. The pointer is null if a test stopped before making a screen, and deleting
        // null does nothing.
        delete screen.data();
        ProductsUiTest::TearDown();
    }

    // The screen at `size` once the list shows the mirrored products.
    void open(QSize size) {
        // Copies the backend as it stands now, so whatever a test adds to it must be added before
        // this call.
        mirror();
        window->resize(size);
        screen = new ProductsScreen(*container,
                                    ProductsNavigation{[this](const QString& to) { pushed << to; },
                                                       [this](const QString& to) { went << to; }},
                                    window.get());
        // The geometry is set by hand, here and in resize(), to keep the screen as large as its
        // window.
        screen->setGeometry(window->rect());
        screen->show();
        // Products, role and categories can arrive in different turns, so all three are awaited.
        // An empty shop would never meet the first condition. A failed assertion here leaves only
        // this helper, and the test itself goes on.
        ASSERT_TRUE(runUntil([&] {
            container->flush();
            return screen->flow()->visibleCount() > 0 && screen->flow()->isAdmin() == admin &&
                   !screen->flow()->categories().isEmpty();
        }));
    }

    // Changes the width alone, then lets the pending layout events run so that positions and the
    // chosen layout can be read straight after.
    void resize(int width) {
        window->resize(width, window->height());
        screen->setGeometry(window->rect());
        QCoreApplication::processEvents();
    }

    // Looks in the backend's table rather than the mirror, so it works before open(). Gives an
    // empty string when no product has that name.
    QString idNamed(const QString& name) {
        for (const Json& row : backend.table(QStringLiteral("products")))
            if (row["name"] == sstr(name))
                return qstr(row["id"].get<std::string>());
        return {};
    }

    // The menu open now (pop-ups live outside the window).
    static QMenu* openMenu() {
        // The menu may appear a few turns after the click or key that asks for it. If it never
        // does, the result is null, which callers assert on before using it.
        QMenu* found = nullptr;
        runUntil([&] {
            found = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return found != nullptr;
        });
        return found;
    }

    // Compares the whole text, and gives null when there is no such entry, so it also serves as a
    // check that an entry exists.
    static QAction* entry(QMenu* menu, const QString& text) {
        for (QAction* action : menu->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }

    // Clears itself if the screen is deleted along with its parent window, so TearDown cannot
    // delete it twice.
    QPointer<ProductsScreen> screen;
    QStringList pushed;
    QStringList went;
    // The role open() waits for. A test with another role must set it before opening, or the wait
    // would not end in success.
    bool admin = true;
};

// The line lies between 759 and 760: at 760 the wide layout shows, at 759 the narrow one.
TEST_F(ProductsScreenTest, SearchingAndResizingAcrossTheLineKeepTheState) {
    membership();
    open({420, 800});
    ASSERT_FALSE(screen->isWide());
    EXPECT_EQ(screen->narrow()->cards()->model()->rowCount(), 7);
    EXPECT_TRUE(screen->narrow()->addButton()->isVisibleTo(screen));

    QTest::keyClicks(screen->narrow()->searchField(), QStringLiteral("cerv"));
    EXPECT_EQ(screen->flow()->visibleCount(), 1);
    screen->flow()->setStockFilter(StockFilter::All);
    resize(760);
    EXPECT_TRUE(screen->isWide());
    // The text was typed into the other layout's field, so it can only have come here through the
    // shared state.
    EXPECT_EQ(screen->wide()->searchField()->text(), QStringLiteral("cerv"));
    EXPECT_EQ(screen->wide()->table()->model()->rowCount(), 1);
    EXPECT_EQ(screen->wide()->header()->subtitle(), QStringLiteral("1 producto"));
    // Going back one pixel checks the return trip as well, with the search text still in place.
    resize(759);
    EXPECT_FALSE(screen->isWide());
    EXPECT_EQ(screen->narrow()->searchField()->text(), QStringLiteral("cerv"));

    screen->narrow()->searchField()->clear();
    QTest::keyClicks(screen->narrow()->searchField(), QStringLiteral("nada de esto"));
    EXPECT_EQ(screen->narrow()->content()->shown(), screen->narrow()->content()->noMatch());
    // A search without matches keeps the add button, unlike an empty shop, where it is hidden.
    EXPECT_TRUE(screen->narrow()->addButton()->isVisibleTo(screen));
}

TEST_F(ProductsScreenTest, TheFilterChipsLineUpWithTheSearchField) {
    membership();
    open({420, 800});
    FilterDrawer* drawer = screen->narrow()->filters();
    // Toggling without looking first would close a drawer that starts out open.
    if (!drawer->isOpen())
        drawer->toggle();
    QCoreApplication::processEvents();
    // The chips and the search field sit in different parents, so both are mapped to the screen
    // before their edges are compared.
    const int searchLeft = screen->narrow()->searchField()->mapTo(screen, QPoint()).x();
    const int searchRight = searchLeft + screen->narrow()->searchField()->width();
    const QList<QPushButton*> chips = drawer->body()->findChildren<QPushButton*>();
    // Without this the loop could pass over an empty list and prove nothing.
    ASSERT_GT(chips.size(), 4);
    for (QPushButton* chip : chips) {
        const int left = chip->mapTo(screen, QPoint()).x();
        EXPECT_GE(left, searchLeft) << chip->text().toStdString();
        EXPECT_LE(left + chip->width(), searchRight) << chip->text().toStdString();
    }
}

TEST_F(ProductsScreenTest, TabGoesThroughTheStockChipsThenTheCategoryChipsThenTheList) {
    // The folds and sheets jump to their end; the layouts settle in a few turns of the loop.
    ScopedReduceMotion still{true};
    membership();
    open({420, 800});
    FilterDrawer* drawer = screen->narrow()->filters();
    if (!drawer->isOpen())
        drawer->toggle();
    settleLayouts();
    const QList<QWidget*> stops = focusStops(screen->narrow());
    // Gives the chip's place in the Tab order, or -1 when it is not a stop.
    const auto at = [&](const QString& chip) { return stops.indexOf(screen->narrow()->chip(chip)); };
    // Both chips must be stops before their places are compared, as a missing one would give -1
    // and make the comparison meaningless.
    ASSERT_GE(at(QStringLiteral("Agotados")), 0);
    ASSERT_GE(at(QStringLiteral("Todas")), 0);
    // "Agotados" ends the stock chips and "Todas" begins the category chips, so neighbouring
    // places mean nothing takes the focus between the groups.
    EXPECT_EQ(at(QStringLiteral("Todas")), at(QStringLiteral("Agotados")) + 1);
    EXPECT_LT(at(QStringLiteral("Todas")), stops.indexOf(screen->narrow()->cards()));
}

TEST_F(ProductsScreenTest, TheOpenFiltersKeepTheirRoomAboveTheListOnAShortWindow) {
    // The folds and sheets jump to their end; the layouts settle in a few turns of the loop.
    ScopedReduceMotion still{true};
    // Enough categories for the chips to wrap over several lines.
    for (const char* name : {"Limpieza", "Panadería", "Lácteos", "Congelados", "Juguetes", "Papelería",
                             "Electrónica", "Mascotas"})
        backend.table(QStringLiteral("categories"))
            .push_back(Json{{"id", sstr(QUuid::createUuid().toString(QUuid::WithoutBraces))},
                            {"business_id", sstr(business())},
                            {"name", name}});
    // The application's style sheet gives the chips their size.
    applyTheme(buildTheme(Brightness::Light, false));
    membership();
    open({420, 800});
    // open() is content with a single category. More than eight means that the ones added above
    // cannot satisfy the wait by themselves.
    ASSERT_TRUE(runUntil([&] { return screen->flow()->categories().size() > 8; }));
    FilterDrawer* drawer = screen->narrow()->filters();
    if (!drawer->isOpen())
        drawer->toggle();
    settleLayouts();

    // This is the whole content area, which holds either the list or an empty state, so the same
    // pointer serves both halves of the test.
    QWidget* list = screen->narrow()->content();
    const QRect listArea(list->mapTo(screen, QPoint()), list->size());
    const QRect drawerArea(drawer->mapTo(screen, QPoint()), drawer->size());
    // Catches a drawer squeezed below what its wrapped chips need, which could happen without any
    // overlap.
    EXPECT_GE(drawer->height(), drawer->minimumSizeHint().height());
    EXPECT_FALSE(listArea.intersects(drawerArea));

    // Nothing found: the empty state takes the room left, not the filters'.
    QTest::keyClicks(screen->narrow()->searchField(), QStringLiteral("nada de esto"));
    ASSERT_EQ(screen->narrow()->content()->shown(), screen->narrow()->content()->noMatch());
    settleLayouts();
    EXPECT_GE(drawer->height(), drawer->minimumSizeHint().height());
    // The content is measured afresh but compared with the drawer's area from before the search,
    // so the empty state may not take over the room the filters had.
    EXPECT_FALSE(QRect(list->mapTo(screen, QPoint()), list->size()).intersects(drawerArea));
}

TEST_F(ProductsScreenTest, TheKeyboardReachesTheSearchTheMenusAndTheRows) {
    membership();
    open({420, 800});
    ProductsNarrowLayout* narrow = screen->narrow();

    narrow->sortButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(narrow->sortButton(), Qt::Key_Space);
    QMenu* sort = openMenu();
    ASSERT_NE(sort, nullptr);
    EXPECT_TRUE(entry(sort, QStringLiteral("Por nombre"))->isChecked());
    // Two steps down from a freshly opened menu must end on the ascending price, so this depends
    // on the order of the menu's entries.
    QTest::keyClick(sort, Qt::Key_Down);
    QTest::keyClick(sort, Qt::Key_Down);
    QTest::keyClick(sort, Qt::Key_Return);
    EXPECT_EQ(screen->flow()->query().sort, ProductSort::PriceAsc);

    // From the search field Tab goes on to the filters and then to the cards.
    narrow->searchField()->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(narrow->searchField(), QStringLiteral("a"));
    bool reached = false;
    // The number of stops on the way is not fixed here. The limit keeps a focus that circles
    // without reaching the cards from looping for ever.
    for (int i = 0; i < 12 && !reached; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached = QApplication::focusWidget() == narrow->cards();
    }
    ASSERT_TRUE(reached);
    ProductCardList* cards = narrow->cards();
    // Arriving by Tab must already select a card, otherwise the first Down would land on row 0 and
    // not on row 1.
    EXPECT_EQ(cards->currentIndex().row(), 0);
    QTest::keyClick(cards, Qt::Key_Down);
    // Taken from the flow, whose rows match the cards, because the typed "a" decides which product
    // is second.
    const Product second = screen->flow()->visibleProduct(1);
    QTest::keyClick(cards, Qt::Key_Return);
    EXPECT_EQ(pushed, QStringList{QStringLiteral("/productos/") + second.id()});

    // The keyboard's way to the menu of the current card. The accessible name tells whether it
    // belongs to the right product.
    QTest::keyClick(cards, Qt::Key_F10, Qt::ShiftModifier);
    QMenu* actions = openMenu();
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(actions->accessibleName(), QStringLiteral("Más acciones de ") + second.name());
    EXPECT_TRUE(entry(actions, QStringLiteral("Editar")));
    EXPECT_TRUE(entry(actions, QStringLiteral("Eliminar")));
    // Closes the pop-up, so that the keys sent next are not caught by it and a later openMenu()
    // cannot find it again.
    QTest::keyClick(actions, Qt::Key_Escape);

    narrow->addButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(narrow->addButton(), Qt::Key_Return);
    EXPECT_EQ(pushed.last(), QStringLiteral("/productos/nuevo"));

    resize(1000);
    ProductsWideLayout* wide = screen->wide();
    wide->categoryPill()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(wide->categoryPill(), Qt::Key_Return);
    QMenu* categories = openMenu();
    ASSERT_NE(categories, nullptr);
    EXPECT_EQ(categories->actions().size(), 4);
    // Triggering an action directly does not close its menu as a click would, hence the explicit
    // close.
    entry(categories, QStringLiteral("Bebidas"))->trigger();
    categories->close();
    EXPECT_EQ(wide->categoryPill()->label(), QStringLiteral("Bebidas"));
    EXPECT_TRUE(wide->categoryPill()->isSelected());

    wide->stockPill(QStringLiteral("Agotados"))->setFocus(Qt::TabFocusReason);
    QTest::keyClick(wide->stockPill(QStringLiteral("Agotados")), Qt::Key_Space);
    // The pill in the wide layout writes to the same query that the narrow layout's widgets used
    // above.
    EXPECT_EQ(screen->flow()->query().stock, StockFilter::Out);
}

TEST_F(ProductsScreenTest, DeletingFromARowsMenuTakesTheProductOffTheList) {
    membership();
    open({1100, 800});
    ProductTable* table = screen->wide()->table();
    // Count and id are kept from before, since after the deletion row 0 is another product.
    const int before = screen->flow()->visibleCount();
    const QString id = screen->flow()->visibleProduct(0).id();
    // The rectangle is in the table's viewport coordinates, so the click goes to the viewport. An
    // empty one would mean that the row has no actions button.
    const QRect button = table->actionsRect(table->model()->index(0, 0));
    ASSERT_FALSE(button.isEmpty());
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, button.center());
    QMenu* actions = openMenu();
    ASSERT_NE(actions, nullptr);
    // The button lies inside the row, yet pressing it must not count as a click on the row, which
    // would open the form.
    EXPECT_TRUE(pushed.isEmpty());
    entry(actions, QStringLiteral("Eliminar"))->trigger();
    actions->close();
    press(dialog(), "confirm");
    // The list shrinks only once the deletion has come back through the data, so the count is
    // awaited and not read at once.
    ASSERT_TRUE(runUntil([&] { return screen->flow()->visibleCount() == before - 1; }));
    EXPECT_EQ(screen->flow()->rowOf(id), -1);
    EXPECT_EQ(message(), QStringLiteral("Producto eliminado"));

    // Still there for whoever asks to see deactivated products, marked so.
    screen->flow()->toggleShowDeactivated();
    // The full count returns, which shows that deleting only marks the product inactive and keeps
    // its row.
    EXPECT_EQ(screen->flow()->visibleCount(), before);
    EXPECT_FALSE(screen->flow()->visibleProduct(screen->flow()->rowOf(id)).row().isActive);

    // A click elsewhere on a row edits it.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(table->model()->index(1, 0)).center());
    EXPECT_EQ(pushed, QStringList{QStringLiteral("/productos/") + screen->flow()->visibleProduct(1).id()});
}

TEST_F(ProductsScreenTest, ASellerSeesNoAdminActions) {
    const QString sellerId = backend.addUser(QStringLiteral("luis@example.com"), kPassword);
    addMember(backend, business(), sellerId, "seller", "2026-11-02T09:00:00.000Z");
    // Signing in replaces the fixture's user, so the membership read next is the seller's. It has
    // to come after the member row is added.
    await(client->auth().signInWithPassword(QStringLiteral("luis@example.com"), kPassword));
    admin = false;
    EXPECT_FALSE(membership().isAdmin());
    open({420, 800});
    EXPECT_FALSE(screen->narrow()->addButton()->isVisibleTo(screen));
    ProductCardList* cards = screen->narrow()->cards();
    // An empty rectangle is how the list says that a card has no actions button.
    EXPECT_TRUE(cards->actionsRect(cards->model()->index(0, 0)).isEmpty());
    cards->setFocus(Qt::TabFocusReason);
    // Return would open the form and Delete the confirmation for an admin. Here both must do
    // nothing, as the empty route list and the missing dialog show.
    QTest::keyClick(cards, Qt::Key_Return);
    QTest::keyClick(cards, Qt::Key_Delete);
    EXPECT_TRUE(pushed.isEmpty());
    EXPECT_EQ(screen->window()->findChildren<SoftDialog*>().size(), 0);
    // The foreign prices are for admins, so the request must not even leave the client.
    EXPECT_EQ(backend.count(QStringLiteral("POST"), rpcPath(QStringLiteral("product_fx_list"))), 0);

    resize(900);
    EXPECT_FALSE(screen->wide()->addButton()->isVisibleTo(screen));
    // The header keeps no room at its end for an actions column that the rows do not have.
    EXPECT_EQ(screen->wide()->tableHeader()->trailingWidth(), 0);
}

TEST_F(ProductsScreenTest, AnEmptyShopInvitesTheAdminToAddAProduct) {
    membership();
    // The table is emptied before mirror(), so the local copy never holds a product.
    backend.setTable(QStringLiteral("products"), Json::array());
    mirror();
    window->resize(420, 800);
    // Built by hand because open() waits for at least one visible product.
    screen = new ProductsScreen(
        *container, ProductsNavigation{[this](const QString& to) { pushed << to; }, {}}, window.get());
    screen->setGeometry(window->rect());
    screen->show();
    ProductsContentStack* content = screen->narrow()->content();
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        // Waits for the admin's version of the empty state, which needs both the empty list and
        // the role to have arrived.
        return content->shown() == content->emptyShopForAdmin();
    }));
    // The empty state has its own button for adding a product, so the usual one steps aside.
    EXPECT_FALSE(screen->narrow()->addButton()->isVisibleTo(screen));
    // Presses the button as assistive technology would, without a mouse or key event.
    content->emptyShopForAdmin()->actionButton()->accessibleNodePress();
    EXPECT_EQ(pushed, QStringList{QStringLiteral("/productos/nuevo")});
}

TEST_F(ProductsScreenTest, APhotoUploadedToTheStoreShowsInItsThumbnail) {
    membership();
    const QString id = idNamed(QStringLiteral("Aceite vegetal 1 L"));
    QImage red(400, 400, QImage::Format_RGB32);
    red.fill(QColor(220, 20, 20));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    // Uploaded before open(), so that the mirrored row already carries the address.
    const QString address = await(repository->uploadPhoto(business(), id, encodePhoto(png)));
    open({420, 800});
    ProductCardList* cards = screen->narrow()->cards();
    ASSERT_EQ(screen->flow()->visibleProduct(0).id(), id);
    EXPECT_EQ(screen->flow()->visibleProduct(0).row().imageUrl, address);
    auto cache = container->read(productImageCacheProvider);
    // Each turn repaints the cards at once, so that they can ask for the photo, then looks whether
    // the cache has it ready at three times the thumbnail's side.
    ASSERT_TRUE(runUntil([&] {
        cards->viewport()->repaint();
        return cache->state(address, 3 * ProductCardList::kThumbSide) == ProductImageCache::State::Ready;
    }));
    // Reduced motion: no fade, the photo takes the letter's place at once.
    const QRect card = cards->cardRect(cards->model()->index(0, 0));
    const QImage shot = cards->viewport()->grab().toImage();
    // A point 44 pixels in from the card's left edge at half its height, which falls on the
    // thumbnail.
    const QColor centre = shot.pixelColor(card.left() + 14 + 30, card.center().y());
    // The photo was filled with red 220 and green 20. The limits of 180 and 80 leave room for what
    // encoding and scaling change, while still ruling out a pale or grey placeholder.
    EXPECT_GT(centre.red(), 180);
    EXPECT_LT(centre.green(), 80);
}

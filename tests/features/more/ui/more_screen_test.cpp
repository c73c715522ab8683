/*
 * Runs the hub screen as a user would, by role, width, typed text and key presses, and compares
 * what it shows with expected Spanish titles joined by " | ". A test first joins a business with a
 * role, since that decides which entries exist. It then either opens the hub through the router,
 * where navigation can be followed, or builds it alone at an exact width. After a change it calls
 * settle() or waitFor() before looking, because content is rebuilt and pages are opened over later
 * turns of the event loop.
 */
#include "app/theme/theme.h"
#include "app/ui/empty_state.h"
#include "app/ui/grouped_section.h"
#include "app/ui/hub_search_field.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/text_block.h"
#include "app/ui/tour_target.h"
#include "features/data_status/ui/sync_screen.h"
#include "features/data_status/ui/sync_status_tile.h"
#include "features/more/data/hub_menu.h"
#include "features/more/data/more_search.h"
#include "features/more/ui/hub_board_card.h"
#include "features/more/ui/hub_search_results.h"
#include "hub_fixture.h"

#include <QLineEdit>
#include <QPushButton>

using namespace verallo;
using namespace verallo::test;

namespace {

// Adds a hub without the shell to the shared fixture, plus readers that turn a widget tree into
// one comparable string. A failed comparison then prints the whole layout instead of a single
// wrong count.
class MoreScreenTest : public HubTest {
protected:
    // Built on the fixture's container, so it has to be destroyed before that container is closed
    // or replaced. Tests that loop over cases reset it at the end of a pass for this reason.
    std::unique_ptr<MoreScreen> alone;

    void TearDown() override {
        // The hub goes first, while the container it was built on still exists; the base class
        // tears down the rest.
        alone.reset();
        HubTest::TearDown();
    }

    // The hub on its own at `width`, outside the shell.
    MoreScreen* hubAt(int width) {
        // The new hub is made before the assignment destroys the one held so far, so two exist for
        // a moment unless the caller has reset `alone`.
        alone = std::make_unique<MoreScreen>(*container);
        // The height is fixed because the layout under test is chosen by width. Size and
        // visibility are set before settling so that the first layout already has the final width.
        alone->resize(width, 800);
        alone->show();
        settle();
        return alone.get();
    }

    // Collects the text of the blocks under `root` that are not hidden. isVisibleTo() judges
    // visibility relative to `root`, so a block inside a hidden parent is left out even if it was
    // not hidden itself.
    static QStringList texts(QWidget* root) {
        QStringList shown;
        for (TextBlock* block : root->findChildren<TextBlock*>())
            if (block->isVisibleTo(root))
                shown << block->text();
        return shown;
    }

    // The cards of one board column as "id (rows)", the data-status tile as "tile".
    static QString column(MoreScreen* screen, const char* name) {
        // The board's columns exist only in the wide layout. In the narrow one the lookup gives
        // null and the result is "none", so a comparison fails readably instead of crashing.
        auto* box = screen->content()->findChild<QWidget*>(QString::fromLatin1(name));
        if (!box)
            return QStringLiteral("none");
        QStringList cards;
        // Walks direct children, so the string follows the order in the column. The column's
        // layout object is among the children too; it is neither a card nor a widget and falls
        // through both branches.
        for (QObject* child : box->children()) {
            // A card is tested before the tile because it is a widget as well. findChild() looks
            // below a widget and not at the widget itself, so the tile is recognised by the
            // wrapper that holds it.
            if (auto* card = qobject_cast<HubBoardCard*>(child))
                cards << QStringLiteral("%1 (%2)").arg(card->card().id).arg(rows(card).size());
            else if (auto* widget = qobject_cast<QWidget*>(child);
                     widget && widget->findChild<SyncStatusTile*>())
                cards << QStringLiteral("tile");
        }
        return cards.join(QStringLiteral(" | "));
    }

    // Sends key events rather than setting the text, so the field's own handling runs. The keys
    // add to what the field already holds: typing "cobr" and then "monedas" without clearing would
    // search for "cobrmonedas".
    void type(MoreScreen* screen, const QString& text) {
        QLineEdit* field = screen->searchField()->lineEdit();
        field->setFocus();
        QTest::keyClicks(field, text);
        settle();
    }
};

TEST_F(MoreScreenTest, AdminNarrowListShowsTheGroupsUnderTheStatusTile) {
    joinAs("admin");
    MoreScreen* screen = openHub({420, 800});
    ASSERT_NE(screen, nullptr);
    // At 420 pixels the hub is a single list whose rows are the groups themselves, not the entries
    // inside them.
    EXPECT_FALSE(screen->isWide());
    EXPECT_EQ(titles(rows(screen)),
              u("Mi negocio | Mis números | Mi equipo | Mis clientes y proveedores | Dinero y caja | "
                "Reportes y exportar"));
    auto* tile = screen->content()->findChild<SyncStatusTile*>();
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->title(), u("Tus datos están guardados"));
    EXPECT_EQ(tile->subtitle(), u("Todo guardado en la nube"));
    // The group must also be readable as a visible text block, not merely be present among the
    // rows.
    EXPECT_TRUE(texts(screen).contains(u("Mi negocio")));
    EXPECT_EQ(screen->searchField()->lineEdit()->placeholderText(),
              u("¿Qué buscas? Ej.: cerrar caja, precios, deudas"));
}

TEST_F(MoreScreenTest, SimpleModeLeadsWithTheEssentials) {
    // One pass per role and settings; `rows` holds the expected titles from top to bottom,
    // essentials first and then the groups.
    struct Case {
        const char* role;
        Json settings;
        const char* rows;
    };
    // "Mi salario" is for the seller and "Mi equipo" for the admin. "Me llegó mercancía" is there
    // for the admin, and for a seller once sellers_can_receive is set. "Turno y caja" is there for
    // the seller in both cases, but for the admin only with require_shift.
    const std::vector<Case> cases{
        {"seller", Json::object(),
         "Por cobrar | Historial de ventas | Inventario | Turno y caja | Mi salario | Mi negocio | Mis "
         "números | "
         "Mis clientes y proveedores | Dinero y caja | Reportes y exportar"},
        {"seller", Json{{"sellers_can_receive", true}},
         "Por cobrar | Historial de ventas | Inventario | Me llegó mercancía | Turno y caja | Mi salario | "
         "Mi negocio | Mis números | Mis clientes y proveedores | Dinero y caja | Reportes y exportar"},
        {"admin", Json{{"require_shift", true}},
         "Por cobrar | Historial de ventas | Inventario | Me llegó mercancía | Turno y caja | Mi negocio | "
         "Mis números | Mi equipo | Mis clientes y proveedores | Dinero y caja | Reportes y exportar"},
        {"admin", Json::object(),
         "Por cobrar | Historial de ventas | Inventario | Me llegó mercancía | Mi negocio | Mis números | "
         "Mi equipo | Mis clientes y proveedores | Dinero y caja | Reportes y exportar"},
    };
    for (const Case& row : cases) {
        // Names the case in a failure, since the expectations are shared by the four passes.
        SCOPED_TRACE(row.settings.dump() + row.role);
        joinAs(row.role, row.settings, "basic");
        // The role and settings have just changed. A fresh container has read nothing yet, so the
        // hub built next takes them from this pass and not from values kept from the one before.
        closeContainer();
        container = newContainer();
        MoreScreen* screen = hubAt(420);
        EXPECT_EQ(titles(rows(screen)), u(row.rows));
        // The two headings are plain text blocks and not rows, so they are looked for separately.
        const QStringList shown = texts(screen);
        EXPECT_TRUE(shown.contains(u("LO ESENCIAL")));
        EXPECT_TRUE(shown.contains(u("MÁS HERRAMIENTAS")));
        // Destroys the hub before the next pass closes the container under it.
        alone.reset();
    }
}

TEST_F(MoreScreenTest, TheBoardStartsAtSevenHundredSixtyPixels) {
    joinAs("admin");
    // One pixel below the limit: 759 is still the list and 760 is already the board.
    MoreScreen* screen = hubAt(759);
    EXPECT_FALSE(screen->isWide());
    EXPECT_EQ(screen->content()->findChild<QWidget*>(QStringLiteral("board")), nullptr);
    // The same hub is resized instead of built again, so the switch between layouts at runtime is
    // covered as well.
    screen->resize(760, 800);
    settle();
    EXPECT_TRUE(screen->isWide());
    EXPECT_NE(screen->content()->findChild<QWidget*>(QStringLiteral("board")), nullptr);
    // On the board the field has a fixed width of 380, and its hint drops the last example,
    // "deudas".
    EXPECT_EQ(screen->searchField()->width(), 380);
    EXPECT_EQ(screen->searchField()->lineEdit()->placeholderText(),
              u("¿Qué buscas? Ej.: cerrar caja, precios"));
    // Going back below the limit has to undo the board too.
    screen->resize(759, 800);
    settle();
    EXPECT_FALSE(screen->isWide());
}

TEST_F(MoreScreenTest, AdminBoardBalancesItsColumns) {
    joinAs("admin");
    MoreScreen* screen = hubAt(1100);
    ASSERT_TRUE(screen->isWide());
    // The number in brackets is the count of rows the card shows. The left column has 4 + 2 + 1 =
    // 7 rows; the right has 1 + 3 + 2 = 6 and the status tile above them.
    EXPECT_EQ(column(screen, "boardLeft"), u("negocio (4) | clientes (2) | reportes (1)"));
    EXPECT_EQ(column(screen, "boardRight"), u("tile | numeros (1) | equipo (3) | dinero (2)"));
    QStringList buttons;
    // A card without a button is written as "-", so one string checks both which cards have the
    // button and what it says.
    for (HubBoardCard* card : screen->content()->findChildren<HubBoardCard*>())
        buttons << card->card().id + QLatin1Char('=') +
                       (card->moreButton() ? card->moreButton()->text() : u("-"));
    // The number on a button is separate from the rows counted above: negocio shows 4 rows and its
    // button says 6, while numeros has one row and no button.
    EXPECT_EQ(buttons.join(u(", ")),
              u("negocio=Más opciones (6), clientes=Más opciones (1), reportes=Más opciones (1), numeros=-, "
                "equipo=Más opciones (1), dinero=Más opciones (1)"));
    // Rows on the board use the compact form, whichever card they sit in.
    for (MenuRow* row : rows(screen))
        EXPECT_TRUE(row->isCompact()) << row->entry().title.toStdString();
}

TEST_F(MoreScreenTest, ACardTitleBesideItsButtonIsShownWhole) {
    joinAs("admin");
    // From the narrowest board to the hub beside the shell's rail in a window 1280 wide.
    for (const int width : {760, 1048}) {
        SCOPED_TRACE(width);
        MoreScreen* screen = hubAt(width);
        ASSERT_TRUE(screen->isWide());
        // Cards carry the object name "boardCard:" followed by their id, which lets a test pick
        // one without relying on its position.
        auto* card = screen->content()->findChild<HubBoardCard*>(QStringLiteral("boardCard:clientes"));
        ASSERT_NE(card, nullptr);
        ASSERT_NE(card->moreButton(), nullptr);
        auto* title = card->findChild<TextBlock*>(QStringLiteral("boardCardTitle"));
        ASSERT_NE(title, nullptr);
        // linesFor() gives the lines as broken at the current width. Joined with spaces they must
        // give back the full title, so wrapping onto a second line is accepted and a shortened
        // title is not.
        EXPECT_EQ(title->linesFor(title->width()).join(u(" ")).toStdString(), "Mis clientes y proveedores");
        // Whole lines are not enough: the block must also be tall enough to show them, or the last
        // one would be cut off.
        EXPECT_GE(title->height(), title->heightForWidth(title->width()));
        alone.reset();
    }
}

TEST_F(MoreScreenTest, SellerBoardHasNoTeamAndNoFurtherEntries) {
    joinAs("seller");
    MoreScreen* screen = hubAt(1100);
    // For the seller the left column holds 1 + 2 + 1 = 4 rows and the right one 1 + 4 = 5, with no
    // equipo card in either.
    EXPECT_EQ(column(screen, "boardLeft"), u("negocio (1) | clientes (2) | reportes (1)"));
    EXPECT_EQ(column(screen, "boardRight"), u("tile | numeros (1) | dinero (4)"));
    auto* money = screen->content()->findChild<HubBoardCard*>(QStringLiteral("boardCard:dinero"));
    ASSERT_NE(money, nullptr);
    // The money card shows four rows here against the admin's two.
    EXPECT_EQ(titles(rows(money)), u("Turno y caja | Mi salario | Tasa de cambio | Ventas sin enviar"));
    // With nothing left over on a card there is no button at all, rather than one that counts
    // zero.
    for (HubBoardCard* card : screen->content()->findChildren<HubBoardCard*>())
        EXPECT_EQ(card->moreButton(), nullptr) << card->card().id.toStdString();
}

TEST_F(MoreScreenTest, SearchReplacesEverythingUnderTheFieldUntilCleared) {
    joinAs("seller");
    // Both layouts must give way to the same results, so the steps run once in the list and once
    // on the board.
    for (const int width : {420, 1100}) {
        SCOPED_TRACE(width);
        MoreScreen* screen = hubAt(width);
        // Blanks alone are not a query: the groups stay and the clear button remains hidden.
        type(screen, u("   "));
        EXPECT_FALSE(screen->isSearching());
        EXPECT_FALSE(screen->searchField()->clearButton()->isVisibleTo(screen));
        EXPECT_NE(screen->content()->findChild<SyncStatusTile*>(), nullptr);

        // The three blanks are still in the field, so this query starts with them and must match
        // all the same.
        type(screen, u("cerrar negocio"));
        ASSERT_TRUE(screen->isSearching());
        // findChild() also finds hidden widgets, so null here means the tile has left the content
        // and is not merely out of sight.
        EXPECT_EQ(screen->content()->findChild<SyncStatusTile*>(), nullptr);
        auto* results = screen->content()->findChild<HubSearchResults*>();
        ASSERT_NE(results, nullptr);
        // The seller gets the entry open to them as a row, while the matching admin entry is only
        // named in the hint below.
        EXPECT_EQ(titles(rows(results)), u("Privacidad y términos"));
        auto* hint = results->findChild<TextBlock*>(QStringLiteral("adminOnlyHint"));
        ASSERT_NE(hint, nullptr);
        EXPECT_EQ(hint->text(), u("Solo el administrador del negocio ve: Cerrar negocio."));
        // A result says where the entry lives under its subtitle.
        EXPECT_EQ(
            rows(results)[0]->entry().subtitle,
            u("Política de privacidad y condiciones de uso\nConfiguración · Privacidad y cuenta en riesgo"));

        IconButton* clear = screen->searchField()->clearButton();
        ASSERT_TRUE(clear->isVisibleTo(screen));
        EXPECT_EQ(clear->toolTip(), u("Borrar"));
        tap(clear);
        settle();
        // Clearing ends the search and brings the ordinary content back in place of the results.
        EXPECT_FALSE(screen->isSearching());
        EXPECT_EQ(screen->searchField()->text(), QString());
        EXPECT_NE(screen->content()->findChild<SyncStatusTile*>(), nullptr);
        EXPECT_EQ(screen->content()->findChild<HubSearchResults*>(), nullptr);
        alone.reset();
    }
}

TEST_F(MoreScreenTest, SearchResultsFollowTheRoleAndTheReceivingSwitch) {
    struct Case {
        const char* role;
        Json settings;
        const char* results;
        const char* hint;
    };
    // A null hint means that none is expected, and empty results mean no rows. The last case is
    // the seller without the switch: the entry matches but is only named in the hint.
    const std::vector<Case> cases{
        {"seller", Json{{"sellers_can_receive", true}}, "Recibir mercancía", nullptr},
        {"admin", Json::object(), "Recibir mercancía", nullptr},
        {"seller", Json::object(), "", "Solo el administrador del negocio ve: Recibir mercancía."},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.settings.dump() + row.role);
        joinAs(row.role, row.settings);
        // The hub has to start from a container that has not yet read the role of the previous
        // case.
        closeContainer();
        container = newContainer();
        MoreScreen* screen = hubAt(420);
        // Typed without its accent, the word must still find "mercancía".
        type(screen, u("mercancia"));
        auto* results = screen->content()->findChild<HubSearchResults*>();
        ASSERT_NE(results, nullptr);
        EXPECT_EQ(titles(rows(results)), u(row.results));
        auto* hint = results->findChild<TextBlock*>(QStringLiteral("adminOnlyHint"));
        // A hint that does not exist is read as an empty string, which lets the three cases share
        // one comparison.
        EXPECT_EQ(hint ? hint->text() : QString(), row.hint ? u(row.hint) : QString());
        // The empty state depends on the rows alone, so it appears even when the hint has
        // something to say.
        EXPECT_EQ(results->emptyState() != nullptr, titles(rows(results)).isEmpty());
        alone.reset();
    }
}

TEST_F(MoreScreenTest, NothingFoundOffersTheHelp) {
    joinAs("admin");
    MoreScreen* screen = openHub({420, 800});
    type(screen, u("zzz"));
    auto* results = screen->content()->findChild<HubSearchResults*>();
    ASSERT_NE(results, nullptr);
    ASSERT_NE(results->emptyState(), nullptr);
    EXPECT_EQ(results->emptyState()->message(),
              u("No encontré eso.\nPrueba con otra palabra, o abre la Ayuda."));
    // The hint names matching entries kept for the admin; "zzz" matches nothing, so there is
    // nothing to name.
    EXPECT_EQ(results->findChild<TextBlock*>(QStringLiteral("adminOnlyHint")), nullptr);
    ASSERT_NE(results->helpButton(), nullptr);
    EXPECT_EQ(results->helpButton()->spec().label, u("Abrir la Ayuda"));
    tap(results->helpButton());
    EXPECT_TRUE(waitFor([&] { return router().currentLocation() == u("/mas/ayuda"); }));
    router().pop();
    // After the pop the hub is looked up again through hub() once the router shows it.
    EXPECT_TRUE(waitFor([&] { return hub() != nullptr; }));
    // The hub kept its query while the help was open.
    EXPECT_EQ(hub()->searchField()->text(), u("zzz"));
}

TEST_F(MoreScreenTest, RowsOpenTheirPageAboveTheHub) {
    joinAs("admin");
    MoreScreen* screen = openHub({420, 800});
    tap(row(screen, u("Mis números")));
    EXPECT_TRUE(waitFor([&] { return router().currentLocation() == u("/mas/mis-numeros"); }));
    // Being able to pop shows that the page was put on top of the hub and did not replace it.
    EXPECT_TRUE(router().canPop());
    router().pop();
    // Comparing pointers checks that the very same hub comes back, not a newly built one.
    ASSERT_TRUE(waitFor([&] { return hub() == screen; }));
    tap(screen->content()->findChild<SyncStatusTile*>());
    EXPECT_TRUE(waitFor([&] { return router().currentLocation() == u("/mas/sincronizacion"); }));
    // The location alone would not show which screen was built for it, so the type is checked as
    // well.
    EXPECT_TRUE(waitFor([&] { return qobject_cast<SyncScreen*>(router().currentScreen()) != nullptr; }));
    router().pop();
    ASSERT_TRUE(waitFor([&] { return hub() == screen; }));
    tap(screen->content()->findChild<QToolButton*>(QStringLiteral("noticeBell")));
    EXPECT_TRUE(waitFor([&] { return router().currentLocation() == u("/mas/avisos"); }));
}

TEST_F(MoreScreenTest, TabReachesEveryEntryAndEnterOpensIt) {
    joinAs("admin");
    MoreScreen* screen = openHub({420, 800});
    screen->searchField()->lineEdit()->setFocus();
    ASSERT_EQ(screen->window()->focusWidget(), screen->searchField()->lineEdit());
    QStringList reached;
    // Seven stops are expected, the tile and six groups. The limit of 20 ends the loop if the
    // focus circles among other controls without reaching them.
    for (int i = 0; i < 20 && reached.size() < 7; ++i) {
        QWidget* focused = screen->window()->focusWidget();
        // The key goes to whichever widget has the focus now, since each Tab moves it; stops that
        // are neither a row nor the tile are passed over.
        QTest::keyClick(focused, Qt::Key_Tab);
        focused = screen->window()->focusWidget();
        if (auto* row = qobject_cast<MenuRow*>(focused))
            reached << row->entry().title;
        else if (qobject_cast<SyncStatusTile*>(focused))
            reached << u("tile");
    }
    EXPECT_EQ(reached.join(u(" | ")),
              u("tile | Mi negocio | Mis números | Mi equipo | Mis clientes y proveedores | Dinero y caja | "
                "Reportes y exportar"));
    // The loop ended on the seventh stop, "Reportes y exportar", so Return must open that group.
    QWidget* focused = screen->window()->focusWidget();
    ASSERT_NE(qobject_cast<MenuRow*>(focused), nullptr);
    QTest::keyClick(focused, Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return router().currentLocation() == u("/mas/grupo/reportes"); }));
}

TEST_F(MoreScreenTest, TypingInTheFieldSearchesFromTheKeyboard) {
    joinAs("seller");
    MoreScreen* screen = openHub({420, 800});
    type(screen, u("cobr"));
    auto* results = screen->content()->findChild<HubSearchResults*>();
    ASSERT_NE(results, nullptr);
    // "Mi salario" does not contain "cobr", so a match may come from more than the title shown.
    EXPECT_EQ(titles(rows(results)), u("Por cobrar | Mi salario"));
    // The field keeps the focus while the results replace the groups.
    EXPECT_EQ(screen->window()->focusWidget(), screen->searchField()->lineEdit());
    QTest::keyClick(screen->window()->focusWidget(), Qt::Key_Tab);
    auto* first = qobject_cast<MenuRow*>(screen->window()->focusWidget());
    if (!first) // the clear button comes first
        QTest::keyClick(screen->window()->focusWidget(), Qt::Key_Tab);
    first = qobject_cast<MenuRow*>(screen->window()->focusWidget());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->entry().title, u("Por cobrar"));
    // Space opens a focused row just as Return does.
    QTest::keyClick(first, Qt::Key_Space);
    EXPECT_TRUE(waitFor([&] { return router().currentLocation() == u("/mas/por-cobrar"); }));
}

TEST_F(MoreScreenTest, EnterInTheSearchOpensItsOnlyResultAndNothingWhenThereAreMore) {
    joinAs("admin");
    MoreScreen* screen = openHub({420, 800});
    type(screen, u("cobr"));
    auto* several = screen->content()->findChild<HubSearchResults*>();
    ASSERT_NE(several, nullptr);
    // The step below means something only if the query has more than one result.
    ASSERT_GT(several->search().results.size(), 1);
    QTest::keyClick(screen->searchField()->lineEdit(), Qt::Key_Return);
    settle();
    EXPECT_EQ(hub(), screen) << "several results: the user picks";
    // type() adds to the existing text, so the first query has to be removed before the second is
    // typed.
    screen->searchField()->lineEdit()->clear();
    type(screen, u("monedas"));
    auto* results = screen->content()->findChild<HubSearchResults*>();
    ASSERT_NE(results, nullptr);
    ASSERT_EQ(results->search().results.size(), 1);
    // Copied before the key is pressed, so the comparison does not depend on the results widget
    // after navigation.
    const QString route = results->search().results.first().route;
    QTest::keyClick(screen->searchField()->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return router().currentLocation() == route; }));
}

TEST_F(MoreScreenTest, LettersTypedAsTheHubFirstOpensAllReachTheField) {
    joinAs("admin");
    Router& shown = router();
    shown.resize(1280, 800);
    shown.show();
    // The membership is loaded before the hub is asked for, so the wait that follows is for the
    // hub alone.
    ASSERT_TRUE(waitFor([&] { return container->read(membershipProvider).hasValue(); }));
    shown.go(QStringLiteral("/mas"));
    ASSERT_TRUE(waitFor([&] { return hub() != nullptr; }));
    // The field takes the keys before the hub has laid itself out; each key arrives a turn after the last.
    MoreScreen* screen = hub();
    screen->searchField()->lineEdit()->setFocus();
    for (const QChar letter : u("monedas")) {
        // Sent to the window's focused widget and not straight to the field: if a rebuild took the
        // focus away, the letter would go elsewhere and the final text would show the gap.
        QTest::keyClick(screen->window()->focusWidget(), letter.toLatin1());
        QCoreApplication::processEvents();
    }
    settle();
    EXPECT_EQ(screen->searchField()->text(), u("monedas"));
    EXPECT_EQ(screen->window()->focusWidget(), screen->searchField()->lineEdit());
}

TEST_F(MoreScreenTest, FollowsARoleChange) {
    joinAs("seller");
    MoreScreen* screen = hubAt(420);
    EXPECT_EQ(row(screen, u("Mi equipo")), nullptr);
    // Changes the stored role behind the hub's back; invalidating the provider is what makes it
    // read the row again.
    backend.table(QStringLiteral("business_members"))[0]["role"] = "admin";
    container->invalidate(membershipProvider);
    // content() is asked for on each try because a rebuild may replace the widget, and a pointer
    // kept from before would be stale.
    EXPECT_TRUE(waitFor([&] { return row(screen->content(), u("Mi equipo")) != nullptr; }));
}

TEST_F(MoreScreenTest, AHubUnderAnotherPageReadsNothingUntilSeen) {
    joinAs("seller");
    Router& shown = router();
    shown.resize(420, 800);
    shown.show();
    ASSERT_TRUE(waitFor([&] { return container->read(membershipProvider).hasValue(); }));
    shown.go(u("/mas/avisos"));
    ASSERT_TRUE(waitFor([&] { return router().currentLocation() == u("/mas/avisos"); }));
    // Neither the provider nor the request may exist yet: the hub lies under the notices page and
    // nobody has seen it.
    EXPECT_FALSE(container->contains(requireShiftProvider));
    EXPECT_EQ(backend.count(QStringLiteral("POST"), QStringLiteral("/rpc/business_rates")), 0);
    router().pop();
    ASSERT_TRUE(waitFor([&] { return hub() != nullptr; }));
    settle();
    EXPECT_EQ(titles(rows(hub())),
              u("Mi negocio | Mis números | Mis clientes y proveedores | Dinero y caja | "
                "Reportes y exportar"));
    // Exactly one request: being seen starts the reading, and settling afterwards does not repeat
    // it.
    EXPECT_EQ(backend.count(QStringLiteral("POST"), QStringLiteral("/rpc/business_rates")), 1);
}

TEST_F(MoreScreenTest, ARuntimeThemeSwitchRestylesTheHub) {
    joinAs("admin");
    // Sets a known starting theme, so that the switch to dark below is a real change.
    applyTheme(buildTheme(Brightness::Light, false));
    MoreScreen* screen = hubAt(420);
    // Held by value, as the same call gives the dark colour after the switch.
    const QColor lightLabel = AppColors::label();
    applyTheme(buildTheme(Brightness::Dark, false));
    settle();
    // If both themes had the same label colour, the loop below would pass without any restyling.
    ASSERT_NE(AppColors::label(), lightLabel);
    int checked = 0;
    for (TextBlock* block : screen->findChildren<TextBlock*>()) {
        if (!block->isVisibleTo(screen))
            continue;
        EXPECT_TRUE(block->style().color == AppColors::label() ||
                    block->style().color == AppColors::secondaryLabel())
            << block->text().toStdString();
        ++checked;
    }
    // Guards against an empty pass: with no visible blocks the loop would have checked nothing.
    EXPECT_GT(checked, 10);
    // The theme is set for the application and not for this hub, so it is put back to light at the
    // end.
    applyTheme(buildTheme(Brightness::Light, false));
    settle();
}

} // namespace

/*
 * Opens the sales history over sales written into the test backend, taps and types as a user
 * would, and reads back texts, messages and the backend's rows. One screen shows a list of tiles
 * when narrow and a table with a detail when wide, so a test picks the layout through the width it
 * gives open() or a later resize. Sales are recorded first, then the screen is opened, and later
 * changes are awaited with until(), which lets providers, layout and requests move on between
 * checks. Two share sheets made for the tests either keep the file or fail, and tearing down
 * removes whichever was installed.
 */
#include "../history_fixture.h"

#include "app/notifications/reveal_share_sheet.h"
#include "app/root/app_registry.h"
#include "app/router/app_routes.h"
#include "app/theme/painting.h"
#include "app/theme/theme.h"
#include "app/theme/theme_font.h"
#include "app/ui/choice_chip.h"
#include "app/ui/date_range_picker.h"
#include "app/ui/empty_state.h"
#include "app/ui/filter_drawer.h"
#include "app/ui/fold_header.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/key_card.h"
#include "app/ui/search_field.h"
#include "app/ui/vr_page.h"
#include "core/notifications/share_file.h"
#include "features/sales/sales_feature.h"
#include "features/sales/ui/history_narrow_layout.h"
#include "features/sales/ui/history_screen.h"
#include "features/sales/ui/history_wide_layout.h"
#include "features/sales/ui/return_sheet.h"
#include "features/sales/ui/sale_action_bar.h"
#include "features/sales/ui/sale_detail.h"
#include "features/sales/ui/sale_table.h"
#include "features/sales/ui/sale_tile.h"
#include "support/documents_folder.h"
#include "support/with_window.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

using namespace verallo;
using namespace verallo::test;
using namespace std::chrono_literals;

namespace {

// Keeps what it was handed.
class KeepingShareSheet : public ShareSheet {
public:
    // The bytes are read during the call, so a test can check them whatever later becomes of the
    // file.
    QCoro::Task<> share(QString filePath, QString mimeType, QString) override {
        QFile file(filePath);
        file.open(QIODevice::ReadOnly);
        shared.append({filePath, mimeType, file.readAll()});
        co_return;
    }
    struct File {
        QString path;
        QString mime;
        QByteArray bytes;
    };
    QList<File> shared;
};

// A desktop where no program opens the file's folder.
class FailingShareSheet : public ShareSheet {
public:
    // The co_return is not reached, but it makes the function a coroutine: the error is then kept
    // in the task and thrown where the caller awaits it, not out of the call itself.
    QCoro::Task<> share(QString, QString, QString) override {
        throw StateError(QStringLiteral("SHARE_NOT_AVAILABLE"));
        co_return;
    }
};

class HistoryScreenTest : public WithWindow<HistoryTest> {
protected:
    // The share sheet is installed outside the fixture, so one left in place would reach the next
    // test. The screen belongs to the window, so its pointer is just dropped.
    void TearDown() override {
        screen = nullptr;
        installShareSheet(nullptr);
        WithWindow<HistoryTest>::TearDown();
    }

    // The history in the window, `width` wide, once its sales are shown.
    HistoryScreen* open(int width = 420, bool admin = true) {
        // The window is the parent and owns the screen. A test that opens a second one deletes the
        // first itself, as this line overwrites the pointer. Navigation is caught in a list, so no
        // route is really followed.
        screen =
            new HistoryScreen(*container, std::nullopt, std::nullopt, std::nullopt,
                              HistoryNavigation{[this](const QString& to) { opened << to; }}, window.get());
        window->resize(width, 900);
        screen->resize(width, 900);
        screen->show();
        // The sales are awaited with the screen already shown. Pass admin as false once a seller
        // has signed in, as the test of the roles does.
        settle(*screen->flow(), admin);
        drain();
        return screen;
    }

    // Lets posted layout and update requests through.
    static void drain() {
        // One round is not enough when handling an event posts another, as a layout request can do
        // for the widgets inside; five rounds give such chains room to finish.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    // Waits for `done`, reading the providers and the screen meanwhile.
    void until(const std::function<bool()>& done) {
        // Flushing the container on each turn brings changed providers to the screen before the
        // condition is tried. When the wait runs out the failure is recorded, yet control returns
        // to the test, which goes on.
        ASSERT_TRUE(runUntil([&] {
            container->flush();
            drain();
            return done();
        }));
    }

    // Looks among the tiles shown now. Ask again after a change instead of keeping the pointer,
    // since the list may have made new tiles; null means that no tile has that number.
    SaleTile* tile(const QString& number) {
        for (SaleTile* candidate : screen->narrow()->tiles())
            if (candidate->sale().numberText() == number)
                return candidate;
        return nullptr;
    }

    // Refuses a control the user could not see, such as one in a folded panel. isVisibleTo looks
    // at the parents up to the window and does not depend on the window itself being shown.
    static void tap(QWidget* widget) {
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(widget->isVisibleTo(widget->window()));
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    HistoryScreen* screen = nullptr;
};

TEST_F(HistoryScreenTest, TheSalesRoutesShowTheHistory) {
    AppRegistry registry;
    registerSalesFeature(registry);
    // A route has to be both among the app's patterns and in the registry, or it would lead
    // nowhere. No parent is passed to the builder, so the unique_ptr deletes what it makes.
    for (const char* pattern : {"/ventas", "/mas/historial"}) {
        EXPECT_TRUE(appScreenPatterns().contains(QLatin1String(pattern))) << pattern;
        ScreenBuilder build = registry.screens.builderFor(QLatin1String(pattern));
        ASSERT_TRUE(build) << pattern;
        std::unique_ptr<QWidget> built(build(*container, RouteMatch{}));
        EXPECT_NE(dynamic_cast<HistoryScreen*>(built.get()), nullptr) << pattern;
    }
}

TEST_F(HistoryScreenTest, TheNarrowListShowsDaysTotalsAndTheLinesOfAnOpenedSale) {
    record(1, havana(QDate(2026, 12, 14), QTime(9, 0)), "2", 180);
    const Json credit = record(2, havana(QDate(2026, 12, 15), QTime(7, 30)), "1.5", 320, {}, 3);
    // The row is changed in place before the screen reads it, so the credit sale arrives already
    // pending and with its note.
    for (Json& sale : backend.table(QStringLiteral("sales")))
        if (sale["id"] == credit["id"]) {
            sale["payment_status"] = "pending";
            sale["notes"] = "Paga el viernes";
        }
    // The sale is worth 1.5 × 320 = 480 less 0.5 × 320 = 160, which is 320. With the 2 × 180 of
    // the first sale the range adds up to 680.
    serverLine(idOf(credit))["returned_quantity"] = 0.5;
    open();
    HistoryNarrowLayout* narrow = screen->narrow();
    // Half a pound of the 480 CUP of rice came back: the sale counts for 320 CUP.
    EXPECT_EQ(narrow->totalText(), QStringLiteral("680 CUP"));
    EXPECT_EQ(narrow->countText(), QStringLiteral("2 ventas"));
    EXPECT_EQ(narrow->dayHeaders(), (QStringList{"Martes 15 de diciembre", "Lunes 14 de diciembre"}));
    SaleTile* sale = tile(QStringLiteral("2"));
    ASSERT_NE(sale, nullptr);
    EXPECT_FALSE(sale->isOpen());
    EXPECT_EQ(sale->totalText(), QStringLiteral("320 CUP"));
    EXPECT_EQ(sale->subtitleText(),
              QStringLiteral("11:30 · CUP en efectivo · Ana Pérez · pendiente de cobro"));
    // The opened detail keeps the full 480 of the line and takes the 160 off on a row of its own,
    // while the tile's total is already the net 320.
    tap(sale->header());
    EXPECT_TRUE(sale->isOpen());
    EXPECT_EQ(sale->detailTexts(), (QStringList{"1,5 × Arroz  (devuelto 0,5)", "480 CUP", "Devuelto",
                                                "−160 CUP", "Sin tasa registrada", "Nota: Paga el viernes"}));
    EXPECT_TRUE(narrow->unsentText().isEmpty());
}

// Sellers see neither the seller filter nor the two actions, in either layout; administrators see them
// while they apply.
TEST_F(HistoryScreenTest, OnlyAdministratorsMayReturnOrCancel) {
    const QString seller = addSeller();
    record(1, havana(QDate(2026, 12, 14), QTime(9, 0)), "2", 180, seller);
    const Json returned = record(2, havana(QDate(2026, 12, 14), QTime(10, 0)), "1", 180, seller);
    // The one unit of sale 2 has come back, so nothing is left to return, but the sale can still
    // be cancelled: the two buttons follow different rules.
    serverLine(idOf(returned))["returned_quantity"] = 1;
    open();
    // The seller's name may arrive after the sales, so the subtitles are checked once it is known.
    until([&] { return screen->flow()->memberName(seller).has_value(); });
    for (SaleTile* each : screen->narrow()->tiles()) {
        const bool returnable = each->sale().numberText() == QLatin1String("1");
        EXPECT_EQ(each->actions()->returnButton()->isVisibleTo(each->actions()), returnable)
            << each->titleText().toStdString();
        EXPECT_TRUE(each->actions()->cancelButton()->isVisibleTo(each->actions()));
        // The admin sees who sold.
        EXPECT_TRUE(each->subtitleText().contains(QStringLiteral("Luis Martínez")));
    }
    // In the filter panel, folded for now.
    EXPECT_FALSE(screen->narrow()->sellerChip()->isHidden());
    // The administrator's screen goes before the seller signs in, so it does not live through the
    // change of user, and open() can make a new one.
    delete screen;

    await(client->auth().signInWithPassword(kSellerEmail, kPassword));
    // Makes the container read the user id again, so that the next screen works with the seller
    // and not with the administrator it held before.
    container->invalidate(currentUserIdProvider);
    open(1280, false);
    ASSERT_TRUE(screen->isWide());
    SaleDetail* detail = screen->wide()->detail();
    EXPECT_FALSE(detail->actions()->returnButton()->isVisibleTo(detail));
    EXPECT_FALSE(detail->actions()->cancelButton()->isVisibleTo(detail));
    EXPECT_TRUE(detail->actions()->shareButton()->isVisibleTo(detail));
    EXPECT_TRUE(detail->actions()->printButton()->isVisibleTo(detail));
    // The wide detail names the seller for every role.
    EXPECT_TRUE(detail->metaText().endsWith(QStringLiteral("Luis Martínez")));
    EXPECT_FALSE(screen->wide()->sellerPill()->isVisibleTo(screen));
    // The same screen is narrowed, which shows that the limits hold in the list too and not just
    // in the layout first opened.
    screen->resize(420, 900);
    drain();
    for (SaleTile* each : screen->narrow()->tiles()) {
        EXPECT_FALSE(each->actions()->returnButton()->isVisibleTo(each->actions()));
        EXPECT_FALSE(each->actions()->cancelButton()->isVisibleTo(each->actions()));
        EXPECT_FALSE(each->subtitleText().contains(QStringLiteral("Luis Martínez")));
    }
    // isHidden asks whether the chip itself was hidden, so it gives a useful answer even while the
    // folded panel keeps the chip out of sight.
    EXPECT_TRUE(screen->narrow()->sellerChip()->isHidden());
}

// What the user finally sees: the dialog asks for a reason before it lets the sale go, and the list then
// shows it cancelled and out of the total.
TEST_F(HistoryScreenTest, CancellingFromTheListAsksForAReasonAndUpdatesTheTotal) {
    // The two sales make 2 × 180 + 3 × 180 = 900. Without the 540 of the cancelled one the total
    // must come down to 360.
    record(1, havana(QDate(2026, 12, 14), QTime(9, 0)), "2", 180);
    record(2, havana(QDate(2026, 12, 14), QTime(10, 0)), "3", 180);
    open();
    ASSERT_EQ(screen->narrow()->totalText(), QStringLiteral("900 CUP"));
    SaleTile* second = tile(QStringLiteral("2"));
    tap(second->header());
    // The opened tile has to be laid out before its buttons have a place to be clicked.
    drain();
    tap(second->actions()->cancelButton());
    SoftDialog* asking = dialog();
    ASSERT_NE(asking, nullptr);
    auto* confirm = asking->findChild<QPushButton*>(QStringLiteral("confirm"));
    auto* reason = asking->findChild<QLineEdit*>(QStringLiteral("reason"));
    ASSERT_NE(reason, nullptr);
    EXPECT_FALSE(confirm->isEnabled());
    // Spaces alone do not count as a reason. They stay in the field in front of the words typed
    // next, and the stored reason, checked at the end, has lost them.
    QTest::keyClicks(reason, QStringLiteral("   "));
    EXPECT_FALSE(confirm->isEnabled());
    QTest::keyClicks(reason, QStringLiteral("Cobrado dos veces"));
    EXPECT_TRUE(confirm->isEnabled());
    press(asking, "confirm");

    until([&] { return message() == QStringLiteral("Venta N.º 2 anulada"); });
    until([&] { return screen->narrow()->totalText() == QStringLiteral("360 CUP"); });
    EXPECT_EQ(screen->narrow()->countText(), QStringLiteral("1 venta"));
    // The tile is fetched again, since the list may have been rebuilt. A cancelled sale stays
    // listed but loses its cancel button.
    SaleTile* cancelled = tile(QStringLiteral("2"));
    ASSERT_NE(cancelled, nullptr);
    EXPECT_TRUE(cancelled->subtitleText().endsWith(QStringLiteral("ANULADA")));
    EXPECT_FALSE(cancelled->actions()->cancelButton()->isVisibleTo(cancelled));
    EXPECT_EQ(backend.table(QStringLiteral("sales"))[1]["cancel_reason"], "Cobrado dos veces");
}

TEST_F(HistoryScreenTest, ReturningFromTheDetailStepsQuantitiesAndShowsWhatCameBack) {
    const Json sale = record(1, havana(QDate(2026, 12, 14), QTime(9, 0)), "3", 180);
    open(1280);
    SaleDetail* detail = screen->wide()->detail();
    tap(detail->actions()->returnButton());
    SoftDialog* sheetDialog = dialog();
    auto* sheet = sheetDialog->findChild<ReturnSheet*>();
    ASSERT_NE(sheet, nullptr);
    const QString line = sheet->flow()->items().at(0).id;
    // The count starts at 0, where there is nothing to take away.
    EXPECT_FALSE(sheet->minusButton(line)->isEnabled());

    // Saving with 0 units gives a message and sends no request, which the count of calls confirms.
    tap(sheet->saveButton());
    until([&] { return message() == QStringLiteral("Indica cuántas unidades devuelve el cliente."); });
    EXPECT_EQ(calls("register_return"), 0);
    // That bar goes by itself.
    clock.advance(10s);

    tap(sheet->plusButton(line));
    tap(sheet->plusButton(line));
    EXPECT_EQ(sheet->quantityText(line), QStringLiteral("2"));
    QTest::keyClicks(sheet->noteField(), QStringLiteral("Vencidos"));
    tap(sheet->saveButton());
    until([&] {
        return message() == QStringLiteral("Devolución registrada; el inventario ya está actualizado");
    });
    until(
        [&] { return detail->lineTexts().contains(QStringLiteral("Refresco de cola 355 ml\ndevuelto 2")); });
    EXPECT_EQ(serverLine(idOf(sale))["returned_quantity"], 2);
    EXPECT_EQ(backend.table(QStringLiteral("sale_returns"))[0]["notes"], "Vencidos");
    // Two of the three colas came back: the sale, its row and the range count for the one kept, as the
    // dashboard and the statistics do.
    EXPECT_EQ(detail->totalText(), QStringLiteral("180 CUP"));
    // Returning 2 × 180 = 360 from a sale of 540 leaves 180, and the detail, the header and the
    // table must agree on it.
    EXPECT_TRUE(detail->lineTexts().contains(QStringLiteral("−360 CUP")));
    EXPECT_EQ(screen->wide()->header()->subtitle(), QStringLiteral("180 CUP · 1 venta"));
    // The row hands over its texts as one list, with the total last.
    EXPECT_EQ(screen->wide()->table()->model()->index(0, 0).data(Qt::DisplayRole).toStringList().last(),
              QStringLiteral("180 CUP"));
}

// Closing the sheet does not call back a return already on its way: once the server records it, the user
// is told and the history shows it, or the same units could be returned a second time from a new sheet.
TEST_F(HistoryScreenTest, AReturnSentBeforeItsSheetClosedIsStillShownOnceRecorded) {
    const Json sale = record(1, havana(QDate(2026, 12, 14), QTime(9, 0)), "3", 180);
    open(1280);
    SaleDetail* detail = screen->wide()->detail();
    tap(detail->actions()->returnButton());
    // A QPointer turns null when the dialog is deleted, which the wait below relies on to know
    // that the sheet is really gone.
    QPointer<SoftDialog> sheetDialog = dialog();
    auto* sheet = sheetDialog->findChild<ReturnSheet*>();
    ASSERT_NE(sheet, nullptr);
    tap(sheet->plusButton(sheet->flow()->items().at(0).id));
    // Holds back one answer for 5,000 ms of the test clock, which leaves time to close the sheet
    // while the return is on its way.
    backend.addFault("POST", rpcPath(QStringLiteral("register_return")), Fault::delayed(5000, 1));
    tap(sheet->saveButton());
    // Escape must come after the request has left, or there would be no return on its way to test.
    until([&] { return backend.count("POST", rpcPath(QStringLiteral("register_return"))) == 1; });
    QTest::keyClick(sheetDialog, Qt::Key_Escape);
    until([&] { return sheetDialog.isNull(); });

    // Lets the held answer arrive when the sheet no longer exists, so the message and the new
    // detail cannot depend on it.
    clock.advance(5s);
    until([&] {
        return message() == QStringLiteral("Devolución registrada; el inventario ya está actualizado");
    });
    until(
        [&] { return detail->lineTexts().contains(QStringLiteral("Refresco de cola 355 ml\ndevuelto 1")); });
    EXPECT_EQ(serverLine(idOf(sale))["returned_quantity"], 1);
}

// In a narrow window long names wrap: the sheet still shows every line whole when they fit, instead of
// keeping the height they had unwrapped and cutting the last "Puede devolver hasta" in half.
TEST_F(HistoryScreenTest, TheReturnSheetShowsItsWrappedLinesWholeInANarrowWindow) {
    // The sale is written out in full because the test depends on three lines with long names, of
    // 2 units each.
    RecordedSale recorded;
    recorded.businessId = business();
    recorded.number = 1;
    recorded.soldAt = havana(QDate(2026, 12, 14), QTime(9, 0));
    recorded.soldBy = shop.userId;
    for (const char* name : {"Detergente en polvo para lavadora 500 g", "Aceite vegetal de girasol 1 L",
                             "Refresco de cola en lata 355 ml"})
        recorded.lines.append({QString::fromUtf8(name), Decimal(2), Decimal(100), 0, {}});
    addRecordedSale(backend, recorded);
    open(420);
    SaleTile* only = tile(QStringLiteral("1"));
    ASSERT_NE(only, nullptr);
    tap(only->header());
    drain();
    tap(only->actions()->returnButton());
    auto* sheet = dialog()->findChild<ReturnSheet*>();
    ASSERT_NE(sheet, nullptr);
    drain();
    auto* lines = sheet->findChild<QScrollArea*>();
    ASSERT_NE(lines, nullptr);
    ASSERT_NE(lines->widget(), nullptr);
    // The first check makes sure of the case meant here, lines low enough to fit at this width; a
    // taller list could scroll with good reason. Then the scroll bar must have nowhere to go, and
    // the part in view must be at least as high as its content.
    EXPECT_LT(lines->widget()->heightForWidth(lines->viewport()->width()), 320);
    EXPECT_EQ(lines->verticalScrollBar()->maximum(), 0);
    EXPECT_GE(lines->viewport()->height(), lines->widget()->height());
}

// An error bar stays until it is closed: a retry that succeeds must not leave the failure on screen with
// its success waiting behind it.
TEST_F(HistoryScreenTest, ARetryThatSucceedsTakesAwayTheErrorOfTheFailedAttempt) {
    record(1, havana(QDate(2026, 12, 14), QTime(9, 0)), "3", 180);
    record(2, havana(QDate(2026, 12, 14), QTime(10, 0)), "1", 180);
    open(1280);
    SaleDetail* detail = screen->wide()->detail();
    tap(detail->actions()->returnButton());
    auto* sheet = dialog()->findChild<ReturnSheet*>();
    ASSERT_NE(sheet, nullptr);
    tap(sheet->plusButton(sheet->flow()->items().at(0).id));
    // Twice: a gateway's error is read back and sent again once by itself.
    backend.addFault("POST", rpcPath(QStringLiteral("register_return")),
                     Fault::answer(502, Json{{"message", "down"}}, 2));
    tap(sheet->saveButton());
    // Waits for the saving to end as well as for a message, so that the second press meets a sheet
    // ready to send.
    until([&] { return !sheet->flow()->isSaving() && !message().isEmpty(); });
    // The wording of the failure is not fixed here. It is kept to tell it from the success and to
    // recognise it when the cancellation fails too.
    const QString failure = message();
    EXPECT_NE(failure, QStringLiteral("Devolución registrada; el inventario ya está actualizado"));

    // Both faults are spent by now, on the first try and its automatic repeat, so this press goes
    // through.
    tap(sheet->saveButton());
    until([&] {
        return message() == QStringLiteral("Devolución registrada; el inventario ya está actualizado");
    });

    tap(detail->actions()->cancelButton());
    SoftDialog* asking = dialog();
    QTest::keyClicks(asking->findChild<QLineEdit*>(QStringLiteral("reason")), QStringLiteral("Repetida"));
    // Twice: a gateway's error is read back and sent again once by itself.
    backend.addFault("POST", rpcPath(QStringLiteral("cancel_sale")),
                     Fault::answer(502, Json{{"message", "down"}}, 2));
    press(asking, "confirm");
    // The cancellation fails with the same text as the return did. For the second try the dialog
    // is opened and the reason typed again, and no fault is left to meet it.
    until([&] { return message() == failure; });
    tap(detail->actions()->cancelButton());
    asking = dialog();
    QTest::keyClicks(asking->findChild<QLineEdit*>(QStringLiteral("reason")), QStringLiteral("Repetida"));
    press(asking, "confirm");
    until([&] { return message().endsWith(QStringLiteral(" anulada")); });
}

TEST_F(HistoryScreenTest, TheWideTableSelectsASaleAndItsHeaderCountsTheWholeRange) {
    record(1, havana(QDate(2026, 12, 14), QTime(9, 0)), "2", 180);
    record(2, havana(QDate(2026, 12, 14), QTime(10, 0)), "1", 990);
    open(1280);
    HistoryWideLayout* wide = screen->wide();
    // The range adds up to 2 × 180 + 990 = 1,350. With no row chosen yet, the detail shows the
    // latest sale.
    EXPECT_EQ(wide->header()->subtitle(), QStringLiteral("1.350 CUP · 2 ventas"));
    EXPECT_EQ(wide->detail()->titleText(), QStringLiteral("Venta N.º 2"));
    SaleTable* table = wide->table();
    ASSERT_EQ(table->model()->rowCount(), 2);
    EXPECT_EQ(table->model()->index(1, 0).data(Qt::AccessibleTextRole), QStringLiteral("Venta N.º 1"));
    // A table view takes its clicks in the viewport, so the click goes there, at the centre of the
    // second row. The latest sale comes first, which puts sale 1 in row 1.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(table->model()->index(1, 0)).center());
    drain();
    EXPECT_EQ(wide->detail()->titleText(), QStringLiteral("Venta N.º 1"));
    EXPECT_TRUE(table->model()->index(1, 0).data(VrTableView::SelectedRole).toBool());

    // The search narrows the rows and moves the detail to the sale it finds, but the header still
    // speaks for the whole range.
    QTest::keyClicks(wide->searchField(), QStringLiteral("2"));
    drain();
    EXPECT_EQ(table->model()->rowCount(), 1);
    EXPECT_EQ(wide->detail()->titleText(), QStringLiteral("Venta N.º 2"));
    EXPECT_EQ(wide->header()->subtitle(), QStringLiteral("1.350 CUP · 2 ventas"));
    // This 2 follows the one already in the field and makes 22, a number that no sale here has.
    QTest::keyClicks(wide->searchField(), QStringLiteral("2"));
    drain();
    ASSERT_NE(wide->emptyState(), nullptr);
    EXPECT_EQ(wide->emptyState()->message(), QStringLiteral("No hay ninguna venta N.º 22 en este período"));
}

// A window wide enough for the table draws its texts bigger (and bigger still past 1500 px): the search
// beside the pills must still show its hint whole, not "Buscar por N.º de ven…".
TEST_F(HistoryScreenTest, TheWideSearchShowsItsWholeHintAtTheTextScaleOfAWideWindow) {
    // The scale and the theme outlive the test unless they are put back. A destructor does it even
    // when an assertion leaves the test early.
    struct Restore {
        ~Restore() {
            setTextScale(1.0);
            applyTheme(buildTheme(Brightness::Light, false));
        }
    } restore;
    record(1, havana(QDate(2026, 12, 14), QTime(9, 0)));
    for (double scale : {1.0, 1.15, 1.3}) {
        // Scale first, then the theme, then the screen, so that the field is made with the fonts
        // of this scale.
        setTextScale(scale);
        applyTheme(buildTheme(Brightness::Light, false));
        open(1280);
        SearchField* search = screen->wide()->searchField();
        ASSERT_EQ(search->placeholderText(), QStringLiteral("Buscar por N.º de venta"));
        EXPECT_GE(search->width(), 240);
        // The text starts at the cursor of the empty field and ends before the right padding and the border.
        const int start = search->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        // The hint must fit in what is left of the width. With a text that starts at 30, for
        // example, a field of 240 px would have 240 - 30 - 11 = 199 px for it.
        EXPECT_LE(search->fontMetrics().horizontalAdvance(search->placeholderText()),
                  search->width() - start - 11)
            << "text scale " << scale;
        // open() makes a new screen for the next scale, so this one has to go first.
        delete screen;
    }
}

// A wide window draws bigger texts: the 2,339th sale showed "23…" in its 52 px column.
TEST_F(HistoryScreenTest, ASaleNumberOfFiveDigitsKeepsWholeInItsColumnAtEveryTextScale) {
    struct Restore {
        ~Restore() {
            setTextScale(1.0);
            applyTheme(buildTheme(Brightness::Light, false));
        }
    } restore;
    // The room for the digits is the column's width less the padding on both sides. It is read
    // once for the three scales, so where a number grows too wide it is the font that has to give
    // way.
    const qreal content = *SaleTable::columns().front().width - 2 * kVrCellPadding;
    for (double scale : {1.0, 1.15, 1.3}) {
        setTextScale(scale);
        applyTheme(buildTheme(Brightness::Light, false));
        const QFont number = withWeight(appTextTheme().bodyMedium, 700).font;
        for (const QString& text : {QStringLiteral("7"), QStringLiteral("2339"), QStringLiteral("99999")}) {
            // The font may come back smaller to fit the room. The last check makes sure that a
            // number which fits already is left at its own size.
            const QFont font = fontFitting(number, text, content);
            EXPECT_LE(QFontMetricsF(font).horizontalAdvance(text), content)
                << text.toStdString() << " at " << scale;
            if (QFontMetricsF(number).horizontalAdvance(text) <= content)
                EXPECT_EQ(font.pixelSize(), number.pixelSize()) << "a number that fits keeps its size";
        }
    }
}

// The sales read while the list was on screen are in the table once the window widens; choosing a sale far
// down keeps the table where it was.
TEST_F(HistoryScreenTest, TheTableShowsWhatTheListReadAndKeepsItsPlaceOnSelection) {
    // Thirty sales a minute apart, from 8:01 to 8:30. The latest comes first, so sale 1 ends up in
    // row 29.
    for (int i = 1; i <= 30; ++i)
        record(i, havana(QDate(2026, 12, 14), QTime(8, 0)).addSecs(60 * i));
    open(420);
    // The window is made low as well as wide, so that 30 rows do not fit and the table has
    // somewhere to scroll; the check that the position is above 0 confirms it.
    screen->resize(1280, 600);
    window->resize(1280, 600);
    drain();
    SaleTable* table = screen->wide()->table();
    ASSERT_EQ(table->model()->rowCount(), 30);
    table->scrollToBottom();
    drain();
    // The position is compared again after the click: choosing a row changes the detail, and must
    // not send the table back to the top.
    const int scrolled = table->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    const QModelIndex last = table->model()->index(29, 0);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(last).center());
    drain();
    EXPECT_EQ(screen->wide()->detail()->titleText(), QStringLiteral("Venta N.º 1"));
    EXPECT_EQ(table->verticalScrollBar()->value(), scrolled);
}

TEST_F(HistoryScreenTest, TheUnsentSalesLeadToTheSyncScreen) {
    // The connection goes before the sale is made, so the sale stays unsent and the server has
    // none to list.
    goOfflineForSales();
    sell(Cart().add(lineOf(0, "1")));
    open();
    until([&] { return screen->narrow()->unsentText() == QStringLiteral("1 venta sin enviar"); });
    tap(screen->narrow()->unsentCard());
    EXPECT_EQ(opened, QStringList{QStringLiteral("/mas/sincronizacion")});
    screen->resize(1280, 900);
    drain();
    EXPECT_EQ(screen->wide()->unsentText(), QStringLiteral("1 venta sin enviar"));
    // Nothing sold yet that the server has.
    ASSERT_NE(screen->wide()->emptyState(), nullptr);
    EXPECT_TRUE(screen->wide()->emptyState()->message().startsWith(QStringLiteral("Todavía no hay ventas")));
}

TEST_F(HistoryScreenTest, AReceiptIsSharedAsTextOrAsItsPdf) {
    record(7, havana(QDate(2026, 12, 14), QTime(9, 0)), "2", 180);
    // With this sheet a receipt shared as text ends up on the clipboard, so the result is read
    // from there.
    installShareSheet(std::make_shared<RevealShareSheet>());
    open(1280);
    SaleDetail* detail = screen->wide()->detail();

    tap(detail->actions()->shareButton());
    SoftDialog* choice = dialog();
    tap(choice->findChild<KeyCard*>(QStringLiteral("text")));
    until([&] { return message() == QStringLiteral("Comprobante copiado: pégalo en el chat."); });
    EXPECT_TRUE(
        QGuiApplication::clipboard()->text().startsWith(QStringLiteral("Bodega La Esquina\nVenta N.º 7\n")));

    // The test keeps its own hold on the sheet, to read what was handed over once the share is
    // done.
    auto sheet = std::make_shared<KeepingShareSheet>();
    installShareSheet(sheet);
    tap(detail->actions()->shareButton());
    choice = dialog();
    tap(choice->findChild<KeyCard*>(QStringLiteral("pdf")));
    until([&] { return sheet->shared.size() == 1; });
    EXPECT_EQ(QFileInfo(sheet->shared[0].path).fileName(), QStringLiteral("comprobante-7.pdf"));
    EXPECT_EQ(sheet->shared[0].mime, QStringLiteral("application/pdf"));
    // A PDF begins with these characters, so the check shows that a document was written and not
    // just a name given.
    EXPECT_TRUE(sheet->shared[0].bytes.startsWith("%PDF"));
}

// No program took the file: it is kept in the documents, and the message says where.
TEST_F(HistoryScreenTest, AReceiptNobodyTookSaysWhereItWasSaved) {
    // Stays alive to the end of the test, because the kept file is looked for in this folder and
    // read back.
    const DocumentsFolder documents;
    record(7, havana(QDate(2026, 12, 14), QTime(9, 0)), "2", 180);
    installShareSheet(std::make_shared<FailingShareSheet>());
    open(1280);
    SaleDetail* detail = screen->wide()->detail();

    tap(detail->actions()->shareButton());
    tap(dialog()->findChild<KeyCard*>(QStringLiteral("pdf")));
    const QString kept = documents.filePath(QStringLiteral("comprobante-7.pdf"));
    // Waits for some message and compares its text afterwards, so that a wrong one is printed in
    // the failure instead of ending in a wait that ran out.
    until([&] { return !message().isEmpty(); });
    EXPECT_EQ(message(), QStringLiteral("No se pudo compartir el comprobante. Quedó guardado en ") +
                             QDir::toNativeSeparators(kept) + QLatin1Char('.'));
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("%PDF"));
}

TEST_F(HistoryScreenTest, TheCustomChipOpensTheDatePickerAndTheSellerChipTheMembers) {
    const QString seller = addSeller();
    record(1, havana(QDate(2026, 12, 3), QTime(9, 0)), "2", 180, seller);
    record(2, havana(QDate(2026, 12, 14), QTime(9, 0)));
    open();
    HistoryNarrowLayout* narrow = screen->narrow();
    // The chips are in the folded filter panel, and tap() refuses what is out of sight.
    narrow->filters()->toggle();
    drain();

    tap(narrow->chip(QStringLiteral("Fechas…")));
    SoftDialog* picker = dialog();
    auto* grid = picker->findChild<MonthGrid*>();
    ASSERT_NE(grid, nullptr);
    // The two picks are the ends of the range. From 1 to 5 December it holds the sale of the 3rd
    // and leaves out that of the 14th, so one sale is shown.
    grid->pick(QDate(2026, 12, 1));
    grid->pick(QDate(2026, 12, 5));
    press(picker, "confirm");
    until(
        [&] { return screen->flow()->range() == HistoryRange::Custom && screen->flow()->shownCount() == 1; });
    // The chip shows the dates chosen, while the list of active filters, checked further down,
    // keeps to the word "Fechas".
    EXPECT_EQ(narrow->chip(QStringLiteral("Fechas…"))->text(), QStringLiteral("01/12–05/12"));
    EXPECT_TRUE(narrow->chip(QStringLiteral("Fechas…"))->isChecked());

    tap(narrow->sellerChip());
    SoftDialog* sellers = dialog();
    // The cards are named after the member's id, so the right person is found without relying on
    // the name shown. The shop's own user is offered too.
    auto* luis = sellers->findChild<KeyCard*>(QStringLiteral("seller:") + seller);
    ASSERT_NE(luis, nullptr);
    EXPECT_NE(sellers->findChild<KeyCard*>(QStringLiteral("seller:") + shop.userId), nullptr);
    tap(luis);
    until([&] { return screen->flow()->seller() == seller; });
    EXPECT_EQ(narrow->sellerChip()->text(), QStringLiteral("Luis Martínez"));
    EXPECT_EQ(narrow->filters()->activeLabels(), (QStringList{"Fechas", "Luis Martínez"}));

    // When the members cannot be read nothing opens and the filter stays.
    const int reads = backend.count("GET", QStringLiteral("/rest/v1/business_members"));
    // The tap reads the members again. Waiting for the count to pass the one taken before proves
    // that the request was made; without that, finding no dialog would prove nothing.
    backend.addFault("GET", QStringLiteral("/rest/v1/business_members"), Fault::answer(503, Json::object()));
    tap(narrow->sellerChip());
    until([&] { return backend.count("GET", QStringLiteral("/rest/v1/business_members")) > reads; });
    drain();
    // Dialogs used earlier may still be closing, so the rule is that none is open to the user, not
    // that none exists.
    for (SoftDialog* open : window->findChildren<SoftDialog*>())
        EXPECT_TRUE(open->isClosing());
    EXPECT_EQ(screen->flow()->seller(), seller);
}

} // namespace

/*
 * Shows the real SyncScreen and works it as a user does, through the row menus, the discard dialog
 * and the sync button. A test normally puts rows in the outbox, calls open(), waits with settle
 * until the list has caught up, then chooses a menu entry by its label. Outcomes are read from the
 * shown titles, the message and the stored row. The screen's empty state depends on why a row
 * failed as well as on how many rows there are, and several tests turn on that.
 */
#include "data_status_fixture.h"

#include "app/ui/icon_button.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/vr_menu.h"
#include "core/money/money.h"
#include "features/data_status/ui/sync_screen.h"

#include <QTest>

using namespace verallo;
using namespace verallo::test;

namespace {

class SyncScreenTest : public DataStatusTest {
protected:
    // Has to come before any other helper: screen(), choose() and dialog() all work on the widget
    // that show() puts in place here.
    SyncScreen& open() {
        show(new SyncScreen(*container));
        return screen();
    }
    // The cast is unchecked and holds only while the fixture's widget is the SyncScreen from
    // open().
    SyncScreen& screen() { return static_cast<SyncScreen&>(*widget); }

    // The titles of the shown rows, the waiting ones then those set apart.
    QStringList titles() {
        // The "apart: " prefix belongs to the test, not to the screen. It lets one list comparison
        // check the order of the rows and the group each is in.
        QStringList shown;
        for (const OutboxRow& row : screen().shownRows().waiting)
            shown << row.title;
        for (const OutboxRow& row : screen().shownRows().setApart)
            shown << QStringLiteral("apart: ") + row.title;
        return shown;
    }
    QStringList entries(VrMenu* menu) {
        QStringList labels;
        for (QAction* action : menu->actions())
            labels << action->text();
        return labels;
    }
    // Returns void because the fatal gtest assertions need it. They leave only this helper: a
    // missing entry marks the test as failed, but the calling test carries on.
    void choose(const QString& opId, const QString& label) {
        VrMenu* menu = screen().openMenu(opId);
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions())
            if (action->text() == label) {
                action->trigger();
                menu->close();
                return;
            }
        FAIL() << "no entry " << label.toStdString();
    }
    // The dialog open over the screen, not one on its way out.
    SoftDialog* dialog() {
        // A dialog being closed can still be a child of the window for a while. Skipping it lets a
        // test wait for null before opening the next one.
        for (SoftDialog* open : widget->window()->findChildren<SoftDialog*>())
            if (!open->isClosing())
                return open;
        return nullptr;
    }
};

TEST_F(SyncScreenTest, AnEmptyOutboxSaysEverythingWasSent) {
    open();
    EXPECT_TRUE(screen().showsEmptyState());
    EXPECT_TRUE(screen().shownRows().isEmpty());
    // The button stays usable with nothing queued; it is having no business that disables it, as
    // the last test shows.
    EXPECT_TRUE(screen().syncNowButton()->isEnabled());
    EXPECT_EQ(screen().syncNowButton()->toolTip(), QStringLiteral("Sincronizar ahora"));
}

TEST_F(SyncScreenTest, RowsOfEveryStateWithTheirMenus) {
    const QString pending = queueSale(1, "1");
    const QString syncing = queue(QStringLiteral("start_shift"), Json{{"p_business", sstr(business())}});
    setState(syncing, OutboxStatus::Syncing, std::nullopt, 0);
    const QString conflict = queueSale(0, "1");
    setState(conflict, OutboxStatus::Conflict, QStringLiteral("INSUFFICIENT_STOCK"), 1);
    const QString failed = queue(QStringLiteral("cash_movement"), Json{{"p_business", sstr(business())}});
    setState(failed, OutboxStatus::Failed, QStringLiteral("NOT_A_MEMBER"), 3);
    open();
    // Four rows were queued, but three are expected here: the pending, the syncing and the
    // conflicting one. The failed row is listed in setApart.
    settle([&] { return screen().shownRows().waiting.size() == 3; });
    EXPECT_FALSE(screen().showsEmptyState());
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("Venta local · 1 artículo · Pendiente"),
                                     QStringLiteral("Inicio de turno · Enviando"),
                                     QStringLiteral("Venta local · 1 artículo · Por revisar"),
                                     QStringLiteral("apart: Movimiento de caja · No se pudo enviar")}));

    EXPECT_EQ(entries(screen().openMenu(pending)), QStringList{QStringLiteral("Reintentar")});
    EXPECT_EQ(entries(screen().openMenu(syncing)), QStringList{QStringLiteral("Reintentar")});
    EXPECT_EQ(entries(screen().openMenu(failed)), QStringList{QStringLiteral("Reintentar")});
    // The extra entry follows from INSUFFICIENT_STOCK on this row, and only the conflicting row
    // can be discarded from its menu. The discard entry comes last and is marked as dangerous.
    VrMenu* menu = screen().openMenu(conflict);
    EXPECT_EQ(entries(menu),
              (QStringList{QStringLiteral("Reintentar"), QStringLiteral("Registrar aceptando stock negativo"),
                           QStringLiteral("Descartar")}));
    EXPECT_TRUE(VrMenu::isDanger(menu->actions().last()));
}

TEST_F(SyncScreenTest, DiscardAsksFirstAndTheSaleThenStandsApart) {
    const Decimal units = serverStock(0) + Decimal(1);
    const QString sale = queueSale(0, sstr(units.toString()).c_str());
    runPass();
    open();
    settle([&] { return screen().shownRows().waiting.size() == 1; });

    choose(sale, QStringLiteral("Descartar"));
    ASSERT_TRUE(runUntil([&] { return dialog() != nullptr; }));
    // Answers the question with no. The wait for the dialog to go matters, because the second
    // round must find its own dialog and not this one.
    dialog()->pop(QVariant(false));
    runUntil([&] { return dialog() == nullptr; });
    EXPECT_EQ(op(sale).status, OutboxStatus::Conflict);

    choose(sale, QStringLiteral("Descartar"));
    ASSERT_TRUE(runUntil([&] { return dialog() != nullptr; }));
    dialog()->pop(QVariant(true));
    ASSERT_TRUE(settle([&] { return screen().shownRows().setApart.size() == 1; }));
    EXPECT_EQ(op(sale).status, OutboxStatus::Failed);
    // The empty state shows although a row still stands apart: a sale the user discarded does not
    // hold it back, unlike the refused sale in a later test.
    EXPECT_TRUE(screen().showsEmptyState());
    EXPECT_EQ(titles(), QStringList{QStringLiteral("apart: Venta local · ") + Money::qty(units) +
                                    QStringLiteral(" artículos · No se pudo enviar")});
    // Discarding runs no pass.
    EXPECT_EQ(calls(QStringLiteral("create_sale")), 1);
}

// The row was sent again while the question was open: "Descartar" leaves it as it is and says why.
TEST_F(SyncScreenTest, ADiscardOfARowSentMeanwhileSaysItCanNoLongerBeDiscarded) {
    const QString sale = queueSale(0, sstr((serverStock(0) + Decimal(1)).toString()).c_str());
    runPass();
    open();
    settle([&] { return screen().shownRows().waiting.size() == 1; });
    choose(sale, QStringLiteral("Descartar"));
    ASSERT_TRUE(runUntil([&] { return dialog() != nullptr; }));
    // Changes the row underneath the open dialog, so the yes that follows comes too late and has
    // to be judged by the stored status.
    setState(sale, OutboxStatus::Synced);
    dialog()->pop(QVariant(true));
    ASSERT_TRUE(settle([&] { return !message().isEmpty(); }));
    EXPECT_EQ(message(),
              QStringLiteral("Ya no se puede descartar: se envió al servidor o se está enviando."));
    EXPECT_EQ(op(sale).status, OutboxStatus::Synced);
}

// "Todo enviado." stands only over an outbox where nothing waits and nothing was refused: a sale the server
// refused for good stands in its own list without it.
TEST_F(SyncScreenTest, ARefusedSaleIsNotToldAsAllSent) {
    const QString sale = queueSale(1, "1");
    setState(sale, OutboxStatus::Failed, QStringLiteral("SHIFT_REQUIRED"), 1);
    open();
    ASSERT_TRUE(settle([&] { return screen().shownRows().setApart.size() == 1; }));
    // Same list and same Failed status as a discarded sale, but with a server code as its error,
    // and that keeps the empty state away.
    EXPECT_FALSE(screen().showsEmptyState());
    EXPECT_EQ(titles(), QStringList{QStringLiteral("apart: Venta local · 1 artículo · No se pudo enviar")});
}

TEST_F(SyncScreenTest, RetryFromTheMenuSendsTheRowAndItLeavesTheList) {
    const QString sale = queueSale(1, "1");
    // The conflict exists only locally, since the sale has not been sent yet. Retry is thus its
    // first trip to the server, which accepts it.
    setState(sale, OutboxStatus::Conflict, QStringLiteral("PRICE_CHANGED"), 1);
    open();
    settle([&] { return screen().shownRows().waiting.size() == 1; });
    choose(sale, QStringLiteral("Reintentar"));
    ASSERT_TRUE(settle([&] { return screen().shownRows().isEmpty(); }));
    EXPECT_EQ(op(sale).status, OutboxStatus::Synced);
    EXPECT_TRUE(screen().showsEmptyState());
}

TEST_F(SyncScreenTest, SyncNowShowsWhatThePassDid) {
    queueSale(1, "1");
    open();
    // A real click, with no runPass in the test, so the message and the emptied list can come only
    // from the button.
    QTest::mouseClick(screen().syncNowButton(), Qt::LeftButton);
    ASSERT_TRUE(settle([&] { return !message().isEmpty(); }));
    EXPECT_EQ(message(), QStringLiteral("1 enviadas, 0 para revisar"));
    EXPECT_TRUE(settle([&] { return screen().showsEmptyState(); }));
}

} // namespace

namespace {

// Signs in as a user for whom no membership is set up, after signing the fixture's user out.
TEST_F(SyncScreenTest, WithoutABusinessThereIsNothingToSync) {
    backend.addUser(QStringLiteral("sola@example.com"), kPassword, Json::object(),
                    Json{{"provider", "email"}});
    await(client->auth().signOut());
    await(client->auth().signInWithPassword(QStringLiteral("sola@example.com"), kPassword));
    open();
    ASSERT_TRUE(settle([&] {
        // Two levels of optional: the outer one is empty while the membership is unknown, the
        // inner one once it is known that there is none. Waiting for the second avoids mistaking
        // loading for having no business.
        const auto membership = container->read(membershipProvider).valueOrNull();
        return membership && !*membership;
    }));
    EXPECT_FALSE(screen().syncNowButton()->isEnabled());
    EXPECT_TRUE(screen().shownRows().isEmpty());
    EXPECT_TRUE(screen().showsEmptyState());
    // Goes around the disabled button to the flow itself, which has to cope without a business
    // too.
    EXPECT_EQ(await(screen().flow()->syncNow()), QString());
}

} // namespace

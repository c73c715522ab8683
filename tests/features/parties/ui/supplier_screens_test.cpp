/*
 * Runs the supplier list, the supplier page and the picker against a simulated backend, with the
 * dialogs they open for editing, paying, ordering and sharing. Suppliers and purchases are seeded
 * first, as the administrator; openList() or openDetail() then shows a screen and waits for its
 * load. Faults go in before the step they should hit, and clearing them lets a retry through.
 * Dialogs and server answers arrive through the event loop, so tests poll for them before touching
 * a widget. Outcomes are read from the screen, the backend's tables and its call counts.
 */
#include "../suppliers_fixture.h"

#include "app/ui/empty_state.h"
#include "app/ui/grouped_section.h"
#include "app/ui/hub_search_field.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/key_card.h"
#include "app/ui/text_block.h"
#include "features/parties/data/supplier_picker_flow.h"
#include "features/parties/ui/party_picker.h"
#include "features/parties/ui/party_picker_sheet.h"
#include "features/parties/ui/supplier_detail_screen.h"
#include "features/parties/ui/supplier_editor.h"
#include "features/parties/ui/supplier_order_dialog.h"
#include "features/parties/ui/supplier_payment_dialog.h"
#include "features/parties/ui/supplier_tile.h"
#include "features/parties/ui/suppliers_screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace verallo;
using namespace verallo::test;

namespace {

class SupplierScreensTest : public SuppliersUiTest {
protected:
    // The callback stands in for navigation: it records the id of the supplier tapped, so a test
    // can check which page would open.
    SuppliersScreen* openList() {
        list = show(new SuppliersScreen(*container, [this](const QString& id) { opened << id; }));
        settleUntil([&] { return list->flow()->content() != SupplierSearchFlow::Content::Loading; });
        return list;
    }
    // Waits for the supplier and for the purchases to leave Loading, an error included. A test can
    // therefore open a page whose purchases fail, as long as the supplier itself can be read.
    SupplierDetailScreen* openDetail(const QString& id) {
        detail = show(new SupplierDetailScreen(*container, id, [this] { ++closes; }));
        settleUntil([&] {
            return detail->flow()->supplier() &&
                   detail->flow()->purchasesState() != SupplierDetailFlow::PurchasesState::Loading;
        });
        return detail;
    }
    // Titles in screen order, so a comparison checks sorting and filtering together.
    QStringList tileTitles() {
        QStringList titles;
        for (SupplierTile* tile : list->tiles())
            titles << tile->texts().title;
        return titles;
    }
    // Clears first because keyClicks types at the cursor; a second search would otherwise be added
    // to the first. The same helper serves the list and the picker sheet.
    void search(HubSearchField* field, const QString& text) {
        field->lineEdit()->clear();
        QTest::keyClicks(field->lineEdit(), text);
    }

    SuppliersScreen* list = nullptr;
    SupplierDetailScreen* detail = nullptr;
    QStringList opened;
    // Counts how often the page asked to be closed, so a test can tell once from twice.
    int closes = 0;
};

// A supplier whose debt the server sent as null: the total leaves it out and says so under the amount, and
// the row shows no check.
TEST_F(SupplierScreensTest, ATotalThatLeavesASupplierOutSaysSo) {
    addPurchase(addSupplier("Distribuidora Pérez"), 2 * kDay, 1500);
    const QString ana = addSupplier("Ana", "7 777");
    // Takes the server's real answer and changes one field, so the rest keeps its true shape. This
    // has to come before the fault is added, or the call would get the faked answer itself.
    Json answer = await(client->rpc(QStringLiteral("list_suppliers"), Json{{"p_business", sstr(business())}})
                            .future()
                            .task());
    for (Json& row : answer)
        if (row["id"] == sstr(ana))
            row["owed_cup"] = nullptr;
    backend.addFault("POST", rpcPath(QStringLiteral("list_suppliers")), Fault::answer(200, answer));
    openList();
    ASSERT_TRUE(list->totalCard()->isVisibleTo(list));
    EXPECT_EQ(list->totalText()->text(), QStringLiteral("1.500 CUP"));
    EXPECT_TRUE(list->totalIncompleteText()->isVisibleTo(list));
    EXPECT_EQ(list->totalIncompleteText()->text(),
              QStringLiteral("Incompleto: faltan datos de algunas personas."));
}

TEST_F(SupplierScreensTest, TheListTotalsWhatIsOwedSearchesFoldedAndOpensASupplier) {
    const QString perez = addSupplier("Distribuidora Pérez", "+53 5 234 5678");
    addPurchase(perez, 2 * kDay, 1500);
    addSupplier("Ana", "7 777");
    openList();
    // Sorted by name: Ana comes first though she was added second.
    EXPECT_EQ(tileTitles(), (QStringList{"Ana", "Distribuidora Pérez"}));
    ASSERT_TRUE(list->totalCard()->isVisibleTo(list));
    EXPECT_EQ(list->totalText()->text(), QStringLiteral("1.500 CUP"));
    EXPECT_FALSE(list->totalIncompleteText()->isVisibleTo(list));
    EXPECT_TRUE(list->addButton()->isVisibleTo(list));

    // Matching ignores case and accents, so "perez" finds "Pérez". The tiles are read straight
    // after typing, with no wait, so filtering must happen as the text changes.
    search(list->searchField(), QStringLiteral("perez"));
    EXPECT_EQ(tileTitles(), QStringList{"Distribuidora Pérez"});
    EXPECT_TRUE(list->totalCard()->isVisibleTo(list));
    // Part of a phone number matches too: "7 77" is found in "7 777".
    search(list->searchField(), QStringLiteral("7 77"));
    EXPECT_EQ(tileTitles(), QStringList{"Ana"});
    search(list->searchField(), QStringLiteral("Pedro"));
    EXPECT_TRUE(tileTitles().isEmpty());
    EXPECT_EQ(list->noMatchLabel()->text(), QStringLiteral("Sin resultados para \"Pedro\""));

    list->searchField()->lineEdit()->clear();
    // Clearing the field brings both tiles back, which makes index 1 Distribuidora Pérez again.
    click(list->tiles()[1]);
    EXPECT_EQ(opened, QStringList{perez});
}

TEST_F(SupplierScreensTest, ALongAmountOwedLeavesTheNameHalfTheRow) {
    const QString habana = addSupplier("Distribuidora Habana");
    // Passed as text to carry the decimals: 1234567.5 is shown as 1.234.567,50.
    addPurchase(habana, 2 * kDay, "1234567.5");
    window->resize(380, 900);
    openList();
    ASSERT_EQ(list->tiles().size(), 1);
    SupplierTile* tile = list->tiles()[0];
    auto* owed = tile->findChild<TextBlock*>(QStringLiteral("owed"));
    ASSERT_NE(owed, nullptr);
    // The width is zero until the layout has run, and a measurement taken then would mean nothing.
    ASSERT_TRUE(runUntil([&] { return owed->isVisible() && owed->width() > 0; }));
    EXPECT_EQ(owed->text(), QStringLiteral("Por pagar 1.234.567,50 CUP"));
    // The amount takes two lines rather than the name's room, and is never cut.
    EXPECT_LE(owed->width(), tile->child()->width() / 2);
    const QStringList lines = owed->linesFor(owed->width());
    // Lines break at spaces, so joining them with a space gives back the text. An ellipsis or a
    // lost word would make the two differ.
    EXPECT_EQ(lines.join(QLatin1Char(' ')), owed->text());
}

TEST_F(SupplierScreensTest, AnEmptyListInvitesTheAdminToAddTheFirstSupplier) {
    openList();
    ASSERT_NE(list->emptyState(), nullptr);
    ASSERT_NE(list->emptyState()->actionButton(), nullptr);
    EXPECT_EQ(list->emptyState()->actionButton()->spec().label, QStringLiteral("Añadir mi primer proveedor"));
    click(list->emptyState()->actionButton());
    SupplierEditorCard* editor = nullptr;
    ASSERT_TRUE(runUntil([&] { return (editor = dialogContent<SupplierEditorCard>()) != nullptr; }));
    QTest::keyClicks(editor->nameField(), QStringLiteral("Granja"));
    click(editor->saveButton());
    // The saved supplier reaches the list without reopening it.
    ASSERT_TRUE(settleUntil([&] { return tileTitles() == QStringList{"Granja"}; }));
}

TEST_F(SupplierScreensTest, AFailedSaveKeepsTheEditorOpenWithItsText) {
    openList();
    click(list->addButton());
    SupplierEditorCard* editor = nullptr;
    ASSERT_TRUE(runUntil([&] { return (editor = dialogContent<SupplierEditorCard>()) != nullptr; }));
    QTest::keyClicks(editor->nameField(), QStringLiteral("Granja"));
    editor->phoneField()->setText(QStringLiteral("555"));
    // Goes offline with the editor already open and filled, so the save is what fails.
    goOfflineForSuppliers();
    click(editor->saveButton());
    ASSERT_TRUE(runUntil([&] { return editor->errorLabel()->isVisible(); }));
    EXPECT_FALSE(editor->errorLabel()->text().isEmpty());
    EXPECT_EQ(editor->form(), (SupplierForm{"Granja", "555", ""}));

    backend.clearFaults();
    click(editor->saveButton());
    // Exactly one tile: the failed attempt left nothing behind that the second save could double.
    ASSERT_TRUE(settleUntil([&] { return tileTitles() == QStringList{"Granja"}; }));
}

TEST_F(SupplierScreensTest, ThePageSummarisesCopiesThePhoneAndListsPurchases) {
    const QString habana = addSupplier("Distribuidora Habana", " +53 7 866 1234 ", "Entrega martes");
    addPurchase(habana, 2 * kDay, 1500, 500, "Arroz, Frijoles");
    addPurchase(habana, 5 * kDay, 300, 300, "Aceite");
    openDetail(habana);
    EXPECT_EQ(detail->title()->text(), QStringLiteral("Distribuidora Habana"));
    // Owed is what remains of both purchases, (1500 − 500) + (300 − 300) = 1.000, while the total
    // bought counts them in full: 1500 + 300 = 1.800. The last purchase is the newer one, two days
    // old.
    EXPECT_EQ(detail->summaryLines(),
              (QStringList{"Por pagar 1.000 CUP", "Le has comprado 1.800 CUP en total",
                           "Última compra: 13 dic 2026", "Entrega martes"}));
    ASSERT_NE(detail->purchasesSection(), nullptr);
    const QList<TextBlock*> paid =
        detail->purchasesSection()->findChildren<TextBlock*>(QStringLiteral("paid"));
    // Just the part-paid purchase has this line; the one settled in full, 300 of 300, goes without
    // it.
    ASSERT_EQ(paid.size(), 1);
    EXPECT_EQ(paid[0]->text(), QStringLiteral("Pagado 500 CUP"));

    click(detail->phoneRow());
    // The number is copied without the spaces it was saved with at either end, keeping those
    // inside.
    EXPECT_EQ(shared->copied, QStringList{"+53 7 866 1234"});
    EXPECT_TRUE(barSays(QStringLiteral("Número copiado")));
}

TEST_F(SupplierScreensTest, UnreadablePurchasesShowTheirWholeMessage) {
    const QString habana = addSupplier("Distribuidora Habana");
    // Only the purchases fail, so the page still has its supplier and openDetail() can finish
    // waiting.
    backend.addFault("POST", rpcPath(QStringLiteral("supplier_purchases")),
                     Fault::answer(502, Json{{"message", "bad gateway"}}));
    openDetail(habana);
    ASSERT_EQ(detail->flow()->purchasesState(), SupplierDetailFlow::PurchasesState::Error);
    EmptyState* state = detail->purchasesError();
    ASSERT_TRUE(runUntil([&] { return state->isVisible() && state->height() > 0; }));
    // Room for the emblem and both lines, so that nothing is drawn over the message or cut off.
    EXPECT_GE(state->height(), state->minimumSizeHint().height());
}

TEST_F(SupplierScreensTest, ALongDebtIsShownWholeOnANarrowPage) {
    const QString habana = addSupplier("Distribuidora Habana");
    addPurchase(habana, 2 * kDay, "1234567.5");
    // Resized before opening, so the summary is laid out at this width from the start.
    window->resize(300, 900);
    openDetail(habana);
    auto* owed = detail->summaryCard()->findChild<TextBlock*>(QStringLiteral("owed"));
    ASSERT_NE(owed, nullptr);
    ASSERT_TRUE(runUntil([&] { return owed->isVisible() && owed->width() > 0; }));
    EXPECT_EQ(owed->text(), QStringLiteral("Por pagar 1.234.567,50 CUP"));
    EXPECT_EQ(owed->linesFor(owed->width()).join(QLatin1Char(' ')), owed->text());
}

TEST_F(SupplierScreensTest, ASellerSeesNeitherPaymentsNorEditingNorRemoval) {
    const QString habana = addSupplier("Distribuidora Habana", "555");
    addPurchase(habana, kDay, 900);
    // The role changes after the seeding. With receiving allowed the seller still gets the list,
    // the order button and the phone, but none of the controls that change a supplier or its debt.
    becomeRole("seller");
    letSellersReceive(true);
    openList();
    EXPECT_EQ(tileTitles(), QStringList{"Distribuidora Habana"});
    EXPECT_FALSE(list->addButton()->isVisibleTo(list));

    openDetail(habana);
    ASSERT_TRUE(detail->flow()->supplier().has_value());
    EXPECT_FALSE(detail->payButton()->isVisibleTo(detail));
    EXPECT_FALSE(detail->editButton()->isVisibleTo(detail));
    EXPECT_FALSE(detail->removeButton()->isVisibleTo(detail));
    EXPECT_TRUE(detail->orderButton()->isVisibleTo(detail));
    EXPECT_TRUE(detail->phoneRow()->isVisibleTo(detail));
    // Purchases are the administrators': the group says there are none.
    EXPECT_EQ(calls("supplier_purchases"), 0);
    ASSERT_NE(detail->purchasesSection(), nullptr);
}

TEST_F(SupplierScreensTest, APaymentRetriedFromTheDialogIsRecordedOnce) {
    const QString habana = addSupplier("Distribuidora Habana");
    addPurchase(habana, kDay, 1234);
    openDetail(habana);
    click(detail->payButton());
    SupplierPaymentCard* card = nullptr;
    ASSERT_TRUE(runUntil([&] { return (card = dialogContent<SupplierPaymentCard>()) != nullptr; }));
    // The field starts out with the whole debt.
    EXPECT_EQ(card->amountField()->text(), QStringLiteral("1.234"));

    // The server records the payment but its answer is lost: the dialog shows an error although
    // the money is already noted.
    backend.addFault("POST", rpcPath(QStringLiteral("add_supplier_payment")), Fault::committedThenDropped(2));
    click(card->saveButton());
    ASSERT_TRUE(runUntil([&] { return card->errorLabel()->isVisible(); }));
    // The amount is locked after an unclear outcome, so the retry repeats the same payment and
    // cannot turn into a different one.
    EXPECT_TRUE(card->amountField()->isReadOnly());
    ASSERT_EQ(payments().size(), 1u);

    backend.clearFaults();
    click(card->saveButton());
    ASSERT_TRUE(barSays(QStringLiteral("Pago registrado: 1.234 CUP")));
    // The retry is matched to the payment already recorded, so there is still one row.
    EXPECT_EQ(payments().size(), 1u);
    // 1234 − 1234 leaves no debt. value(0) gives an empty string if there are no lines yet, where
    // indexing would fail.
    EXPECT_TRUE(settleUntil([&] { return detail->summaryLines().value(0) == QStringLiteral("Al día"); }));
}

// "Cancelar" is not offered while the payment is on its way; the dialog closed anyway (Esc), its outcome
// still reaches the page.
TEST_F(SupplierScreensTest, APaymentBeingSentCannotBeCancelledAndItsOutcomeReachesThePage) {
    const QString habana = addSupplier("Distribuidora Habana");
    addPurchase(habana, kDay, 1234);
    openDetail(habana);
    click(detail->payButton());
    SupplierPaymentCard* card = nullptr;
    ASSERT_TRUE(runUntil([&] { return (card = dialogContent<SupplierPaymentCard>()) != nullptr; }));
    backend.addFault("POST", rpcPath(QStringLiteral("add_supplier_payment")), Fault::hanging(1));
    click(card->saveButton());
    // The call must have left before the button is checked, since cancelling is closed off while
    // it is under way.
    ASSERT_TRUE(runUntil([&] { return calls(QStringLiteral("add_supplier_payment")) == 1; }));
    EXPECT_FALSE(card->cancelButton()->isEnabled());
    // Closes the dialog from outside, as its own button is disabled. The card goes with it, so
    // from here on the test looks at the page's bar instead.
    for (SoftDialog* open : dialogs())
        open->pop();
    // Moves the clock to the call limit, so the hanging request is given up and its failure
    // reported without real waiting.
    clock.advance(SupplierRepository::kCallLimit);
    EXPECT_TRUE(settleUntil([&] { return bar() && bar()->isError(); }));
    EXPECT_TRUE(bar()->text().contains(QStringLiteral("el pago se anota una sola vez")))
        << bar()->text().toStdString();
}

TEST_F(SupplierScreensTest, TheOrderMessageIsEditedThenShared) {
    const QString name = runLow(0, 1, 3);
    openDetail(addSupplier("Ana"));
    click(detail->orderButton());
    SupplierOrderCard* card = nullptr;
    ASSERT_TRUE(runUntil([&] { return (card = dialogContent<SupplierOrderCard>()) != nullptr; }));
    EXPECT_EQ(card->messageField()->toPlainText(),
              QStringLiteral("Hola, necesito:\n• ") + name + QStringLiteral(": 5 u"));
    // The edited text replaces the suggestion, and the spaces around it are dropped before it
    // reaches the share sheet.
    card->messageField()->setPlainText(QStringLiteral("  Hola, necesito arroz  "));
    click(card->shareButton());
    TextShareSheet* sheet = nullptr;
    ASSERT_TRUE(runUntil([&] { return (sheet = dialogContent<TextShareSheet>()) != nullptr; }));
    EXPECT_EQ(sheet->preview()->toPlainText(), QStringLiteral("Hola, necesito arroz"));
}

TEST_F(SupplierScreensTest, AnEmptiedOrderSharesNothing) {
    runLow(-1);
    openDetail(addSupplier("Ana"));
    click(detail->orderButton());
    SupplierOrderCard* card = nullptr;
    ASSERT_TRUE(runUntil([&] { return (card = dialogContent<SupplierOrderCard>()) != nullptr; }));
    // With nothing to suggest, the message is the greeting and one bare bullet to write on.
    EXPECT_EQ(card->messageField()->toPlainText(), QStringLiteral("Hola, necesito:\n• "));
    // Spaces alone count as empty.
    card->messageField()->setPlainText(QStringLiteral("   "));
    click(card->shareButton());
    // Waits for the order dialog to close first; looking earlier could miss a share sheet that had
    // yet to open.
    ASSERT_TRUE(runUntil([&] { return dialogs().isEmpty(); }));
    EXPECT_EQ(dialogContent<TextShareSheet>(), nullptr);
}

TEST_F(SupplierScreensTest, RemovingAsksThenClosesThePage) {
    const QString habana = addSupplier("Distribuidora Habana");
    openDetail(habana);
    click(detail->removeButton());
    ASSERT_TRUE(answer("decline"));
    // Gives a mistaken delete the chance to be sent before the count is read.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(calls("delete_supplier"), 0);

    click(detail->removeButton());
    ASSERT_TRUE(answer("confirm"));
    ASSERT_TRUE(settleUntil([&] { return closes == 1; }));
    // Removal keeps the row and marks it with a deletion time. Index 0 is the one supplier this
    // test added.
    EXPECT_FALSE(backend.table(QStringLiteral("suppliers"))[0]["deleted_at"].is_null());
}

TEST_F(SupplierScreensTest, ThePickerSearchesFoldedAndOffersNoneOnlyWithASupplier) {
    const QString perez = addSupplier("Distribuidora Pérez", "555");
    addPurchase(perez, kDay, 400);
    addSupplier("Ana");
    {
        // The picker opens on a supplier already chosen, Pérez. The inner block keeps this result
        // and sheet apart from the second picker's, which use the same names.
        SharedFuture<QVariant> result =
            openPartyPicker(PartyKind::Supplier, window.get(), *container, perez)->result();
        auto* sheet = dialogContent<PartyPickerSheet>();
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(settleUntil([&] { return sheet->personRows().size() == 2; }));
        // Rows are sorted by name, so Pérez is second, after Ana, and is ticked as the current
        // choice.
        EXPECT_TRUE(sheet->personRows()[1]->isChecked());
        EXPECT_EQ(sheet->personRows()[1]->subtitle(), QStringLiteral("Le debes 400 CUP"));
        ASSERT_NE(sheet->newRow(), nullptr);
        search(sheet->searchField(), QStringLiteral("perez"));
        ASSERT_EQ(qobject_cast<SupplierPickerFlow*>(sheet->flow())->visible().size(), 1);
        search(sheet->searchField(), QStringLiteral("Pedro"));
        EXPECT_EQ(sheet->messageLabel()->text(), QStringLiteral("Sin resultados para \"Pedro\""));
        // The row for no supplier can still be used while the search finds nothing.
        click(sheet->noneRow());
        ASSERT_TRUE(runUntil([&] { return result.isReady(); }));
        // Choosing none is an answer in its own right: the optional must hold a value, an empty
        // SupplierChoice. An optional without a value would not compare equal.
        EXPECT_EQ(partyChoiceFrom(result.result()), SupplierChoice{});
    }
    becomeRole("seller");
    letSellersReceive(true);
    SharedFuture<QVariant> result =
        openPartyPicker(PartyKind::Supplier, window.get(), *container, std::nullopt)->result();
    auto* sheet = dialogContent<PartyPickerSheet>();
    ASSERT_NE(sheet, nullptr);
    // A seller cannot create a supplier from here, and with none chosen there is nothing to take
    // away, so both extra rows are absent.
    EXPECT_EQ(sheet->newRow(), nullptr);
    EXPECT_EQ(sheet->noneRow(), nullptr);
    ASSERT_TRUE(settleUntil([&] { return sheet->personRows().size() == 2; }));
    click(sheet->personRows()[0]);
    ASSERT_TRUE(runUntil([&] { return result.isReady(); }));
    EXPECT_EQ(partyChoiceFrom(result.result())->name, QStringLiteral("Ana"));
}

TEST_F(SupplierScreensTest, ASupplierMadeInThePickerComesBackWithItsName) {
    SharedFuture<QVariant> result =
        openPartyPicker(PartyKind::Supplier, window.get(), *container, std::nullopt)->result();
    auto* sheet = dialogContent<PartyPickerSheet>();
    ASSERT_NE(sheet, nullptr);
    // Waits for the load to end as Empty, since the message label is read next.
    ASSERT_TRUE(settleUntil([&] {
        return qobject_cast<SupplierPickerFlow*>(sheet->flow())->content() ==
               SupplierSearchFlow::Content::Empty;
    }));
    EXPECT_EQ(sheet->messageLabel()->text(),
              QStringLiteral("Todavía no hay proveedores.\nAgrega el primero y ten su contacto a mano."));
    // The list will not have reloaded when the editor closes.
    backend.addFault("POST", rpcPath(QStringLiteral("list_suppliers")), Fault::hanging());
    click(sheet->newRow());
    SupplierEditorCard* editor = nullptr;
    ASSERT_TRUE(runUntil([&] { return (editor = dialogContent<SupplierEditorCard>()) != nullptr; }));
    // The spaces around the name are dropped on saving; the choice returned below has the trimmed
    // name.
    QTest::keyClicks(editor->nameField(), QStringLiteral(" Granja Los Álamos "));
    click(editor->saveButton());
    // The picker answers while the list call is still hanging, so the id and name have to come
    // from the save itself and not from a reloaded list.
    ASSERT_TRUE(runUntil([&] { return result.isReady(); }));
    const std::optional<SupplierChoice> choice = partyChoiceFrom(result.result());
    ASSERT_TRUE(choice.has_value());
    // The new supplier is the last row in the server's table, and the choice must carry the id
    // found there.
    EXPECT_EQ(choice->id, qstr(backend.table(QStringLiteral("suppliers")).back()["id"].get<std::string>()));
    EXPECT_EQ(choice->name, QStringLiteral("Granja Los Álamos"));
    // Lets go of the list call left hanging above, so it does not outlast the test body.
    backend.releaseHangingConnections();
}

} // namespace

/*
 * Drives the customer book, the customer's page and the customer picker as a user would, against
 * the fixture's backend. Customers and sales are put on the server and the role is chosen before a
 * screen opens; openBook() and openDetail() then wait until loading is over, so that the checks
 * which follow see settled content. Callbacks given to the screens record what they ask for
 * instead of navigating. The last test leaves those helpers aside and goes through the real router
 * from the book to a collected sale and back.
 */
#include "../customers_ui_fixture.h"

#include "app/router/app_routes.h"
#include "app/router/router.h"
#include "app/ui/empty_state.h"
#include "app/ui/grouped_section.h"
#include "app/ui/hub_search_field.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/key_card.h"
#include "app/ui/text_block.h"
#include "features/features.h"
#include "features/parties/data/customer_picker_flow.h"
#include "features/parties/ui/customer_detail_screen.h"
#include "features/parties/ui/customer_editor.h"
#include "features/parties/ui/customer_tile.h"
#include "features/parties/ui/customers_screen.h"
#include "features/parties/ui/party_picker.h"
#include "features/parties/ui/party_picker_sheet.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace verallo;
using namespace verallo::test;
using namespace std::chrono_literals;

namespace {

constexpr std::chrono::seconds kDay{86400};

class CustomerScreensTest : public CustomersUiTest {
protected:
    // Returns once the list has left its loading state, whether it holds customers or not. A
    // tapped customer's id lands in `opened`.
    CustomersScreen* openBook() {
        book = show(new CustomersScreen(*container, [this](const QString& id) { opened << id; }));
        settleUntil([&] { return book->flow()->content() != CustomersListFlow::Content::Loading; });
        return book;
    }
    // Waits for two things in turn: the customers' list, then the sales of this customer. When the
    // id matches nobody there are no sales to wait for, so the second condition is waived;
    // otherwise the wait could run on for an unknown id.
    CustomerDetailScreen* openDetail(const QString& id) {
        detail = show(new CustomerDetailScreen(*container, id, [this] { ++closes; }));
        settleUntil([&] {
            return !container->read(customersProvider).isLoading() &&
                   (!detail->flow()->customer() ||
                    detail->flow()->salesState() != CustomerDetailFlow::SalesState::Loading);
        });
        return detail;
    }
    // Titles in the order shown, so comparing them checks the sorting and the filter at once.
    QStringList tileTitles() {
        QStringList titles;
        for (CustomerTile* tile : book->tiles())
            titles << tile->texts().title;
        return titles;
    }

    CustomersScreen* book = nullptr;
    CustomerDetailScreen* detail = nullptr;
    QStringList opened;
    // Counts how often the page asked to be closed, so that a test can require exactly one.
    int closes = 0;
};

TEST_F(CustomerScreensTest, TheBookShowsWhoOwesSearchesAndOpensACustomer) {
    const QString jose = addCustomer("José Álvarez", "5 111 2222");
    addSale(jose, 2 * kDay, 300);
    addCustomer("Ana", "+53 5 234 5678");
    openBook();
    // José owes 300 and comes first; by name Ana would.
    EXPECT_EQ(tileTitles(), (QStringList{"José Álvarez", "Ana"}));
    EXPECT_TRUE(book->totalCard()->isVisibleTo(book));
    EXPECT_TRUE(book->addButton()->isVisibleTo(book));

    // Typed without the accent, it still finds José.
    QTest::keyClicks(book->searchField()->lineEdit(), QStringLiteral("jose"));
    EXPECT_EQ(tileTitles(), QStringList{"José Álvarez"});
    // The total stays while the list is filtered.
    EXPECT_TRUE(book->totalCard()->isVisibleTo(book));
    // setText replaces the earlier search, where more key clicks would add to it. The digits are
    // found in Ana's phone.
    book->searchField()->lineEdit()->setText(QStringLiteral("234"));
    EXPECT_EQ(tileTitles(), QStringList{"Ana"});
    book->searchField()->lineEdit()->setText(QStringLiteral("Pedro"));
    EXPECT_TRUE(tileTitles().isEmpty());
    EXPECT_EQ(book->noMatchLabel()->text(), QStringLiteral("Sin resultados para \"Pedro\""));

    // "Pedro" left no tiles, so the search is cleared before the first one is taken.
    book->searchField()->lineEdit()->clear();
    click(book->tiles()[0]);
    EXPECT_EQ(opened, QStringList{jose});
}

TEST_F(CustomerScreensTest, NothingOwedShowsNoTotalAndASellerAddsNobody) {
    addCustomer("Ana");
    // The role is switched before the book opens, so the screen is built for a seller from the
    // start.
    becomeRole("seller");
    openBook();
    EXPECT_FALSE(book->totalCard()->isVisibleTo(book));
    EXPECT_FALSE(book->addButton()->isVisibleTo(book));
}

TEST_F(CustomerScreensTest, AnEmptyBookInvitesTheAdminToAddTheFirstCustomer) {
    openBook();
    ASSERT_NE(book->emptyState(), nullptr);
    ASSERT_NE(book->emptyState()->actionButton(), nullptr);
    EXPECT_EQ(book->emptyState()->actionButton()->spec().label, QStringLiteral("Añadir mi primer cliente"));
    click(book->emptyState()->actionButton());
    CustomerEditorCard* editor = nullptr;
    // The editor does not have to be there right after the click, so the loop runs until it is
    // found; the assignment inside keeps it for the next lines.
    ASSERT_TRUE(runUntil([&] { return (editor = dialogContent<CustomerEditorCard>()) != nullptr; }));
    QTest::keyClicks(editor->nameField(), QStringLiteral("Marta"));
    click(editor->saveButton());
    // The saved customer comes into the book.
    ASSERT_TRUE(settleUntil([&] { return tileTitles() == QStringList{"Marta"}; }));
}

TEST_F(CustomerScreensTest, ThePageSummarisesTheCustomerAndCopiesThePhone) {
    const QString marta = addCustomer("Marta", "  +53 5 234 5678 ", 500, "Vecina");
    // Two sales of 700 and 200, the second already paid: 900 bought, 700 owed, which is over the
    // limit of 500. The more recent one gives the date of the last purchase.
    addSale(marta, 3 * kDay, 700);
    addSale(marta, 5 * kDay, 200, nullptr, true);
    openDetail(marta);
    EXPECT_EQ(detail->title()->text(), QStringLiteral("Marta"));
    EXPECT_EQ(detail->summaryLines(),
              (QStringList{"Debe 700 CUP", "Pasa su límite de crédito (500 CUP)",
                           "Ha comprado 900 CUP en total", "Última compra: 12 dic 2026", "Vecina"}));
    // One button for two sales, as the paid one has nothing to collect.
    ASSERT_EQ(detail->collectButtons().size(), 1);
    ASSERT_NE(detail->historySection(), nullptr);

    click(detail->phoneRow());
    // The number was stored with spaces around it and is copied without them.
    EXPECT_EQ(shared->copied, QStringList{"+53 5 234 5678"});
    EXPECT_TRUE(barSays(QStringLiteral("Número copiado")));

    click(detail->reminderButton());
    TextShareSheet* sheet = nullptr;
    ASSERT_TRUE(runUntil([&] { return (sheet = dialogContent<TextShareSheet>()) != nullptr; }));
    // The sheet previews exactly the text the flow composed.
    EXPECT_EQ(sheet->preview()->toPlainText(), detail->flow()->reminderText());
}

TEST_F(CustomerScreensTest, UnreadableSalesShowTheirWholeMessage) {
    const QString marta = addCustomer("Marta");
    openDetail(marta);
    // Added after the page has loaded, so the first read succeeds and it is the refresh that
    // fails.
    backend.addFault("POST", rpcPath(QStringLiteral("customer_sales")),
                     Fault::answer(502, Json{{"message", "bad gateway"}}));
    detail->flow()->refresh();
    ASSERT_TRUE(
        settleUntil([&] { return detail->flow()->salesState() == CustomerDetailFlow::SalesState::Error; }));
    EmptyState* state = detail->salesError();
    // The height means something only after the layout has run, hence the wait for it to be above
    // zero.
    ASSERT_TRUE(runUntil([&] { return state->isVisible() && state->height() > 0; }));
    // Room for the emblem and both lines, so that nothing is drawn over the message or cut off.
    EXPECT_GE(state->height(), state->minimumSizeHint().height());
}

TEST_F(CustomerScreensTest, ALongDebtIsShownWholeOnANarrowPage) {
    const QString marta = addCustomer("Marta");
    addSale(marta, 3 * kDay, "1234567.5");
    // Narrowed before the page opens, so that the amount has to fit a small width.
    window->resize(300, 900);
    openDetail(marta);
    auto* owed = detail->summaryCard()->findChild<TextBlock*>(QStringLiteral("owed"));
    ASSERT_NE(owed, nullptr);
    ASSERT_TRUE(runUntil([&] { return owed->isVisible() && owed->width() > 0; }));
    EXPECT_EQ(owed->text(), QStringLiteral("Debe 1.234.567,50 CUP"));
    // Joining the wrapped lines with spaces must give back the full text; a shortened or cut line
    // would make the two differ.
    EXPECT_EQ(owed->linesFor(owed->width()).join(QLatin1Char(' ')), owed->text());
}

TEST_F(CustomerScreensTest, ASellerCollectsButCannotEditOrRemove) {
    const QString marta = addCustomer("Marta");
    const QString sale = addSale(marta, 3 * kDay, 700);
    becomeRole("seller");
    openDetail(marta);
    EXPECT_FALSE(detail->editButton()->isVisibleTo(detail));
    EXPECT_FALSE(detail->removeButton()->isVisibleTo(detail));
    EXPECT_FALSE(detail->phoneRow()->isVisibleTo(detail));

    // The 502 stands for a lost connection: the collection is then queued instead of failing.
    backend.addFault("POST", rpcPath(QStringLiteral("collect_sale")),
                     Fault::answer(502, Json{{"message", "down"}}));
    click(detail->collectButtons()[0]);
    ASSERT_TRUE(answer("confirm"));
    ASSERT_TRUE(barSays(QStringLiteral("Guardado sin conexión: se registrará al volver internet")));
    // Queued offline, the sale is no longer offered: it cannot be collected twice.
    EXPECT_TRUE(settleUntil([&] { return detail->collectButtons().isEmpty(); }));
    EXPECT_FALSE(detail->reminderButton()->isVisibleTo(detail));
    // On the server the sale is still unpaid until the queued collection is sent.
    EXPECT_EQ((*serverSaleById(sale))["payment_status"], "pending");
}

TEST_F(CustomerScreensTest, RemovingAsksThenClosesThePage) {
    const QString marta = addCustomer("Marta");
    openDetail(marta);
    click(detail->removeButton());
    ASSERT_TRUE(answer("decline"));
    // A few rounds of events give a removal started in spite of the "decline" time to show up
    // before the calls are counted.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(calls("delete_customer"), 0);

    click(detail->removeButton());
    ASSERT_TRUE(answer("confirm"));
    // The page does not close itself; it asks through its callback, here exactly once.
    ASSERT_TRUE(settleUntil([&] { return closes == 1; }));
    EXPECT_TRUE(backend.table(QStringLiteral("customers")).empty());
}

TEST_F(CustomerScreensTest, WithoutTheCustomerOnlyALoaderShows) {
    // No customer has this id, so the page has nothing to fill in and keeps its parts hidden.
    openDetail(QStringLiteral("c-nobody"));
    EXPECT_TRUE(detail->title()->text().isEmpty());
    EXPECT_FALSE(detail->summaryCard()->isVisibleTo(detail));
    EXPECT_FALSE(detail->editButton()->isVisibleTo(detail));
}

TEST_F(CustomerScreensTest, ThePickerChoosesRemovesOrIsClosedWithoutAChoice) {
    const QString marta = addCustomer("Marta");
    addSale(marta, kDay, 400);
    {
        // Marta is passed as the current choice, which marks her row and adds the row for choosing
        // nobody.
        SharedFuture<QVariant> result =
            openPartyPicker(PartyKind::Customer, window.get(), *container, marta)->result();
        auto* sheet = dialogContent<PartyPickerSheet>();
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(settleUntil([&] { return sheet->personRows().size() == 1; }));
        EXPECT_TRUE(sheet->personRows()[0]->isChecked());
        EXPECT_EQ(sheet->personRows()[0]->subtitle(), QStringLiteral("Debe 400 CUP"));
        ASSERT_NE(sheet->newRow(), nullptr);
        click(sheet->noneRow());
        ASSERT_TRUE(runUntil([&] { return result.isReady(); }));
        // An empty PickedCustomer is an answer: the current customer is to be removed. Closing the
        // picker gives no PickedCustomer at all, as the next block checks, and a caller must keep
        // the two apart.
        EXPECT_EQ(partyChoiceFrom(result.result()), PickedCustomer{});
    }
    {
        SharedFuture<QVariant> result =
            openPartyPicker(PartyKind::Customer, window.get(), *container, std::nullopt)->result();
        auto* sheet = dialogContent<PartyPickerSheet>();
        ASSERT_NE(sheet, nullptr);
        // With nobody chosen there is nothing to remove, so the row is missing.
        EXPECT_EQ(sheet->noneRow(), nullptr);
        QTest::keyClick(sheet->searchField()->lineEdit(), Qt::Key_Escape);
        ASSERT_TRUE(runUntil([&] { return result.isReady(); }));
        EXPECT_FALSE(partyChoiceFrom(result.result()).has_value());
    }
    // A seller may pick a customer but not add one, so the row for a new customer is missing from
    // the picker opened next.
    becomeRole("seller");
    SharedFuture<QVariant> result =
        openPartyPicker(PartyKind::Customer, window.get(), *container, std::nullopt)->result();
    auto* sheet = dialogContent<PartyPickerSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->newRow(), nullptr);
    ASSERT_TRUE(settleUntil([&] { return sheet->personRows().size() == 1; }));
    click(sheet->personRows()[0]);
    ASSERT_TRUE(runUntil([&] { return result.isReady(); }));
    EXPECT_EQ(partyChoiceFrom(result.result()), PickedCustomer{marta});
}

TEST_F(CustomerScreensTest, ANewCustomerMadeFromThePickerIsTheChoice) {
    SharedFuture<QVariant> result =
        openPartyPicker(PartyKind::Customer, window.get(), *container, std::nullopt)->result();
    auto* sheet = dialogContent<PartyPickerSheet>();
    ASSERT_NE(sheet, nullptr);
    click(sheet->newRow());
    CustomerEditorCard* editor = nullptr;
    ASSERT_TRUE(runUntil([&] { return (editor = dialogContent<CustomerEditorCard>()) != nullptr; }));
    QTest::keyClicks(editor->nameField(), QStringLiteral("Luis"));
    click(editor->saveButton());
    // Saving in the editor also completes the picker's result; no second tap on the new customer
    // is needed.
    ASSERT_TRUE(runUntil([&] { return result.isReady(); }));
    const std::optional<PickedCustomer> picked = partyChoiceFrom(result.result());
    // Both levels are checked before the id is read: that a choice was made, and that it names
    // somebody.
    ASSERT_TRUE(picked && picked->id);
    EXPECT_EQ(backend.table(QStringLiteral("customers")).back()["id"], sstr(*picked->id));
}

// Through the application's own routes: the book, a tap, the customer's page, a collection.
TEST_F(CustomerScreensTest, FromTheBookToACollectedSale) {
    registerFeatures();
    const QString marta = addCustomer("Marta");
    const QString sale = addSale(marta, 2 * kDay, 650);
    Router& router = *container->read(routerProvider);
    router.resize(420, 900);
    router.show();
    router.go(QStringLiteral("/mas/clientes"));
    CustomersScreen* shownBook = nullptr;
    // The screen is looked up anew on each try, and the cast gives null while another one is
    // current.
    ASSERT_TRUE(settleUntil([&] {
        shownBook = qobject_cast<CustomersScreen*>(router.currentScreen());
        return shownBook && shownBook->tiles().size() == 1;
    }));
    click(shownBook->tiles()[0]);
    CustomerDetailScreen* page = nullptr;
    ASSERT_TRUE(settleUntil([&] {
        page = qobject_cast<CustomerDetailScreen*>(router.currentScreen());
        return page && page->collectButtons().size() == 1;
    }));
    // The customer's id is the last part of the route.
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/mas/clientes/") + marta);
    click(page->collectButtons()[0]);
    QPushButton* yes = nullptr;
    ASSERT_TRUE(runUntil([&] {
        // The router is the window here, so the question is searched for beneath it and not in the
        // fixture's window. Dialogs already closing are passed over, as their button would no
        // longer answer.
        for (SoftDialog* dialog : router.findChildren<SoftDialog*>())
            if (!dialog->isClosing())
                yes = dialog->findChild<QPushButton*>(QStringLiteral("confirm"));
        return yes != nullptr;
    }));
    click(yes);
    // value(0) gives an empty string while there are no lines, so the check can run before the
    // summary is filled.
    ASSERT_TRUE(settleUntil([&] { return page->summaryLines().value(0) == QStringLiteral("Al día"); }));
    EXPECT_TRUE(page->collectButtons().isEmpty());
    EXPECT_EQ((*serverSaleById(sale))["payment_status"], "paid");
    router.pop();
    // Back in the book, the tile must show the debt as settled without the test refreshing
    // anything.
    ASSERT_TRUE(settleUntil([&] {
        auto* back = qobject_cast<CustomersScreen*>(router.currentScreen());
        return back && back->tiles().size() == 1 &&
               back->tiles()[0]->texts().subtitle == QStringLiteral("Al día");
    }));
    router.hide();
}

} // namespace

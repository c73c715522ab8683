/*
 * Drives the customer editor dialog by keys and clicks and checks what it says, what it keeps and
 * what reaches the server. The fixture's open() shows the dialog and holds on to its result, which
 * becomes ready when the dialog closes: with the customer's id after a save, with an invalid value
 * when it was left. A result that is not ready therefore means the editor is still open. The rows
 * and calls on the backend show whether a save was sent.
 */
#include "../customers_ui_fixture.h"

#include "app/ui/key_button.h"
#include "core/money/money.h"
#include "features/parties/ui/customer_editor.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace verallo;
using namespace verallo::test;

namespace {

class CustomerEditorTest : public CustomersUiTest {
protected:
    // Without a customer the editor starts empty. The result is taken right away, so that closed()
    // and the tests can ask it after the dialog has gone.
    CustomerEditorCard* open(std::optional<Customer> customer = std::nullopt) {
        dialog = openCustomerEditor(window.get(), *container, std::move(customer));
        result = dialog->result();
        return dialog->findChild<CustomerEditorCard*>();
    }
    // Sends real key presses, so a field's input filter applies and the text is added to what the
    // field already holds.
    void type(QWidget* field, const QString& text) {
        field->setFocus();
        QTest::keyClicks(field, text);
    }
    bool closed() {
        return runUntil([&] { return result.isReady(); });
    }

    SoftDialog* dialog = nullptr;
    SharedFuture<QVariant> result;
};

TEST_F(CustomerEditorTest, ARefusedInputIsSaidInsideTheDialogAndEverythingTypedStays) {
    CustomerEditorCard* card = open();
    ASSERT_NE(card, nullptr);
    // One letter, where the form asks for at least two; the other fields are valid.
    type(card->nameField(), QStringLiteral("A"));
    type(card->phoneField(), QStringLiteral("+53 5 111 2222"));
    type(card->limitField(), QStringLiteral("1.500"));
    type(card->notesField(), QStringLiteral("Vecina"));
    click(card->saveButton());

    ASSERT_TRUE(runUntil([&] { return card->errorLabel()->isVisible(); }));
    EXPECT_EQ(card->errorLabel()->text(),
              QStringLiteral("Escribe un nombre (al menos 2 letras) y un límite válido."));
    EXPECT_FALSE(result.isReady());
    EXPECT_FALSE(dialog->isClosing());
    EXPECT_EQ(card->form(), (CustomerForm{"A", "+53 5 111 2222", "1.500", "Vecina"}));
    // The form refused the input itself, so no call was made.
    EXPECT_EQ(calls("upsert_customer"), 0);

    // Mending the name is enough: the rest was kept.
    type(card->nameField(), QStringLiteral("na"));
    click(card->saveButton());
    ASSERT_TRUE(closed());
    const QString id = result.result().toString();
    ASSERT_FALSE(id.isEmpty());
    const Json& saved = backend.table(QStringLiteral("customers")).back();
    EXPECT_EQ(saved["id"], sstr(id));
    EXPECT_EQ(saved["name"], "Ana");
    EXPECT_EQ(saved["phone"], "+53 5 111 2222");
    // The point in "1.500" is read as a thousands separator: 1500, not 1.5.
    EXPECT_EQ(saved["credit_limit_cup"], 1500);
    EXPECT_EQ(saved["notes"], "Vecina");
}

TEST_F(CustomerEditorTest, ANegativeLimitCannotBeTypedNorSaved) {
    CustomerEditorCard* card = open();
    type(card->nameField(), QStringLiteral("Marta"));
    type(card->limitField(), QStringLiteral("-50"));
    // The minus key is dropped and the digits go in.
    EXPECT_EQ(card->limitField()->text(), QStringLiteral("50"));
    // Pasted past the keyboard's filter, it is still refused.
    card->limitField()->setText(QStringLiteral("-50"));
    click(card->saveButton());
    ASSERT_TRUE(runUntil([&] { return card->errorLabel()->isVisible(); }));
    EXPECT_FALSE(result.isReady());
    // The refused text stays as it was set, not turned into 50.
    EXPECT_EQ(card->limitField()->text(), QStringLiteral("-50"));
    EXPECT_EQ(calls("upsert_customer"), 0);
}

TEST_F(CustomerEditorTest, AFailedSaveKeepsTheDialogAndSaysWhy) {
    // A name alone is enough for the form, so here the refusal comes from the role and not from
    // the input.
    becomeRole("seller");
    CustomerEditorCard* card = open();
    type(card->nameField(), QStringLiteral("Marta"));
    click(card->saveButton());
    ASSERT_TRUE(runUntil([&] { return card->errorLabel()->isVisible(); }));
    EXPECT_EQ(card->errorLabel()->text(),
              QStringLiteral("Esto solo lo puede hacer el dueño o administrador."));
    EXPECT_FALSE(result.isReady());
    EXPECT_EQ(card->nameField()->text(), QStringLiteral("Marta"));
}

TEST_F(CustomerEditorTest, LeavingWithChangesAsksFirst) {
    CustomerEditorCard* card =
        open(Customer::fromJson(Json{{"id", "c-1"}, {"name", "Marta"}, {"credit_limit_cup", 1500}}));
    // The stored 1500 is shown grouped, as a user would type it.
    EXPECT_EQ(card->limitField()->text(), QStringLiteral("1.500"));
    type(card->nameField(), QStringLiteral(" P."));
    QTest::keyClick(card->nameField(), Qt::Key_Escape);
    ASSERT_TRUE(answer("decline"));
    // Lets pending events run, so that a dialog closing in spite of the "decline" would show in
    // the next check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(result.isReady());
    EXPECT_EQ(card->nameField()->text(), QStringLiteral("Marta P."));

    click(card->cancelButton());
    ASSERT_TRUE(answer("confirm"));
    ASSERT_TRUE(closed());
    // An invalid value tells the caller that nothing was saved.
    EXPECT_FALSE(result.result().isValid());
}

TEST_F(CustomerEditorTest, LeavingWithoutChangesClosesAtOnce) {
    CustomerEditorCard* card = open();
    // The name is where typing starts.
    window->activateWindow();
    EXPECT_TRUE(runUntil([&] { return card->nameField()->hasFocus(); }));
    QTest::keyClick(card->nameField(), Qt::Key_Escape);
    ASSERT_TRUE(closed());
    // Neither the editor nor a question about unsaved changes is left.
    EXPECT_EQ(dialogs().size(), 0);
}

TEST_F(CustomerEditorTest, TheLimitIsLabelledInTheShopsBaseCurrency) {
    Money::setBaseCurrencyLabel(QStringLiteral("USD"));
    CustomerEditorCard* card = open();
    EXPECT_EQ(card->limitLabel()->text(), QStringLiteral("Límite de crédito en USD (opcional)"));
    // The label is static and outlives this test, so it is put back for the tests that run after
    // it in the same process.
    Money::setBaseCurrencyLabel(QStringLiteral("CUP"));
}

} // namespace

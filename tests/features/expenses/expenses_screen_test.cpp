/*
 * Drives the expenses screen by keys, clicks and direct presses against a test backend and a clock
 * the tests move. Sales, expenses and faults go onto the backend before the screen is shown,
 * because its first read picks them up. The form opens as a dialog and is looked up there; a
 * successful save closes it, and the list and the result card then change. Those reads end later,
 * so tests wait with settleUntil before looking. The expected dates rest on a present day of 15
 * December 2026.
 */
#include "../reports/reports_fixture.h"

#include "app/ui/animated_value_text.h"
#include "app/ui/empty_state.h"
#include "app/ui/grouped_section.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/segmented_choice.h"
#include "app/ui/text_block.h"
#include "app/ui/vr_page.h"
#include "features/expenses/ui/expense_form.h"
#include "features/expenses/ui/expense_list.h"
#include "features/expenses/ui/expenses_screen.h"
#include "features/expenses/ui/result_card.h"
#include "features/reports/ui/change_badge.h"
#include "features/reports/ui/period_selector.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

class ExpensesScreenTest : public ReportsUiTest {
protected:
    ExpensesScreen* open() {
        auto* screen = show(new ExpensesScreen(*container));
        // The card and the list arrive separately. A test whose figures fail to read must show the
        // screen itself, since the card would not come and this wait would fail.
        EXPECT_TRUE(settleUntil([&] { return screen->resultCard() && screen->expenseList(); }));
        return screen;
    }
    ExpenseForm* form() { return dialogContent<ExpenseForm>(); }
    // On a timeout this records a failure and returns null, so callers assert on the result before
    // using it. ASSERT_TRUE cannot stand here: it returns nothing, and this function must return a
    // pointer.
    ExpenseForm* waitForForm() {
        ExpenseForm* found = nullptr;
        EXPECT_TRUE(settleUntil([&] { return (found = form()) != nullptr; }));
        return found;
    }
    bool formClosed() {
        return settleUntil([&] { return form() == nullptr; });
    }
    Json& serverExpenses() { return backend.table(QStringLiteral("expenses")); }
};

TEST_F(ExpensesScreenTest, ANewExpenseIsRecordedFromTheKeyboardAndTheFiguresFollow) {
    recordSale(3, "10", utc(2026, 12, 3));
    ExpensesScreen* screen = open();
    EXPECT_EQ(screen->selector()->period(), Period::month(QDate(2026, 12, 15)));
    // 3.200 sold at a cost of 2.130.
    EXPECT_EQ(screen->resultCard()->figure()->text(), "1.070 CUP");
    EXPECT_TRUE(screen->resultCard()->isPositive());
    ASSERT_NE(screen->expenseList()->emptyText(), nullptr);

    screen->addButton()->spec().onPressed();
    ExpenseForm* sheet = waitForForm();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->titleText()->text(), "Nuevo gasto");
    EXPECT_FALSE(sheet->goodsNote()->isHidden());
    EXPECT_EQ(sheet->dateText()->text(), "mar 15 de dic");
    // The focus reaches the field some time after the form shows, and Tab moves on from the
    // focused widget, so without this wait the walk below could start elsewhere.
    ASSERT_TRUE(settleUntil([&] { return sheet->amountField()->hasFocus(); }));
    QTest::keyClicks(sheet->amountField(), QStringLiteral("1.500,50"));
    // Tab goes down the form as drawn: the currency, then the description.
    QTest::keyClick(sheet->amountField(), Qt::Key_Tab);
    EXPECT_TRUE(sheet->currencyChoice()->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), sheet->descriptionField());
    QTest::keyClicks(sheet->descriptionField(), QStringLiteral("Luz del mes"));
    // To the chip of services, and pressed with Space.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // One Tab per chip, over indexes 0 and 1 to index 2, the category the server receives as
    // "servicios".
    ASSERT_EQ(QApplication::focusWidget(), sheet->categoryChips()[2]);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(sheet->goodsNote()->isHidden());
    sheet->save();
    ASSERT_TRUE(formClosed());
    EXPECT_TRUE(barSays(QStringLiteral("Gasto registrado")));
    ASSERT_EQ(serverExpenses().size(), 1u);
    EXPECT_EQ(serverExpenses()[0]["category"], "servicios");
    // The dot groups the thousands and the comma opens the decimals: 1.500,50 typed is 1500.5
    // sent.
    EXPECT_EQ(serverExpenses()[0]["amount"], 1500.5);

    ASSERT_TRUE(settleUntil([&] { return screen->expenseList()->expenseRows().size() == 1; }));
    // 1.070 earned less 1.500,50 spent leaves -430,50. The row and the figure are waited for
    // separately, as neither promises the other.
    ASSERT_TRUE(settleUntil([&] { return screen->resultCard()->figure()->text() == "-430,50 CUP"; }));
    EXPECT_FALSE(screen->resultCard()->isPositive());
    EXPECT_EQ(screen->resultCard()->caption()->text(), "Este período se gastó más de lo que se ganó");
    ASSERT_NE(screen->expenseList()->categorySection(), nullptr);
}

TEST_F(ExpensesScreenTest, ATappedExpenseIsCorrectedInItsForm) {
    const QString id =
        addExpense(backend, business(), "transporte", "Taxi", "300", "CUP", QDate(2026, 12, 9), clock.now());
    ExpensesScreen* screen = open();
    ASSERT_EQ(screen->expenseList()->expenseRows().size(), 1);
    click(screen->expenseList()->expenseRows()[0]);
    ExpenseForm* sheet = waitForForm();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->titleText()->text(), "Corregir gasto");
    EXPECT_EQ(sheet->amountField()->text(), "300");
    EXPECT_EQ(sheet->descriptionField()->text(), "Taxi");
    EXPECT_TRUE(sheet->categoryChips()[1]->isSelected());
    // The field already holds 300; digits typed without clearing would be added to it.
    sheet->amountField()->clear();
    QTest::keyClicks(sheet->amountField(), QStringLiteral("350"));
    sheet->save();
    ASSERT_TRUE(formClosed());
    EXPECT_TRUE(barSays(QStringLiteral("Gasto corregido")));
    // The call carries the id of the tapped row, so it corrects that row instead of adding a
    // second expense.
    EXPECT_EQ(lastParams(QStringLiteral("save_expense"))["p_id"], sstr(id));
    EXPECT_EQ(serverExpenses()[0]["amount"], 350);
}

// An untouched form closes at once. One letter is enough to bring up the confirmation, and both
// Escape and the cancel button lead to it.
TEST_F(ExpensesScreenTest, LeavingTheFormAsksOnlyOnceSomethingWasTyped) {
    ExpensesScreen* screen = open();
    screen->addButton()->spec().onPressed();
    ExpenseForm* sheet = waitForForm();
    ASSERT_NE(sheet, nullptr);
    click(sheet->cancelButton());
    ASSERT_TRUE(formClosed());

    screen->addButton()->spec().onPressed();
    sheet = waitForForm();
    ASSERT_NE(sheet, nullptr);
    QTest::keyClicks(sheet->descriptionField(), QStringLiteral("T"));
    QTest::keyClick(sheet->descriptionField(), Qt::Key_Escape);
    // The confirmation is up; staying keeps what was typed.
    ASSERT_TRUE(answer("decline"));
    // Declining takes away the confirmation alone and leaves the form as the one dialog.
    ASSERT_TRUE(settleUntil([&] { return dialogs().size() == 1; }));
    EXPECT_EQ(form()->descriptionField()->text(), "T");
    click(form()->cancelButton());
    ASSERT_TRUE(answer("confirm"));
    ASSERT_TRUE(formClosed());
    EXPECT_TRUE(serverExpenses().empty());
}

TEST_F(ExpensesScreenTest, AFailedSaveKeepsTheFormAndSaysWhy) {
    ExpensesScreen* screen = open();
    screen->addButton()->spec().onPressed();
    ExpenseForm* sheet = waitForForm();
    ASSERT_NE(sheet, nullptr);
    sheet->save();
    EXPECT_TRUE(barSays(QStringLiteral("Escribe el concepto (por ejemplo: «Flete del almacén»).")));
    // That bar has had its time.
    clock.advance(std::chrono::seconds(10));
    QTest::keyClicks(sheet->descriptionField(), QStringLiteral("Hielo"));
    QTest::keyClicks(sheet->amountField(), QStringLiteral("200"));
    // Added once the form is complete, so this refusal comes from the server and its code has to
    // become a sentence for the user.
    backend.addFault("POST", rpcPath(QStringLiteral("save_expense")),
                     Fault::answer(400, Json{{"message", "ADMIN_REQUIRED"}}));
    sheet->save();
    EXPECT_TRUE(barSays(QStringLiteral("Esto solo lo puede hacer el dueño o administrador.")));
    // The same pointer: the form stayed open and was not built anew.
    EXPECT_EQ(form(), sheet);
    EXPECT_EQ(sheet->descriptionField()->text(), "Hielo");
    EXPECT_TRUE(sheet->saveButton()->isEnabledButton());
}

TEST_F(ExpensesScreenTest, FiguresThatDoNotReadAreSaidSoAndTheListStands) {
    addExpense(backend, business(), "alquiler", "Alquiler", "8000", "CUP", QDate(2026, 12, 1), clock.now());
    // The status is a success, but the body is an object where the report gives a list of rows, so
    // it is the reading that fails and not the connection.
    backend.addFault("POST", rpcPath(QStringLiteral("sales_report")), Fault::answer(200, Json{{"rows", 5}}));
    auto* screen = show(new ExpensesScreen(*container));
    ASSERT_TRUE(settleUntil([&] { return screen->resultError() && screen->expenseList(); }));
    EXPECT_EQ(screen->resultError()->message(),
              "No pude leer las cifras de este período. Prueba de nuevo en un rato.");
    EXPECT_EQ(screen->resultCard(), nullptr);
    EXPECT_EQ(screen->expenseList()->expenseRows().size(), 1);

    // The pull reads both again.
    backend.clearFaults();
    screen->refreshButton()->click();
    ASSERT_TRUE(settleUntil([&] { return screen->resultCard() != nullptr; }));
    // No sale is recorded here, so the rent alone makes the figure: 0 - 8.000.
    EXPECT_EQ(screen->resultCard()->figure()->text(), "-8.000 CUP");
    EXPECT_EQ(screen->resultError(), nullptr);
}

TEST_F(ExpensesScreenTest, TheBadgeComparesTheNetProfitWithThePreviousPeriods) {
    // November lost 1.000 by the 15th; December earns 60 so far: a rise.
    addExpense(backend, business(), "alquiler", "Alquiler", "1000", "CUP", QDate(2026, 11, 2), clock.now());
    recordSale(0, "1", utc(2026, 12, 3));
    ExpensesScreen* screen = open();
    // From -1.000 to 60 is a rise of 1.060, which over the size of the earlier figure, 1.000,
    // gives 106 %. Dividing by -1.000 itself would turn the rise into a fall.
    EXPECT_EQ(screen->changeBadge()->text(), "106 % vs. los mismos días del mes anterior");
    EXPECT_EQ(screen->changeBadge()->rises(), true);
    // A past month's selector steps back, and its comparison names the whole month before.
    screen->selector()->previousButton()->click();
    // The badge may be missing or still speak of December while November is read, so its presence
    // and its text are polled together. October has nothing recorded, hence no percentage.
    ASSERT_TRUE(settleUntil([&] {
        return screen->changeBadge() &&
               screen->changeBadge()->text() == "Sin datos de el mes anterior para comparar";
    }));
    EXPECT_EQ(screen->selector()->title()->text(), "Noviembre 2026");
}

} // namespace

/*
 * Follows expenses from the server's rows to what the screens show, and from the form back to the
 * server. Reading goes through `expensesProvider`, which asks for one period and keeps a copy per
 * period for when the server is down. Saving goes through `saveExpense`, or through
 * `ExpenseSaver`, which remembers a save whose outcome is unknown so that a repeat does not record
 * it twice. The last tests call `profitResult` and `expenseListModel` on values made by hand,
 * where only the arithmetic, the order and the wording matter.
 */
#include "../reports/reports_fixture.h"

#include "core/backend/backend_errors.h"
#include "core/errors.h"
#include "features/expenses/data/expense.h"
#include "features/expenses/data/expense_form_flow.h"
#include "features/expenses/data/expenses_flow.h"
#include "features/expenses/data/expenses_repository.h"

#include <QUrl>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;
using namespace std::chrono_literals;

namespace {

const Period kMarch = Period::month(QDate(2026, 3, 1));

// Adds shortcuts for planting expenses on the server and for reading them back through the
// provider. Time comes from the fixture's `clock`, which a test can move forward by hand.
class ExpensesTest : public ReportsTest {
protected:
    // `minutesAgo` sets the creation time, which decides the order of expenses that share a day. A
    // larger number means created earlier, so listed later.
    QString addOne(const char* category, const char* description, const char* amount, const QDate& day,
                   const char* currency = "CUP", int minutesAgo = 0) {
        return addExpense(backend, business(), category, description, amount, currency, day,
                          clock.now().addSecs(-60 * minutesAgo));
    }
    // For reads expected to succeed: a provider error comes out of `await` as an exception. Use
    // `expensesState()` where the error itself is to be examined.
    QList<Expense> expenses(const Period& period) {
        return await(container->readFuture(expensesProvider(period)).task());
    }
    AsyncValue<QList<Expense>> expensesState(const Period& period) {
        // Lives until the function returns, so the provider has a listener during the whole wait
        // and the final read.
        const ProviderSubscription watching =
            container->listen(expensesProvider(period), [](const AsyncValue<QList<Expense>>&) {});
        EXPECT_TRUE(runUntil([&] {
            container->flush();
            return !container->read(expensesProvider(period)).isLoading();
        }));
        return container->read(expensesProvider(period));
    }
    Json& serverExpenses() { return backend.table(QStringLiteral("expenses")); }
    // A valid new expense with no id. Two calls with the same arguments give equal drafts, which
    // the tests of repeated saves rely on.
    ExpenseDraft draft(const char* amount = "350", const char* description = "Flete del almacén") {
        return ExpenseDraft{Decimal::parse(amount),
                            QStringLiteral("transporte"),
                            QStringLiteral("CUP"),
                            QDate(2026, 12, 14),
                            QString::fromUtf8(description),
                            std::nullopt,
                            QString()};
    }
};

TEST_F(ExpensesTest, AnExpenseReadsItsRowOrFailsTheList) {
    const Expense read = Expense::fromJson(Json{{"id", "e-1"},
                                                {"category", "alquiler"},
                                                {"description", "Local"},
                                                {"amount", "8000.50"},
                                                {"currency", "CUP"},
                                                {"expense_date", "2026-03-31"},
                                                {"notes", nullptr}});
    EXPECT_EQ(read.amount, Decimal::parse("8000.5"));
    EXPECT_EQ(read.date, QDate(2026, 3, 31));
    EXPECT_FALSE(read.notes.has_value());
    for (const char* key : {"id", "category", "description", "amount", "currency", "expense_date"}) {
        SCOPED_TRACE(key);
        // Rebuilt complete in each round, so the one erased key is the only possible reason for
        // the exception.
        Json row{{"id", "e-1"}, {"category", "otros"}, {"description", "x"},
                 {"amount", 1}, {"currency", "CUP"},   {"expense_date", "2026-03-31"}};
        row.erase(key);
        EXPECT_THROW(expensesFromRows(Json::array({row})), FormatException);
    }
    EXPECT_EQ(ExpenseCategory::of(QStringLiteral("transporte")).label, "Transporte");
    EXPECT_EQ(ExpenseCategory::of(QString()).id, "otros");
    // An id outside the known list falls back to "Otros" instead of failing, so a category this
    // program does not know still shows.
    EXPECT_EQ(ExpenseCategory::of(QStringLiteral("luz")).label, "Otros");
}

TEST_F(ExpensesTest, APeriodListsItsOwnDaysNewestFirst) {
    // The two expenses of 31 March were created 20 and 10 minutes ago, so the second comes first.
    // 1 April and 28 February lie one day outside the month on either side.
    addOne("alquiler", "Alquiler de marzo", "8000", QDate(2026, 3, 1), "CUP", 30);
    addOne("transporte", "Último día de marzo", "300", QDate(2026, 3, 31), "CUP", 20);
    addOne("otros", "Creado después el mismo día", "150", QDate(2026, 3, 31), "CUP", 10);
    addOne("servicios", "Primero de abril", "1200", QDate(2026, 4, 1));
    addOne("mercancia", "Febrero", "5000", QDate(2026, 2, 28));
    QStringList shown;
    for (const Expense& expense : expenses(kMarch))
        shown << expense.description;
    EXPECT_EQ(shown,
              (QStringList{"Creado después el mismo día", "Último día de marzo", "Alquiler de marzo"}));
    QString query;
    // Keeps the last matching request, since the log also holds requests to other paths.
    for (const LoggedRequest& request : backend.requests())
        if (request.path == QLatin1String("/rest/v1/expenses"))
            query = QUrl::fromPercentEncoding(request.query.toUtf8());
    // The end of the period is exclusive: 31 March is inside, and 1 April is the first day left
    // out.
    EXPECT_TRUE(query.contains("expense_date=gte.2026-03-01")) << query.toStdString();
    EXPECT_TRUE(query.contains("expense_date=lt.2026-04-01")) << query.toStdString();
    EXPECT_TRUE(query.contains("order=expense_date.desc,created_at.desc")) << query.toStdString();
}

TEST_F(ExpensesTest, OfflineEachPeriodHasItsOwnCopyAndABadRowPoisonsNone) {
    addOne("alquiler", "Alquiler", "8000", QDate(2026, 3, 1));
    ASSERT_EQ(expenses(kMarch).size(), 1);
    // Given without a count, the fault keeps answering until `clearFaults()`, so both reads below
    // meet it.
    backend.addFault("GET", QStringLiteral("/rest/v1/expenses"),
                     Fault::answer(503, Json{{"message", "down"}}));
    EXPECT_EQ(expensesState(kMarch).valueOrNull().value_or(QList<Expense>{}).size(), 1);
    // April has never been read, so it has no copy to fall back on. It must end in an error and
    // not borrow March's list.
    EXPECT_TRUE(expensesState(kMarch.next()).hasError());

    // A row that does not read fails the list and leaves the good copy for later.
    backend.clearFaults();
    // The row has a date inside March, so the query returns it, but it lacks a category, a
    // description, an amount and a currency. The faults had to be cleared first or the row would
    // never be read.
    serverExpenses().push_back(
        Json{{"id", "bad"}, {"business_id", sstr(business())}, {"expense_date", "2026-03-02"}});
    container->invalidate(expensesProvider(kMarch));
    const AsyncValue<QList<Expense>> bad = expensesState(kMarch);
    ASSERT_TRUE(bad.hasError());
    EXPECT_THROW(std::rethrow_exception(bad.error()), FormatException);
    backend.addFault("GET", QStringLiteral("/rest/v1/expenses"),
                     Fault::answer(503, Json{{"message", "down"}}));
    container->invalidate(expensesProvider(kMarch));
    const AsyncValue<QList<Expense>> copy = expensesState(kMarch);
    ASSERT_FALSE(copy.hasError());
    // Still one expense: the failed read neither replaced the good copy nor erased it. If rows
    // were stored before being parsed, the bad one would come back here on each offline read.
    EXPECT_EQ(copy.valueOrNull()->size(), 1);
}

TEST_F(ExpensesTest, ASaveSendsExactlyTheFormsValues) {
    // The spaces around the description must be trimmed and the blank notes must become null. The
    // amount travels as text, "1500.5", so no binary rounding can touch it.
    ExpenseDraft fresh = draft("1500.5", "  Flete del almacén ");
    fresh.notes = QStringLiteral("   ");
    EXPECT_EQ(saveExpenseParams(business(), fresh), (Json{{"p_business", sstr(business())},
                                                          {"p_id", nullptr},
                                                          {"p_category", "transporte"},
                                                          {"p_description", "Flete del almacén"},
                                                          {"p_amount", "1500.5"},
                                                          {"p_currency", "CUP"},
                                                          {"p_expense_date", "2026-12-14"},
                                                          {"p_notes", nullptr}}));
    await(saveExpense(*container, fresh));
    ASSERT_EQ(serverExpenses().size(), 1u);
    EXPECT_EQ(serverExpenses()[0]["description"], "Flete del almacén");

    ExpenseDraft correction = draft("1500", "Flete");
    // With the id of the recorded row the same call corrects it, which is why the count below
    // stays at one and the amount becomes 1500.
    correction.id = qstr(serverExpenses()[0]["id"].get<std::string>());
    correction.notes = QStringLiteral(" pagado en efectivo ");
    await(saveExpense(*container, correction));
    EXPECT_EQ(lastParams(QStringLiteral("save_expense"))["p_id"], serverExpenses()[0]["id"]);
    EXPECT_EQ(lastParams(QStringLiteral("save_expense"))["p_notes"], "pagado en efectivo");
    ASSERT_EQ(serverExpenses().size(), 1u);
    EXPECT_EQ(serverExpenses()[0]["amount"], 1500);

    // A seller cannot: the server's refusal reaches the caller.
    becomeSeller();
    EXPECT_THROW(await(saveExpense(*container, draft())), PostgrestException);
}

TEST_F(ExpensesTest, AnExpenseWhoseAnswerIsLostIsRecordedOnceWhenSavedAgain) {
    // The same fare was paid twice that day, on purpose: that one is not taken for the lost save.
    addOne("transporte", "Flete del almacén", "350", QDate(2026, 12, 14), "CUP", 60);
    // One saver has to serve both attempts, because the memory of the uncertain save lives in it.
    ExpenseSaver saver;
    // The server records it, but its answer comes after the save gave up waiting.
    backend.addFault("POST", rpcPath(QStringLiteral("save_expense")), Fault::delayed(60000, 1));
    // Started without `await`, because the test itself must move the clock while the save is
    // waiting.
    const auto first = SharedFuture<std::optional<QString>>::start(saver.save(*container, draft()));
    // The request has to arrive before time moves on. Otherwise the save could give up with
    // nothing recorded, which is the other case, tested further down.
    ASSERT_TRUE(runUntil([&] { return calls(QStringLiteral("save_expense")) == 1; }));
    clock.advance(21s);
    ASSERT_TRUE(runUntil([&] { return first.isReady(); }));
    EXPECT_THROW(first.result(), TimeoutException);
    EXPECT_TRUE(saver.isUncertain());
    // One is the earlier fare planted at the start, the other is the save whose answer was lost.
    ASSERT_EQ(serverExpenses().size(), 2u);

    const std::optional<QString> landed = await(saver.save(*container, draft()));
    ASSERT_TRUE(landed.has_value());
    // Index 1 is the lost save. Index 0 has the same amount, category, day and description, and
    // taking it for the lost one would overwrite a genuine second payment.
    EXPECT_EQ(*landed, qstr(serverExpenses()[1]["id"].get<std::string>()));
    // The repeat is sent with the found id, so the server corrects that row instead of adding a
    // third.
    EXPECT_EQ(lastParams(QStringLiteral("save_expense"))["p_id"], sstr(*landed));
    EXPECT_EQ(serverExpenses().size(), 2u);
    EXPECT_FALSE(saver.isUncertain());
    // The report counts it once beside the other.
    const PeriodReport december = report(Period::month(QDate(2026, 12, 1)));
    // Two fares of 350 make 700; a duplicate would have made it 1050.
    EXPECT_EQ(december.current.expenses(), Decimal(700));

    // A save that never reached the server is sent again as new.
    ExpenseSaver other;
    // A dropped request leaves no row behind, unlike the delayed one above. The repeat therefore
    // finds nothing that landed, returns no id and adds a row, taking the count from 2 to 3.
    backend.addFault("POST", rpcPath(QStringLiteral("save_expense")), Fault::dropped(2));
    EXPECT_ANY_THROW(await(other.save(*container, draft("90", "Taxi"))));
    EXPECT_TRUE(other.isUncertain());
    EXPECT_FALSE(await(other.save(*container, draft("90", "Taxi"))).has_value());
    EXPECT_EQ(serverExpenses().size(), 3u);
}

TEST_F(ExpensesTest, ARefusedSaveIsNotReadBackAsIfItHadLanded) {
    ExpenseSaver saver;
    ExpenseDraft wrong = draft();
    wrong.category = QStringLiteral("luz");
    // The server does not accept this category. A refusal is a definite answer, so nothing was
    // recorded and the saver must not become uncertain.
    EXPECT_THROW(await(saver.save(*container, wrong)), PostgrestException);
    EXPECT_FALSE(saver.isUncertain());
    // No id comes back, so this went out as a new expense and was not matched to an earlier one.
    EXPECT_FALSE(await(saver.save(*container, draft())).has_value());
    EXPECT_EQ(serverExpenses().size(), 1u);
}

TEST_F(ExpensesTest, TheFormChecksTheDescriptionFirstThenTheAmount) {
    struct Case {
        const char* description;
        const char* amount;
        const char* problem;
    };
    const char* noDescription = "Escribe el concepto (por ejemplo: «Flete del almacén»).";
    const char* noAmount = "Escribe un importe mayor que cero.";
    // With both fields empty the description's message wins. "0,004" is above zero as typed but
    // rounds to 0,00, so it is refused like "0". Text that is no number gets the same message, and
    // "1.500,50" is accepted as 1500.50.
    for (const Case& c :
         {Case{"", "", noDescription}, Case{"   ", "100", noDescription}, Case{"Taxi", "", noAmount},
          Case{"Taxi", "0", noAmount}, Case{"Taxi", "-5", noAmount}, Case{"Taxi", "abc", noAmount},
          Case{"Taxi", "0,004", noAmount}, Case{"Taxi", "1.500,50", nullptr}}) {
        SCOPED_TRACE(std::string(c.description) + " / " + c.amount);
        ExpenseFormFlow form(*container, std::nullopt, QDate(2026, 12, 15));
        form.setDescription(QString::fromUtf8(c.description));
        form.setAmountText(QString::fromUtf8(c.amount));
        const std::optional<QString> problem = form.problem();
        EXPECT_EQ(problem.value_or(QString()), c.problem ? QString::fromUtf8(c.problem) : QString());
    }
}

TEST_F(ExpensesTest, TheFormSavesTheRoundedAmountAndKnowsWhenItChanged) {
    struct Case {
        const char* typed;
        const char* sent;
    };
    // The comma marks decimals and the dot groups thousands. So "10.005" is ten thousand and five,
    // while "10,005" is just over ten and rounds up to 10.01. In "1.500,50" the closing zero is
    // dropped when sent.
    for (const Case& c : {Case{"1.500,50", "1500.5"}, Case{"10.005", "10005"}, Case{"10,005", "10.01"}}) {
        SCOPED_TRACE(c.typed);
        ExpenseFormFlow form(*container, std::nullopt, QDate(2026, 12, 15));
        EXPECT_EQ(form.category(), "mercancia");
        EXPECT_TRUE(form.showsGoodsNote());
        EXPECT_EQ(form.currency(), "CUP");
        // The preset category and currency do not count as changes, so an untouched form can be
        // left without a warning.
        EXPECT_FALSE(form.hasChanges());
        form.setDescription(QStringLiteral("Compra"));
        EXPECT_TRUE(form.hasChanges());
        form.setAmountText(QString::fromUtf8(c.typed));
        const ExpenseSaveOutcome outcome = await(form.save());
        EXPECT_EQ(outcome.kind, ExpenseSaveOutcome::Kind::Saved);
        EXPECT_EQ(lastParams(QStringLiteral("save_expense"))["p_amount"], c.sent);
        EXPECT_EQ(form.savedMessage(), "Gasto registrado");
    }

    // Row 0 comes from the first round above, "1.500,50". The form shows it as "1500,5", with a
    // decimal comma and no thousands dot.
    const Expense kept = Expense::fromJson(serverExpenses()[0]);
    ExpenseFormFlow correction(*container, kept, QDate(2026, 12, 15));
    EXPECT_EQ(correction.title(), "Corregir gasto");
    EXPECT_EQ(correction.amountText(), "1500,5");
    EXPECT_FALSE(correction.hasChanges());
    correction.setCategory(QStringLiteral("otros"));
    EXPECT_FALSE(correction.showsGoodsNote());
    // Going back to the original category clears the change again: the form compares with the
    // expense it opened and does not just remember that something was touched.
    correction.setCategory(QStringLiteral("mercancia"));
    EXPECT_FALSE(correction.hasChanges());
    correction.setDate(QDate(2026, 12, 1));
    EXPECT_TRUE(correction.hasChanges());
    EXPECT_EQ(correction.dateText(), "mar 1 de dic");
    EXPECT_EQ(await(correction.save()).kind, ExpenseSaveOutcome::Kind::Saved);
    // The id of the opened expense goes with the save, so the server corrects that row instead of
    // adding another.
    EXPECT_EQ(lastParams(QStringLiteral("save_expense"))["p_id"], sstr(kept.id));
    EXPECT_EQ(correction.savedMessage(), "Gasto corregido");

    // A failure says why in friendly words and leaves the form as it was.
    backend.addFault("POST", rpcPath(QStringLiteral("save_expense")),
                     Fault::answer(502, Json{{"message", "x"}}));
    correction.setNotes(QStringLiteral("Pagado"));
    const ExpenseSaveOutcome failed = await(correction.save());
    EXPECT_EQ(failed.kind, ExpenseSaveOutcome::Kind::Failed);
    EXPECT_FALSE(failed.message.isEmpty());
    EXPECT_EQ(correction.notes(), "Pagado");
    // Must be false again after a failure too, or the form would look busy for good.
    EXPECT_FALSE(correction.isSaving());
}

TEST_F(ExpensesTest, TheResultExplainsTheNetProfitAndItsChange) {
    PeriodReport report;
    report.current = ReportTotals({ReportRow::fromJson(Json{{"period", "2026-12-01"},
                                                            {"sales_count", 12},
                                                            {"revenue_cup", 10000},
                                                            {"collected_cup", 10000},
                                                            {"cost_cup", 0},
                                                            {"gross_profit_cup", 10000},
                                                            {"expenses_cup", 10000},
                                                            {"net_profit_cup", 0}})});
    report.previous = ReportTotals(
        {ReportRow::fromJson(Json{{"period", "2026-11-01"}, {"sales_count", 1}, {"net_profit_cup", -2000}})});
    // Judged from 2 April, March is over, so it is compared with the whole month before. The rows
    // above are dated December, which shows that the wording follows the period passed in and not
    // the rows.
    const ProfitResult zero = profitResult(report, kMarch, businessWall(QDate(2026, 4, 2)));
    EXPECT_TRUE(zero.positive);
    EXPECT_EQ(zero.caption, "Lo que queda después de costos y gastos");
    QStringList labels, amounts;
    for (const ProfitRow& row : zero.rows) {
        labels << row.label;
        amounts << row.amount;
    }
    // No pending amount was given, so the "Pendiente de cobro" row is left out. Code that finds
    // rows by position has to allow for this.
    EXPECT_EQ(labels, (QStringList{"Ventas", "   Cobrado", "Costo de los productos", "Ganancia bruta",
                                   "Gastos", "Ganancia neta"}));
    // The minus before an expense is the sign U+2212, not a hyphen. A cost of zero carries no
    // sign.
    EXPECT_EQ(amounts, (QStringList{"10.000 CUP", "10.000 CUP", "0 CUP", "10.000 CUP",
                                    QStringLiteral("\u2212 ") + "10.000 CUP", "0 CUP"}));
    EXPECT_EQ(zero.rows[0].hint, "12 ventas");
    // From a loss of 2.000 to nothing is a rise.
    ASSERT_TRUE(zero.change.has_value());
    // The change is measured against the size of the earlier result: (0 - (-2000)) / 2000 = 1.0.
    // Dividing by -2000 itself would turn the rise into a fall of 1.0.
    EXPECT_DOUBLE_EQ(*zero.change, 1.0);
    EXPECT_EQ(zero.comparedWith, "el mes anterior");

    report.current = ReportTotals({ReportRow::fromJson(Json{{"period", "2026-12-01"},
                                                            {"sales_count", 1},
                                                            {"revenue_cup", 500},
                                                            {"pending_cup", 500},
                                                            {"cost_cup", 500},
                                                            {"net_profit_cup", -300}})});
    // On 2 March the month is still running, so the comparison covers only the same days of the
    // month before.
    const ProfitResult loss = profitResult(report, kMarch, businessWall(QDate(2026, 3, 2)));
    EXPECT_FALSE(loss.positive);
    EXPECT_EQ(loss.caption, "Este período se gastó más de lo que se ganó");
    // With 500 pending the extra row appears at index 2 and pushes the product cost to index 3.
    EXPECT_EQ(loss.rows[2].label, "   Pendiente de cobro");
    EXPECT_EQ(loss.rows[2].tone, ProfitRow::Tone::Pending);
    EXPECT_EQ(loss.rows[3].amount, QStringLiteral("\u2212 500 CUP"));
    EXPECT_EQ(loss.rows.last().tone, ProfitRow::Tone::Loss);
    EXPECT_EQ(loss.comparedWith, "los mismos días del mes anterior");
}

TEST_F(ExpensesTest, TheListSumsCupExpensesByCategoryAndNamesTheDollarsApart) {
    const auto make = [](const char* id, const char* category, const char* amount, const char* currency) {
        return Expense::fromJson(Json{{"id", id},
                                      {"category", category},
                                      {"description", id},
                                      {"amount", amount},
                                      {"currency", currency},
                                      {"expense_date", "2026-03-07"}});
    };
    // Transport adds up to 300 + 50.5 = 350.50. The 40 dollars stay out of "otros", which holds
    // only the 100 pesos of "luz".
    const ExpenseListModel list =
        expenseListModel({make("a", "transporte", "300", "CUP"), make("b", "luz", "100", "CUP"),
                          make("c", "transporte", "50.5", "CUP"), make("d", "alquiler", "8000", "CUP"),
                          make("e", "otros", "40", "USD")});
    // The unknown "luz" reads "Otros" in its row and is summed there too.
    ASSERT_EQ(list.byCategory.size(), 3);
    EXPECT_EQ(list.byCategory[0].category.id, "transporte");
    EXPECT_EQ(list.byCategory[0].amount, "350,50 CUP");
    // The order is neither by amount, since 8000 comes second, nor by first appearance, since
    // "luz" precedes the rent in the input.
    EXPECT_EQ(list.byCategory[1].category.id, "alquiler");
    EXPECT_EQ(list.byCategory[2].category.id, "otros");
    EXPECT_EQ(list.byCategory[2].amount, "100 CUP");
    EXPECT_EQ(list.lines[1].category.id, "otros");
    EXPECT_EQ(list.lines[1].caption, "7 de mar · Otros");
    // The dollar expense still has its own line in the list; only the sums by category leave it
    // out.
    EXPECT_EQ(list.lines[4].amount, "40 USD");
    // Any other currency names its own code, and is neither in the pesos by category nor the dollars.
    const ExpenseListModel euros =
        expenseListModel({make("f", "servicios", "25", "EUR"), make("g", "otros", "10", "CUP")});
    EXPECT_EQ(euros.lines[0].amount, "25 EUR");
    ASSERT_EQ(euros.byCategory.size(), 1);
    EXPECT_EQ(euros.byCategory[0].category.id, "otros");
    // The 25 euros get no mention in the footer, whose second line is for dollars only.
    EXPECT_EQ(euros.footer, "Toca un gasto para corregirlo.");
    EXPECT_EQ(list.footer,
              "Toca un gasto para corregirlo.\nGastos en USD: 40 USD (no se restan de la ganancia en CUP).");

    const ExpenseListModel dollarsOnly = expenseListModel({make("e", "otros", "40", "USD")});
    // With nothing in pesos there are no categories at all, not an "otros" with a sum of zero.
    EXPECT_TRUE(dollarsOnly.byCategory.isEmpty());
    EXPECT_EQ(expenseListModel({make("a", "transporte", "300", "CUP")}).footer,
              "Toca un gasto para corregirlo.");
}

} // namespace

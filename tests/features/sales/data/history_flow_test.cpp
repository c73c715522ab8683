/*
 * Checks the sales history against a test backend: which sales a range, a seller or a search
 * brings up, what they add up to and how a cancellation changes them. The flow turns its choices
 * into a filter, reads the sales for it and gives two sums, one for the range and one for what the
 * search leaves. The period reports are asked for the same days, so that the history and the
 * statistics cannot drift apart unnoticed. Changes to the tables reach the flow with the next
 * read, so tests call `readAgain` or wait with `runUntil` before looking at the rows.
 */
#include "../history_fixture.h"

#include "core/backend/backend_errors.h"
#include "core/money/money.h"
#include "core/time/business_time.h"
#include "core/time/server_time.h"
#include "features/sales/data/sale_texts.h"
#include "features/sales/data/sales_history_repository.h"
#include "features/team/data/member_names.h"
#include "support/backend/report_procedures.h"

#include <QUuid>

using namespace verallo;
using namespace verallo::test;
using namespace std::chrono_literals;

namespace {

// The fake clock starts on Tuesday 15 December 2026 at 12:00 UTC; the device's zone is UTC.
const QDate kToday(2026, 12, 15);

// Adds to the history fixture a re-read that is sure to be finished, the report's figures for
// comparison, and the sale numbers in the order shown.
class HistoryFlowTest : public HistoryTest {
protected:
    // The flow's rows once a read after `reads` reads of the sales table has come in.
    void readAgain(HistoryFlow& history) {
        // Taken before the refresh, so that the read it starts is told apart from earlier ones.
        const int reads = backend.count("GET", QStringLiteral("/rest/v1/sales"));
        history.refresh();
        // Both conditions are needed: the provider may not be loading yet right after the refresh,
        // which would let the old rows pass for the new ones.
        ASSERT_TRUE(runUntil([&] {
            container->flush();
            return backend.count("GET", QStringLiteral("/rest/v1/sales")) > reads &&
                   !container->read(salesHistoryProvider(history.filter())).isLoading();
        }));
        // Lets queued events run, so that the flow can take in the new rows before the caller
        // looks at them.
        QCoreApplication::processEvents();
    }

    // The server's own figures for the days from `first` up to `end` (exclusive), from the report the
    // dashboard and the statistics read, each day apart.
    std::map<QDate, HistoryFlow::Totals> reportedDays(const QDate& first, const QDate& end) {
        // The report takes moments in UTC, so the first and last day are turned from the
        // business's midnight into UTC. The end is the midnight at which `end` begins, which
        // leaves that day out.
        const Json rows =
            await(client->rpc(QStringLiteral("sales_report"),
                              Json{{"p_business", sstr(business())},
                                   {"p_from", sstr(utcIsoText(businessUtc(businessWall(first))))},
                                   {"p_to", sstr(utcIsoText(businessUtc(businessWall(end))))},
                                   {"p_granularity", "day"}}));
        std::map<QDate, HistoryFlow::Totals> days;
        for (const Json& row : rows) {
            // The first ten characters of the period are its date. The entry starts at zero and is
            // added to, so rows that share a day are summed and none replaces another.
            HistoryFlow::Totals& day =
                days[QDate::fromString(qstr(row["period"].get<std::string>()).left(10), Qt::ISODate)];
            day.total += Money::parse(row["revenue_cup"]);
            day.count += row["sales_count"].get<int>();
        }
        return days;
    }
    HistoryFlow::Totals reportedDay(const QDate& day) {
        const auto days = reportedDays(day, day.addDays(1));
        // A day without a row in the report counts as zero sales, not as an error.
        return days.empty() ? HistoryFlow::Totals{} : days.begin()->second;
    }

    QStringList numbersShown(const HistoryFlow& history) {
        QStringList numbers;
        for (int i = 0; i < history.shownCount(); ++i)
            numbers << history.shownSale(i).numberText();
        return numbers;
    }
};

// What came back is taken off a sale as the server's period reports take it: each line keeps the value of
// its units kept, rounded to cents, and the order discount stays with the sale.
TEST_F(HistoryFlowTest, ASaleCountsForWhatWasKeptAsTheServersReportsCountIt) {
    installReportProcedures(backend);
    using Line = RecordedSale::Line;
    // Quantity, price and returned units vary from case to case; the product is the same
    // throughout.
    const auto line = [this](const char* quantity, const char* price, const char* returned) {
        return Line{QStringLiteral("Arroz"), Decimal::parse(quantity), Decimal::parse(price),
                    Decimal::parse(returned), productId(0)};
    };
    struct Case {
        const char* what;
        QList<Line> lines;
        int discount;
        const char* kept;
    };
    const std::vector<Case> cases{
        {"nothing back", {line("2", "180", "0")}, 0, "360"},
        {"one of two back", {line("2", "180", "1")}, 0, "180"},
        {"a part of a weighed line, the kept value rounded", {line("1.5", "125.50", "0.333")}, 0, "146.46"},
        {"a whole line back, the discount kept", {line("1", "300", "0"), line("2", "50", "2")}, 20, "280"},
        {"everything back", {line("3", "40", "3")}, 0, "0"},
    };
    // One case a day, the last of them yesterday, so that each day of the report holds a single
    // case. The size is cast before the minus sign, since negating the unsigned value would wrap
    // round to a huge number.
    const QDate first = kToday.addDays(-int(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i) {
        RecordedSale sale;
        sale.businessId = business();
        sale.number = int(i) + 1;
        sale.soldAt = havana(first.addDays(qint64(i)), QTime(10, 0));
        sale.soldBy = shop.userId;
        sale.lines = cases[i].lines;
        sale.discount = cases[i].discount;
        addRecordedSale(backend, sale);
    }
    auto history = flow();
    history->selectRange(HistoryRange::All);
    settle(*history);
    const std::map<QDate, HistoryFlow::Totals> reported = reportedDays(first, kToday);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        // The sale numbers follow the cases from 1 on, so searching for one leaves just that case
        // in `shownTotals`.
        history->setSearch(QString::number(i + 1));
        ASSERT_EQ(history->shownCount(), 1);
        const SaleRow& sale = history->shownSale(0);
        EXPECT_EQ(sale.keptTotal(), Decimal::parse(cases[i].kept));
        const auto day = reported.find(first.addDays(qint64(i)));
        ASSERT_NE(day, reported.end());
        EXPECT_EQ(history->shownTotals(), day->second);
    }
    // With the search gone, the five days together must match the range: 360 + 180 + 146.46 + 280
    // + 0 = 966.46.
    history->setSearch(QString());
    HistoryFlow::Totals all;
    for (const auto& [day, totals] : reported) {
        all.total += totals.total;
        all.count += totals.count;
    }
    EXPECT_EQ(history->rangeTotals(), all);
}

TEST_F(HistoryFlowTest, EachRangeReadsFromItsFirstDay) {
    auto history = flow();
    EXPECT_EQ(history->range(), HistoryRange::Week);
    struct Case {
        HistoryRange range;
        std::optional<QDate> from;
    };
    // The 15th is a Tuesday, so the week begins the day before. None of these ranges has an end,
    // so sales made later on still fall inside.
    for (const Case& c :
         {Case{HistoryRange::Today, kToday}, Case{HistoryRange::Week, QDate(2026, 12, 14)},
          Case{HistoryRange::Month, QDate(2026, 12, 1)}, Case{HistoryRange::All, std::nullopt}}) {
        history->selectRange(c.range);
        EXPECT_EQ(history->filter(), (HistoryFilter{c.from, std::nullopt, std::nullopt})) << int(c.range);
    }
    // The dates are given the wrong way round and get swapped. The last day chosen, the 7th, is
    // included, so the filter ends at the 8th, while the chip shows the 7th.
    history->chooseDates(QDate(2026, 12, 7), QDate(2026, 12, 1));
    EXPECT_EQ(history->range(), HistoryRange::Custom);
    EXPECT_EQ(history->filter(), (HistoryFilter{QDate(2026, 12, 1), QDate(2026, 12, 8), std::nullopt}));
    EXPECT_EQ(history->chipLabel(HistoryRange::Custom), QStringLiteral("01/12–07/12"));
    EXPECT_EQ(history->activeLabels(), QStringList{QStringLiteral("Fechas")});
    // Going back to a fixed range takes the dates off the chip, so that it does not look as if
    // they still applied.
    history->selectRange(HistoryRange::Today);
    EXPECT_EQ(history->chipLabel(HistoryRange::Custom), QStringLiteral("Fechas…"));
    EXPECT_EQ(history->activeLabels(), QStringList{QStringLiteral("Hoy")});
}

// Opened from the sales by seller with a week (Monday to the next Monday).
TEST_F(HistoryFlowTest, OpenedWithAWeekAndASellerShowsThemAndClearingKeepsTheDates) {
    const QString seller = addSeller();
    // Sales at the edges of the week: half an hour into the first day and half an hour before the
    // end both belong to it, while midnight on the 14th is already the next week. The fourth sale
    // falls inside the dates but is not given this seller.
    record(1, havana(QDate(2026, 12, 7), QTime(0, 30)), "1", 180, seller);
    record(2, havana(QDate(2026, 12, 13), QTime(23, 30)), "1", 180, seller);
    record(3, havana(QDate(2026, 12, 14), QTime(0, 0)), "1", 180, seller);
    record(4, havana(QDate(2026, 12, 10), QTime(12, 0)));
    auto history = flow(seller, QDate(2026, 12, 7), QDate(2026, 12, 14));
    settle(*history);

    EXPECT_EQ(history->range(), HistoryRange::Custom);
    EXPECT_EQ(history->chipLabel(HistoryRange::Custom), QStringLiteral("07/12–13/12"));
    EXPECT_EQ(numbersShown(*history), (QStringList{"2", "1"}));
    // The name comes with a read of its own, later than the sales. This only waits for it; the
    // check that follows is what fails if it never comes.
    runUntil([&] { return history->sellerChipLabel() == QStringLiteral("Luis Martínez"); });
    EXPECT_EQ(history->activeLabels(), (QStringList{"Fechas", "Luis Martínez"}));

    history->clearFilters();
    EXPECT_EQ(history->range(), HistoryRange::Week);
    EXPECT_FALSE(history->seller());
    // The dates no longer filter but are remembered, with the last day included: opened up to the
    // 14th, they are kept as the 7th to the 13th.
    EXPECT_EQ(history->chosenDates(), std::make_pair(QDate(2026, 12, 7), QDate(2026, 12, 13)));
    EXPECT_EQ(history->sellerChipLabel(), QStringLiteral("Vendedor: todos"));
    EXPECT_TRUE(history->activeLabels().isEmpty());

    // With only one end given, neither counts.
    EXPECT_EQ(flow(std::nullopt, QDate(2026, 12, 7))->range(), HistoryRange::Week);
}

TEST_F(HistoryFlowTest, TheSearchMatchesTheWholeSaleNumber) {
    // Each number begins with the one before, so a search by part of the number would show too
    // many. Each sale is also later than the one before, which fixes the order shown.
    for (int number : {1, 12, 120})
        record(number, havana(QDate(2026, 12, 14), QTime(8, 0)).addSecs(60 * number));
    auto history = flow();
    settle(*history);
    struct Case {
        const char* search;
        QStringList shown;
    };
    // Spaces around the number are ignored, but otherwise the text must match: "012" does not find
    // sale 12.
    for (const Case& c : {Case{"12", {"12"}}, Case{" 12 ", {"12"}}, Case{"012", {}}, Case{"12a", {}},
                          Case{"", {"120", "12", "1"}}}) {
        history->setSearch(QLatin1String(c.search));
        EXPECT_EQ(numbersShown(*history), c.shown) << c.search;
    }
    history->setSearch(QStringLiteral("7"));
    EXPECT_EQ(history->content(), HistoryFlow::Content::Empty);
    EXPECT_EQ(history->emptyText(), QStringLiteral("No hay ninguna venta N.º 7 en este período"));
}

// A bad answer: the same sale twice, one without its total, one that cannot be read. The sum counts each sale
// once, leaves out what it cannot count and says it is incomplete rather than pass for the whole.
TEST_F(HistoryFlowTest, TotalsOnABadAnswerCountEachSaleOnceAndSayWhatIsMissing) {
    record(1, havana(QDate(2026, 12, 14), QTime(9, 0)), "2", 180);
    record(2, havana(QDate(2026, 12, 14), QTime(10, 0)), "1", 100);
    auto history = flow();
    settle(*history);
    // 2 × 180 + 100 = 460, the figure the bad answer must not change.
    ASSERT_EQ(history->rangeTotals(), (HistoryFlow::Totals{Decimal(460), 2}));
    EXPECT_EQ(HistoryFlow::totalsCaveat(history->rangeTotals()), QString());

    // What the server answered, once more, with each bad row.
    Json repeated = Json::array();
    for (const SaleRow& row : history->rows())
        repeated.push_back(row.json);
    // The rows come newest first, so the repeated one is sale 2; counted twice it would make 560.
    repeated.push_back(repeated[0]);
    // A copy of sale 1 with an id of its own, so that it counts as another sale and is not dropped
    // as a repeat.
    Json nullTotal = repeated[1];
    nullTotal["id"] = "no-total";
    nullTotal["sale_number"] = 3;
    nullTotal["total_cup"] = nullptr;
    repeated.push_back(nullTotal);
    // The id is a number where text is expected and the rest is missing, so no sale can be made
    // from it.
    repeated.push_back(Json{{"id", 42}});
    backend.addFault("GET", "/rest/v1/sales", Fault::answer(200, repeated, 1));
    readAgain(*history);
    const HistoryFlow::Totals totals = history->rangeTotals();
    EXPECT_EQ(totals.total, Decimal(460));
    // The sale without a total is counted as a sale but adds nothing to the sum. The unreadable
    // one is missing from both, and the incomplete flag makes up for that.
    EXPECT_EQ(totals.count, 3);
    EXPECT_TRUE(totals.incomplete);
    EXPECT_EQ(history->rows().size(), 3);
    EXPECT_EQ(HistoryFlow::totalsCaveat(totals),
              QStringLiteral(" · incompleto: faltan ventas que no se pudieron leer"));
}

// The read stops at its page cap: the range total says it covers only the newest sales.
TEST_F(HistoryFlowTest, ARangeTotalThatStopsAtThePageCapSaysSo) {
    record(1, havana(QDate(2026, 12, 14), QTime(9, 0)), "1", 10);
    auto history = flow();
    settle(*history);
    ASSERT_EQ(history->rows().size(), 1);
    EXPECT_FALSE(history->rangeTotals().capped);
    // Every page full: the server would have had more.
    const Json model = history->rows()[0].json;
    // Each sale in the page gets its own id, because repeated ids would be taken for one sale.
    Json page = Json::array();
    for (int i = 0; i < kSalesHistoryPageSize; ++i) {
        Json sale = model;
        sale["id"] = "s-" + std::to_string(i);
        sale["sale_number"] = i + 1;
        page.push_back(std::move(sale));
    }
    // The answer is not limited to one use, so each page asked for comes back full and the read
    // goes on until it reaches its cap.
    backend.addFault("GET", "/rest/v1/sales", Fault::answer(200, page));
    readAgain(*history);
    const HistoryFlow::Totals totals = history->rangeTotals();
    EXPECT_TRUE(totals.capped);
    EXPECT_EQ(HistoryFlow::totalsCaveat(totals), QStringLiteral(" · solo las 10.000 más recientes"));
}

TEST_F(HistoryFlowTest, TotalsLeaveCancelledSalesOutAndDaysGetHeaders) {
    record(1, havana(QDate(2026, 12, 14), QTime(9, 0)), "2", 180);
    const Json cancelled = record(2, havana(QDate(2026, 12, 14), QTime(10, 0)), "1", 990);
    // What `record` gave back is a copy, so the status has to be changed in the backend's table,
    // and before the flow reads it.
    for (Json& sale : backend.table(QStringLiteral("sales")))
        if (sale["id"] == cancelled["id"])
            sale["status"] = "cancelled";
    record(3, havana(QDate(2026, 12, 15), QTime(7, 0)), "1", 150);
    auto history = flow();
    settle(*history);

    // 2 × 180 + 150 = 510 from two sales. The cancelled one for 990 stays in the list, where it is
    // found below, but counts in neither figure.
    EXPECT_EQ(history->rangeTotals(), (HistoryFlow::Totals{Decimal(510), 2}));
    EXPECT_EQ(history->shownTotals(), history->rangeTotals());
    EXPECT_EQ(saleCountText(history->rangeTotals().count), QStringLiteral("2 ventas"));
    const QList<HistoryFlow::Entry> entries = history->entries();
    // Two day headings and three sales, newest first: heading, sale 3, heading, sale 2, sale 1. An
    // entry's `row` counts sales alone, so the fourth entry points to row 1.
    ASSERT_EQ(entries.size(), 5);
    EXPECT_EQ(entries[0].day, QStringLiteral("Martes 15 de diciembre"));
    EXPECT_EQ(entries[2].day, QStringLiteral("Lunes 14 de diciembre"));
    EXPECT_EQ(entries[3].row, 1);
    // The search narrows the narrow layout's totals, not the wide header's.
    history->setSearch(QStringLiteral("3"));
    EXPECT_EQ(history->shownTotals(), (HistoryFlow::Totals{Decimal(150), 1}));
    EXPECT_EQ(history->rangeTotals().count, 2);
}

TEST_F(HistoryFlowTest, TheNarrowListGrowsAPageAtATime) {
    for (int i = 1; i <= HistoryFlow::kPageSize + 5; ++i)
        record(i, havana(QDate(2026, 12, 14), QTime(8, 0)).addSecs(60 * i));
    auto history = flow();
    settle(*history);
    // Headings are among the entries but use up no place on the page, so they are left out of the
    // count.
    const auto sales = [&] {
        int count = 0;
        for (const HistoryFlow::Entry& entry : history->entries())
            count += entry.isDay() ? 0 : 1;
        return count;
    };
    EXPECT_EQ(sales(), HistoryFlow::kPageSize);
    EXPECT_TRUE(history->hasMore());
    history->showMore();
    EXPECT_EQ(sales(), HistoryFlow::kPageSize + 5);
    EXPECT_FALSE(history->hasMore());
}

TEST_F(HistoryFlowTest, OnlyUnsentSalesAreCountedAndLeadToTheSyncScreen) {
    auto history = flow();
    settle(*history);
    EXPECT_EQ(history->unsentCount(), 0);
    goOfflineForSales();
    for (int i = 0; i < 5; ++i)
        sell(Cart().add(lineOf(0, "1")));
    // A change of stock waits to be sent just like the five sales. It must not be counted, or the
    // notice would speak of six sales.
    await(repository->adjust(business(), productId(1), Decimal(1), QStringLiteral("adjustment"), QString()));
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        return history->unsentCount() == 5;
    }));
    EXPECT_EQ(unsentSalesText(history->unsentCount()), QStringLiteral("5 ventas sin enviar"));
    EXPECT_EQ(unsentSalesText(1), QStringLiteral("1 venta sin enviar"));
    history->openUnsent();
    EXPECT_EQ(opened, QStringList{QStringLiteral("/mas/sincronizacion")});
}

// The notice says they will show once on the server: a sale taken back before it was sent, or discarded,
// never will, and counting it kept the notice up for ever.
TEST_F(HistoryFlowTest, SalesThatWillNeverBeSentAreNotCountedAsUnsent) {
    auto history = flow();
    settle(*history);
    goOfflineForSales();
    // Three sales made offline and one put straight into the queue make the four that are waited
    // for below.
    const SaleResult discarded = sell(Cart().add(lineOf(0, "1")));
    const SaleResult inConflict = sell(Cart().add(lineOf(0, "1")));
    sell(Cart().add(lineOf(0, "1")));
    // Queued and never tried: its undo withdraws it (one that was tried may be on the server).
    SaleResult undone;
    undone.op = *await(db->findOp(enqueueSale(0, 1)));
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        return history->unsentCount() == 4;
    }));
    // `local` says that the sale was withdrawn on the device, which works for one that was never
    // sent.
    EXPECT_EQ(await(sales->undo(business(), undone.op.id, shop.userId)), UndoState::local);
    // The conflict is written to the database by hand, because offline no server can answer with
    // one. One of the two is then discarded; the other stays for the user to decide.
    OutboxOpChanges conflict;
    conflict.status = OutboxStatus::Conflict;
    await(db->updateOp(discarded.op.id, conflict));
    await(db->updateOp(inConflict.op.id, conflict));
    EXPECT_EQ(await(sync->discard(discarded.op.id)), 1);
    // Pending, or waiting for the user to review it: both may still reach the server.
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        return history->unsentCount() == 2;
    }));
}

// The mended fault: the reason the dialog asks for as required is required.
TEST_F(HistoryFlowTest, CancellingNeedsAReasonAndTakesTheSaleOutOfTheTotals) {
    record(1, havana(QDate(2026, 12, 14), QTime(9, 0)), "2", 180);
    const Json sale = record(2, havana(QDate(2026, 12, 14), QTime(10, 0)), "3", 180);
    // Copied before the cancellation, which changes the value in the table.
    const Json stock = serverProduct(0)["stock_quantity"];
    auto history = flow();
    settle(*history);
    ASSERT_EQ(history->rangeTotals(), (HistoryFlow::Totals{Decimal(900), 2}));
    // A copy of the newest sale, number 2. The list is read again after the cancellation, and the
    // test goes on using this row.
    const SaleRow row = history->shownSale(0);

    // Spaces alone are no reason, and this is settled before anything is sent.
    const SaleActionOutcome blank = await(history->cancel(row, QStringLiteral("   ")));
    EXPECT_FALSE(blank.ok);
    EXPECT_EQ(calls("cancel_sale"), 0);

    const SaleActionOutcome done = await(history->cancel(row, QStringLiteral("  Se equivocó de producto ")));
    EXPECT_TRUE(done.ok);
    EXPECT_EQ(done.message, QStringLiteral("Venta N.º 2 anulada"));
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        return history->rangeTotals() == HistoryFlow::Totals{Decimal(360), 1};
    }));
    EXPECT_TRUE(history->shownSale(0).cancelled);
    EXPECT_EQ(saleStatusLabel(saleStatusOf(history->shownSale(0))), QStringLiteral("Anulada"));
    EXPECT_EQ(backend.table(QStringLiteral("sales"))[1]["cancel_reason"], "Se equivocó de producto");
    // The three units of the cancelled sale go back into stock, 3 × 180 = 540 of the former 900.
    EXPECT_EQ(Money::parse(serverProduct(0)["stock_quantity"]), Money::parse(stock) + Decimal(3));

    // A second cancellation is refused with the friendly text of the server's code.
    const SaleActionOutcome again = await(history->cancel(row, QStringLiteral("otra vez")));
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(again.message, QStringLiteral("Esa venta ya estaba anulada."));
    // Offline, the sale stays as it was.
    backend.addFault("POST", rpcPath(QStringLiteral("cancel_sale")), Fault::dropped());
    // Sale 3 is the newest, so it is first in the list and last in the backend's table.
    const Json other = record(3, havana(QDate(2026, 12, 14), QTime(11, 0)));
    readAgain(*history);
    EXPECT_FALSE(await(history->cancel(history->shownSale(0), QStringLiteral("x"))).ok);
    EXPECT_EQ(backend.table(QStringLiteral("sales")).back()["status"], "completed");
}

// The server cancelled the sale but the answer was lost: the sale is read back and the cancellation told as
// done, not as failed.
TEST_F(HistoryFlowTest, ACancellationWhoseAnswerIsLostIsToldAsDone) {
    const Json sale = record(1, havana(QDate(2026, 12, 14), QTime(10, 0)), "3", 180);
    auto history = flow();
    settle(*history);
    // The backend carries out the cancellation and then loses the answer, unlike a request dropped
    // before it had any effect.
    backend.addFault("POST", rpcPath(QStringLiteral("cancel_sale")), Fault::committedThenDropped(1));
    const SaleActionOutcome done = await(history->cancel(history->shownSale(0), QStringLiteral("Error")));
    EXPECT_TRUE(done.ok) << done.message.toStdString();
    EXPECT_EQ(done.message, QStringLiteral("Venta N.º 1 anulada"));
    // One call is enough: the result comes from reading the sale back, not from cancelling it a
    // second time, which would be refused as already cancelled.
    EXPECT_EQ(calls("cancel_sale"), 1);
    EXPECT_EQ(backend.table(QStringLiteral("sales"))[0]["status"], "cancelled");
}

TEST_F(HistoryFlowTest, AReasonThatShowsNothingCancelsNothing) {
    record(1, havana(QDate(2026, 12, 14), QTime(10, 0)));
    auto history = flow();
    settle(*history);
    // A zero-width space, a direction mark, a space and an accent with no letter under it.
    // Trimming alone would leave some of these, so the check has to go by what can be seen.
    const SaleActionOutcome refused =
        await(history->cancel(history->shownSale(0), QString::fromUtf8("\u200B\u200E \u0301")));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(calls("cancel_sale"), 0);
}

TEST_F(HistoryFlowTest, SellersAreNoAdministratorsAndTheServerRefusesThemBoth) {
    const Json sale = record(1, havana(QDate(2026, 12, 14), QTime(9, 0)));
    const QString line = qstr(serverLine(idOf(sale))["id"].get<std::string>());
    addSeller();
    await(client->auth().signInWithPassword(kSellerEmail, kPassword));
    // The container may still hold the owner as the current user; without this the flow would not
    // notice that a seller has signed in.
    container->invalidate(currentUserIdProvider);
    auto history = flow();
    settle(*history, false);
    EXPECT_FALSE(history->isAdmin());

    // Goes past the flow and straight to the repository, so that the refusal is the server's own
    // and not a button hidden on the screen.
    SalesHistoryRepository repository(*client);
    // The calls are held as functions, so that each request starts inside the `try` below and its
    // refusal is caught there.
    for (const auto& call : std::vector<std::function<QCoro::Task<>()>>{
             [&] { return repository.cancelSale(business(), idOf(sale), QStringLiteral("error")); },
             [&] {
                 return repository.registerReturn(business(), idOf(sale), {{line, Decimal(1)}}, {}, "k-1");
             }}) {
        try {
            await(call());
            ADD_FAILURE() << "accepted";
        } catch (const PostgrestException& error) {
            EXPECT_EQ(error.message(), QStringLiteral("ADMIN_REQUIRED"));
        }
    }
    EXPECT_EQ(backend.table(QStringLiteral("sales"))[0]["status"], "completed");
    EXPECT_EQ(serverLine(idOf(sale))["returned_quantity"], 0);
}

TEST_F(HistoryFlowTest, AfterMidnightTheSameScreenReadsTheNewDay) {
    auto history = flow();
    history->selectRange(HistoryRange::Today);
    settle(*history);
    EXPECT_EQ(history->filter().from, kToday);
    // From noon to two seconds past midnight on the device's clock. The range is not chosen again:
    // the flow has to move to the new day by itself.
    clock.advance(12h + 2s);
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        return history->filter().from == kToday.addDays(1) &&
               history->content() != HistoryFlow::Content::Loading;
    }));
    EXPECT_EQ(valuesOf(salesReads().back(), QStringLiteral("sold_at")),
              QStringList{QStringLiteral("gte.2026-12-16T04:00:00.000Z")});
}

} // namespace

// A day at the counter, read back in "Mis ventas" after every step: the list holds every sale the server
// has, each reads as the server keeps it, and the totals are the server's own figures for the day, the ones
// the dashboard and the statistics show.
TEST_F(HistoryFlowTest, ADayOfSalesReadsInTheHistoryAsTheServerHoldsIt) {
    installReportProcedures(backend);
    auto history = flow();
    settle(*history);
    // Run after each step: the sum must match the report for today, and the list must hold as many
    // sales as the table, cancelled and undone ones included.
    const auto expectAgreement = [&](const char* step) {
        SCOPED_TRACE(step);
        readAgain(*history);
        EXPECT_EQ(history->rangeTotals(), reportedDay(kToday));
        EXPECT_EQ(size_t(history->shownCount()), backend.table(QStringLiteral("sales")).size());
    };
    // Goes from the queued operation to the server's row and its id, then looks for that id in the
    // list. It gives back a copy, since the next step reads the list again; a missing sale is
    // reported and an empty row returned, so the test goes on.
    const auto shown = [&](const SaleResult& sold) -> SaleRow {
        const QString id = qstr(serverSale(sold.op.id)["id"].get<std::string>());
        for (int i = 0; i < history->shownCount(); ++i)
            if (history->shownSale(i).id == id)
                return history->shownSale(i);
        ADD_FAILURE() << "sale not listed";
        return SaleRow();
    };
    const auto label = [](const SaleRow& sale) { return saleStatusLabel(saleStatusOf(sale)); };

    const SaleResult colas = sell(Cart().add(lineOf(kCola, "2")));
    ASSERT_EQ(colas.op.status, OutboxStatus::Synced);
    expectAgreement("a paid sale");
    EXPECT_EQ(label(shown(colas)), QStringLiteral("Cobrada"));

    // Undone at once by its seller: listed, struck out of the totals, and nothing more can be done to it.
    const Json waterStock = serverProduct(kWater)["stock_quantity"];
    const SaleResult water = sell(Cart().add(lineOf(kWater, "1")));
    ASSERT_EQ(water.op.status, OutboxStatus::Synced);
    EXPECT_EQ(await(sales->undo(business(), water.op.id, shop.userId)), UndoState::done);
    expectAgreement("an undone sale");
    const SaleRow undone = shown(water);
    EXPECT_EQ(label(undone), QStringLiteral("Deshecha"));
    EXPECT_FALSE(undone.isReturnable());
    // To the server an undone sale is a cancelled one, so it gives the same refusal and the same
    // text.
    const SaleActionOutcome cancelled = await(history->cancel(undone, QStringLiteral("no la quiso")));
    EXPECT_FALSE(cancelled.ok);
    EXPECT_EQ(cancelled.message, QStringLiteral("Esa venta ya estaba anulada."));
    std::shared_ptr<SalesHistoryRepository> changes = container->read(salesHistoryRepositoryProvider);
    EXPECT_ANY_THROW(
        await(changes->registerReturn(business(), undone.id, {ReturnItem{undone.items.at(0).id, Decimal(1)}},
                                      QString(), QUuid::createUuid().toString(QUuid::WithoutBraces))));
    // One unit went out with the sale and came back with the undo. The refused cancellation and
    // return must not add it a second time.
    EXPECT_EQ(serverProduct(kWater)["stock_quantity"], waterStock);

    // One cola comes back: the sale stays, with its line's returned quantity.
    const SaleRow colaSale = shown(colas);
    await(changes->registerReturn(business(), colaSale.id, {ReturnItem{colaSale.items.at(0).id, Decimal(1)}},
                                  QString(), QUuid::createUuid().toString(QUuid::WithoutBraces)));
    expectAgreement("a return");
    EXPECT_EQ(shown(colas).items.at(0).returned, Decimal(1));
    // The sale keeps its total of 360 for two colas; the text shows the half that was kept.
    EXPECT_EQ(saleTotalText(shown(colas)), Money::cup(shown(colas).total / 2));
    EXPECT_EQ(label(shown(colas)), QStringLiteral("Cobrada"));

    // On credit, then collected.
    const SaleResult credit =
        await(sales->confirm(business(), Cart().add(lineOf(kSoap, "1")), std::nullopt, false,
                             QStringLiteral("cup_cash"), std::nullopt, {}, shop.userId));
    ASSERT_EQ(credit.op.status, OutboxStatus::Synced);
    expectAgreement("a sale on credit");
    EXPECT_EQ(label(shown(credit)), QStringLiteral("Por cobrar"));
    // Collecting changes how the sale is labelled, not what it is worth, so the agreement with the
    // report must hold before and after.
    EXPECT_TRUE(await(sales->collect(business(), shown(credit).id, shop.userId)).sent);
    expectAgreement("its collection");
    EXPECT_EQ(label(shown(credit)), QStringLiteral("Cobrada"));

    // The owner cancels the first sale.
    EXPECT_TRUE(await(history->cancel(shown(colas), QStringLiteral("error de caja"))).ok);
    expectAgreement("a cancellation");
    EXPECT_EQ(label(shown(colas)), QStringLiteral("Anulada"));
    // The cola sale is cancelled and the water undone, so what remains of the day is the soap, 560
    // in a single sale.
    EXPECT_EQ(history->rangeTotals(), (HistoryFlow::Totals{Decimal(560), 1}));
}

// "Mis ventas" first opened without connection: "Actualizar" once it is back brings the sellers' names.
TEST_F(HistoryFlowTest, TheSellersNamesComeBackWithTheFirstRefreshAfterAFailedRead) {
    const QString seller = addSeller();
    record(1, havana(QDate(2026, 12, 14), QTime(9, 0)), "2", 180, seller);
    backend.addFault(QStringLiteral("GET"), QStringLiteral("/rest/v1/profiles"),
                     Fault::answer(503, Json{{"message", "down"}}));
    auto history = flow();
    settle(*history);
    // The failed read has to be over before the connection comes back. Otherwise the name could
    // come from the first read, and the refresh would have proved nothing.
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        return container->read(memberNamesProvider).hasError();
    }));
    EXPECT_FALSE(history->memberName(seller).has_value());

    backend.clearFaults();
    readAgain(*history);
    EXPECT_TRUE(runUntil([&] {
        container->flush();
        return history->memberName(seller) == QStringLiteral("Luis Martínez");
    }));
}

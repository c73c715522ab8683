/*
 * Checks how the sales history is read: the pages and filters sent to the server, the parsing of a
 * sale, the saved copy used when the server is down, and the new reads after a sale arrives or the
 * history is invalidated. Sales are written straight into the test backend or sold offline and
 * synced, then read raw with fetchSales() or as parsed rows with historyOf(). The backend's
 * request log shows what was asked, and the tests move the clock by hand to release a delayed
 * answer or age a copy. The last two tests check the seeded demo history.
 */
#include "../history_fixture.h"

#include "core/backend/backend_errors.h"
#include "core/database/app_database.h"
#include "features/team/data/member_names.h"
#include "support/backend/customer_procedures.h"

#include <set>

using namespace verallo;
using namespace verallo::test;
using namespace std::chrono_literals;

namespace {

const QString kSalesPath = QStringLiteral("/rest/v1/sales");

class SalesHistoryTest : public HistoryTest {
protected:
    // `count` sales without lines, one minute apart going back from `newest`, `paired` two by two at the same
    // time (so that pages end between two sales of one instant); numbered from 1, oldest first.
    QStringList recordMany(int count, const QDateTime& newest, bool paired = true) {
        // Filled from the newest sale to the oldest, the reverse of the sale numbers, so the first
        // id belongs to the highest number.
        QStringList ids;
        for (int i = 0; i < count; ++i) {
            RecordedSale sale;
            sale.businessId = business();
            sale.number = count - i;
            // Paired, the sales lie 0, 1, 1, 2, 2... minutes back. Indexes 999 and 1000 both fall
            // 500 minutes back, so a page of 1000 ends between two sales of one instant, where
            // reading on by time alone would lose the second.
            sale.soldAt = newest.addSecs(-60 * (paired ? (i + 1) / 2 : i));
            sale.soldBy = shop.userId;
            ids << idOf(addRecordedSale(backend, sale));
        }
        return ids;
    }

    // Calls fetchSales() directly, so each call makes its own requests and hands back the server's
    // JSON unparsed.
    std::vector<Json> fetch(const HistoryFilter& filter = {}) {
        return await(fetchSales(*client, business(), filter), 60s);
    }
};

// The mended fault: an offset read of a newest-first list repeats rows when sales arrive during the read.
// Reading on from the last row read keeps every sale exactly once.
TEST_F(SalesHistoryTest, SalesArrivingDuringTheReadAreNeitherRepeatedNorSkipped) {
    const QDateTime newest = havana(QDate(2026, 12, 14), QTime(18, 0));
    const QStringList before = recordMany(2500, newest);
    // Only the first read is held back, until the clock is moved five seconds below; the pages
    // after it are answered without delay.
    backend.addFault("GET", kSalesPath, Fault::delayed(5000, 1));

    // Starts the read without waiting for its result, which leaves the test free to add sales
    // while it runs.
    auto read = SharedFuture<std::vector<Json>>::start(fetchSales(*client, business(), {}));
    // The request must have reached the backend before any sale is added; otherwise the first page
    // could already hold the new ones and the test would prove nothing.
    ASSERT_TRUE(runUntil([&] { return backend.count("GET", kSalesPath) == 1; }));
    // While the first page is on its way: 30 new sales at the top, and 20 that synced late, older than
    // anything read so far.
    QStringList late;
    for (int i = 0; i < 30; ++i) {
        RecordedSale sale{.businessId = business(), .number = 3000 + i, .soldAt = newest.addSecs(60 + i)};
        addRecordedSale(backend, sale);
    }
    // These land 900 minutes and 10 to 29 seconds back. The first page ends 500 minutes back and
    // the oldest sale is 1250 back, so they fall in a part of the list still to be read.
    for (int i = 0; i < 20; ++i) {
        RecordedSale sale{
            .businessId = business(), .number = 4000 + i, .soldAt = newest.addSecs(-60 * 900 - 10 - i)};
        late << idOf(addRecordedSale(backend, sale));
    }
    // Releases the delayed first page; the following pages then see the added sales.
    clock.advance(5s);
    ASSERT_TRUE(runUntil([&] { return read.isReady(); }, 60s));
    const std::vector<Json> rows = read.result();

    // Counts how often each id came back. The two loops below use it in turn: no id may appear
    // twice, and none of the expected ones may be absent.
    std::map<QString, int> seen;
    for (const Json& row : rows)
        ++seen[idOf(row)];
    for (const auto& [id, times] : seen)
        EXPECT_EQ(times, 1) << id.toStdString();
    for (const QString& id : before + late)
        EXPECT_EQ(seen.count(id), 1u) << id.toStdString();
    // The 2500 earlier sales and the 20 late ones. The 30 newest lie above the point from which
    // the read goes on, so they are left for the next read.
    EXPECT_EQ(rows.size(), size_t(2520));
    // Newest first, and one instant's sales by id.
    for (size_t i = 1; i < rows.size(); ++i) {
        // Times are compared as text, which agrees with their order in time only while sold_at
        // keeps one fixed-width UTC form.
        const std::string a = rows[i - 1]["sold_at"], b = rows[i]["sold_at"];
        EXPECT_TRUE(a > b || (a == b && rows[i - 1]["id"] < rows[i]["id"])) << i;
    }
    const std::vector<LoggedRequest> reads = salesReads();
    // Pages of 1000, 1000 and 520 rows; the short third page ends the read.
    ASSERT_EQ(reads.size(), 3u);
    EXPECT_TRUE(valuesOf(reads[0], QStringLiteral("or")).isEmpty());
    EXPECT_TRUE(valuesOf(reads[0], QStringLiteral("offset")).isEmpty());
    const std::string lastOfFirst = rows[999]["sold_at"];
    // The second page asks for what is strictly older than the last row, or of the same instant
    // with a greater id. This matches the order sold_at descending, id ascending: the id part
    // brings in the twin of row 999, and a filter on time alone would skip it.
    EXPECT_EQ(valuesOf(reads[1], QStringLiteral("or")),
              QStringList{QStringLiteral("(sold_at.lt.\"%1\",and(sold_at.eq.\"%1\",id.gt.\"%2\"))")
                              .arg(qstr(lastOfFirst), idOf(rows[999]))});
}

TEST_F(SalesHistoryTest, PagesStopAtAShortPageAndAfterTenThousandSales) {
    struct Case {
        int sales;
        size_t reads;
        size_t rows;
    };
    // 999 sales make one short page. Exactly 1000 fill a page, so a second read is needed to learn
    // that nothing follows. With 10005 the read stops after ten full pages and leaves out the five
    // oldest.
    for (const Case& c : {Case{999, 1, 999}, Case{1000, 2, 1000}, Case{10005, 10, 10000}}) {
        // Sales and logged requests would otherwise add up from one case to the next and spoil
        // both counts.
        backend.setTable(QStringLiteral("sales"), Json::array());
        backend.clearLog();
        // Unpaired, so that no two sales share an instant and the last row kept does not depend on
        // the ids.
        const QStringList ids = recordMany(c.sales, havana(QDate(2026, 12, 14), QTime(18, 0)), false);
        const std::vector<Json> rows = fetch();
        EXPECT_EQ(salesReads().size(), c.reads) << c.sales;
        ASSERT_EQ(rows.size(), c.rows) << c.sales;
        // The newest are kept: the sales recorded first.
        EXPECT_EQ(idOf(rows.front()), ids.first());
        // The oldest sale kept: 10005 - 10000 + 1 = 6 in the capped case, and number 1 in the
        // other two.
        EXPECT_EQ(rows.back()["sale_number"], c.sales - int(c.rows) + 1);
    }
}

TEST_F(SalesHistoryTest, TheFilterIsSentOnTheBusinessClock) {
    fetch(HistoryFilter{QDate(2026, 12, 14), QDate(2026, 12, 16), QStringLiteral("seller-1")});
    fetch();
    const std::vector<LoggedRequest> reads = salesReads();
    ASSERT_EQ(reads.size(), 2u);
    // The local variable hides the fixture's method of the same name, hence this->.
    const QString business = QStringLiteral("eq.") + this->business();
    EXPECT_EQ(valuesOf(reads[0], QStringLiteral("select")),
              QStringList{QString(kSalesHistorySelect).remove(QLatin1Char(' '))});
    EXPECT_EQ(valuesOf(reads[0], QStringLiteral("business_id")), QStringList{business});
    // Havana's midnights, four hours behind UTC in December 2026.
    EXPECT_EQ(valuesOf(reads[0], QStringLiteral("sold_at")),
              (QStringList{QStringLiteral("gte.2026-12-14T04:00:00.000Z"),
                           QStringLiteral("lt.2026-12-16T04:00:00.000Z")}));
    EXPECT_EQ(valuesOf(reads[0], QStringLiteral("sold_by")), QStringList{QStringLiteral("eq.seller-1")});
    // The id settles the order within one instant. Reading on from the last row depends on it, so
    // this order and the condition for the next page must change together.
    EXPECT_EQ(valuesOf(reads[0], QStringLiteral("order")),
              QStringList{QStringLiteral("sold_at.desc,id.asc")});
    EXPECT_EQ(valuesOf(reads[0], QStringLiteral("limit")), QStringList{QStringLiteral("1000")});
    // No range and no seller: the business alone.
    QStringList keys;
    for (const auto& [key, value] : paramsOf(reads[1]))
        keys << key;
    // Comparing the whole list of keys also catches a parameter too many, such as an empty seller
    // or date filter.
    EXPECT_EQ(keys, (QStringList{QStringLiteral("select"), QStringLiteral("business_id"),
                                 QStringLiteral("order"), QStringLiteral("limit")}));
}

TEST_F(SalesHistoryTest, ARowReadsExactlyAndSaysWhetherItCanStillBeReturned) {
    const Json line = Json{{"id", "l1"},
                           {"product_name_snapshot", "Arroz"},
                           {"quantity", 2.5},
                           {"returned_quantity", nullptr},
                           {"unit_price_cup_snapshot", 320},
                           {"line_total_cup", 800}};
    Json row{{"id", "s1"},
             {"sale_number", 12},
             {"sold_at", "2026-12-14T15:30:00.000Z"},
             {"sold_by", "u1"},
             {"total_cup", 800.1},
             {"discount_cup", nullptr},
             {"delivery_fee_cup", nullptr},
             {"total_usd", nullptr},
             {"exchange_rate_value", nullptr},
             {"exchange_rate_source", nullptr},
             {"status", "completed"},
             {"payment_method", "cup_cash"},
             {"payment_status", "pending"},
             {"origin", "offline"},
             {"notes", nullptr},
             {"sale_items", Json::array({line})}};
    const SaleRow sale = SaleRow::fromJson(row);
    EXPECT_EQ(sale.numberText(), QStringLiteral("12"));
    // The amount arrives as a JSON number and must become exactly 800.1, not its nearest binary
    // fraction.
    EXPECT_EQ(sale.total, Decimal::parse("800.1"));
    // Missing amounts are read in two ways: a null delivery fee or returned quantity counts as
    // zero, while a null dollar total stays absent.
    EXPECT_EQ(sale.deliveryFee, Decimal(0));
    EXPECT_EQ(sale.items[0].returned, Decimal(0));
    EXPECT_FALSE(sale.totalUsd);
    EXPECT_TRUE(sale.paymentPending);
    EXPECT_TRUE(sale.offline);
    // The server's UTC time is turned into local time while the row is parsed.
    EXPECT_EQ(sale.soldAt, QDateTime(QDate(2026, 12, 14), QTime(15, 30), Qt::UTC).toLocalTime());
    EXPECT_TRUE(sale.isReturnable());

    struct Case {
        Json returned;
        const char* status;
        bool returnable;
    };
    // With 2 of 2.5 returned, 0.5 is left and the sale can still be returned; with 2.5 nothing is
    // left. A cancelled sale is refused even though none of it came back.
    for (const Case& c :
         {Case{2, "completed", true}, Case{2.5, "completed", false}, Case{0, "cancelled", false}}) {
        Json changed = row;
        changed["status"] = c.status;
        changed["sale_items"][0]["returned_quantity"] = c.returned;
        EXPECT_EQ(SaleRow::fromJson(changed).isReturnable(), c.returnable) << c.returned.dump() << c.status;
    }
    // The number 5 is the wrong type for each of these fields. The whole row must be rejected, not
    // read with a gap in it.
    for (const char* broken : {"id", "sold_at", "sale_items"}) {
        Json changed = row;
        changed[broken] = 5;
        EXPECT_THROW(SaleRow::fromJson(changed), FormatException) << broken;
    }
}

TEST_F(SalesHistoryTest, OfflineTheSameFilterComesFromItsCopyAndAnotherFails) {
    record(1, havana(QDate(2026, 12, 14), QTime(10, 0)));
    const HistoryFilter week{QDate(2026, 12, 14), std::nullopt, std::nullopt};
    const SalesHistory fresh = historyOf(week);
    ASSERT_EQ(fresh.rows.size(), 1);
    // An empty savedAt marks rows that came from the server; a saved copy carries the time it was
    // made.
    EXPECT_FALSE(fresh.savedAt);
    EXPECT_EQ(fresh.rows[0].items[0].name, QStringLiteral("Refresco de cola 355 ml"));

    backend.addFault("GET", kSalesPath, Fault::answer(503, Json{{"message", "down"}}));
    // Sets the time of the copy apart from the present, so that savedAt below can be seen to be 60
    // seconds old.
    clock.advance(60s);
    // Asks for a new read, which now meets the 503 and has to fall back on the copy.
    invalidateSalesHistory(*container);
    const SalesHistory copy = historyOf(week);
    EXPECT_EQ(copy.rows, fresh.rows);
    EXPECT_EQ(copy.savedAt, clock.now().addSecs(-60).toLocalTime());
    // This range was never read, so it has no copy and the server's error reaches the caller; the
    // copy of another filter is not offered in its place.
    EXPECT_THROW(historyOf(HistoryFilter{QDate(2026, 12, 1), std::nullopt, std::nullopt}),
                 PostgrestException);

    // A refusal is not covered up by the copy.
    backend.clearFaults();
    backend.addFault("GET", kSalesPath, Fault::answer(403, Json{{"message", "NOT_A_MEMBER"}}));
    invalidateSalesHistory(*container);
    // The copy of this very filter, served a moment ago, does not help here: a 403 is thrown where
    // a 503 was covered.
    EXPECT_THROW(historyOf(week), PostgrestException);
}

TEST_F(SalesHistoryTest, OnlyTheLatestCopiesOfTheHistoryAreKept) {
    // The only sale is on the 1st, so the other ranges are read as empty histories, and those are
    // saved and counted as copies too.
    record(1, havana(QDate(2026, 12, 1), QTime(10, 0)));
    for (int day = 1; day <= 9; ++day) {
        // Gives each copy a time of its own, so that it is clear which ones are the latest.
        clock.advance(60s);
        historyOf(HistoryFilter{QDate(2026, 12, day), QDate(2026, 12, day + 1), std::nullopt});
    }
    const QList<SqlRow> kept = await(db->customSelect(
        QStringLiteral("SELECT key FROM key_values WHERE key LIKE 'cache:sales:%' ORDER BY key")));
    ASSERT_EQ(kept.size(), kKeptSalesHistoryCopies);
    // Nine ranges were read and the first one left is that of the 4th, so the copies of the 4th to
    // the 9th remain. Sorting by key follows the dates because they are written with padded
    // digits.
    EXPECT_EQ(sqlValueText(kept.first().value(QStringLiteral("key"))),
              QStringLiteral("cache:") +
                  salesHistoryKey(business(), {QDate(2026, 12, 4), QDate(2026, 12, 5), {}}));
    // An open end is written as null, which keeps the key of this filter apart from that of a
    // closed range.
    EXPECT_EQ(salesHistoryKey(business(), {QDate(2026, 12, 4), std::nullopt, QStringLiteral("u-1")}),
              QStringLiteral("sales:") + business() + QStringLiteral(":2026-12-04T00:00:00.000:null:u-1"));
}

TEST_F(SalesHistoryTest, ASaleShowsUpByItselfWhenItReachesTheServer) {
    const HistoryFilter all;
    // Held until the test ends so that the provider stays listened to. The callback is empty
    // because the test reads the value itself.
    ProviderSubscription keep = container->listen(salesHistoryProvider(all), [](const auto&) {});
    EXPECT_TRUE(historyOf(all).rows.isEmpty());
    goOfflineForSales();
    const SaleResult queued = sell(Cart().add(lineOf(0, "1")));
    ASSERT_EQ(queued.op.status, OutboxStatus::Pending);
    // A queued sale is not part of the history yet: these rows come from the server alone.
    EXPECT_TRUE(historyOf(all).rows.isEmpty());

    backend.clearFaults();
    await(sync->run(business(), true).task());
    // Nothing here invalidates the history, so the sync itself must bring about the new read. The
    // flush lets pending provider updates run, and the value is looked at only once loading is
    // over, as a reloading provider may still hold the old rows.
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        const auto value = container->read(salesHistoryProvider(all));
        return !value.isLoading() && value.hasValue() && value.valueOrNull()->rows.size() == 1;
    }));
}

TEST_F(SalesHistoryTest, InvalidatingReadsEveryLiveFilterAgainAndNamesComeFromProfiles) {
    const HistoryFilter a, b{QDate(2026, 12, 14), std::nullopt, std::nullopt};
    // Both subscriptions keep their filters live, which is what makes the invalidation below read
    // them again.
    ProviderSubscription keepA = container->listen(salesHistoryProvider(a), [](const auto&) {});
    ProviderSubscription keepB = container->listen(salesHistoryProvider(b), [](const auto&) {});
    historyOf(a);
    historyOf(b);
    const int before = backend.count("GET", kSalesPath);
    invalidateSalesHistory(*container);
    // Two more reads, one for each filter listened to, and both must have finished before the test
    // goes on.
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        return backend.count("GET", kSalesPath) == before + 2 &&
               !container->read(salesHistoryProvider(a)).isLoading() &&
               !container->read(salesHistoryProvider(b)).isLoading();
    }));

    // A colleague without a name: the server shows the profiles of the shop's members.
    addMember(backend, business(), QStringLiteral("u-2"), "seller");
    // The profile exists but its name is null; the names map gives an empty string for it.
    setProfile(backend, QStringLiteral("u-2"), nullptr);
    const auto names = await(container->readFuture(memberNamesProvider).task());
    EXPECT_EQ(names.at(shop.userId), QStringLiteral("Ana Pérez"));
    EXPECT_EQ(names.at(QStringLiteral("u-2")), QString());
}

} // namespace

// The dev backend's demo shop gets its customers' credit sales first: the history it adds after them goes on
// with the shop's numbering, as a real shop's would, instead of showing two sales "N.º 7".
TEST_F(SalesHistoryTest, TheDemoHistoryGoesOnWithTheShopsSaleNumbers) {
    seedDemoCustomers(backend, shop);
    seedDemoSalesHistory(backend, shop, clock.now());
    // A set drops duplicates, so its size equals the number of sales only if no number was used
    // twice.
    std::set<int> numbers;
    int sales = 0;
    for (const Json& sale : backend.table(QStringLiteral("sales")))
        if (sale["business_id"] == sstr(business())) {
            ++sales;
            numbers.insert(sale["sale_number"].get<int>());
        }
    // Without a lower bound, an empty history would pass the comparison below.
    EXPECT_GT(sales, 20);
    EXPECT_EQ(int(numbers.size()), sales);
}

// A sale paid in dollars is converted at a rate: the demo history shows none "USD en efectivo" with "Sin
// tasa registrada".
TEST_F(SalesHistoryTest, TheDemoHistorysDollarSalesHaveTheirRate) {
    seedDemoSalesHistory(backend, shop, clock.now());
    int dollarSales = 0;
    for (const Json& sale : backend.table(QStringLiteral("sales")))
        if (sale["payment_method"] == "usd_cash") {
            ++dollarSales;
            EXPECT_FALSE(sale["exchange_rate_value"].is_null()) << sale["sale_number"];
            EXPECT_FALSE(sale["total_usd"].is_null()) << sale["sale_number"];
        }
    // Makes sure the loop checked something: with no dollar sale seeded, its expectations would
    // never have run.
    EXPECT_GT(dollarSales, 0);
}

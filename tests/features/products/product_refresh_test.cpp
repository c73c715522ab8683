/*
 * Exercises refreshProducts, which copies one business's products from the server into the local
 * mirror. It reads page after page, each starting after the last id of the one before, and writes
 * rows, price tiers and time marks only when all pages have been read and parsed. A full run also
 * drops local products the server no longer has; it happens when the last one is over a day old or
 * its time is unreadable. Otherwise the run asks only for rows changed since the stored time. The
 * tests change the backend's table or add faults, refresh, and then inspect the database.
 */
#include "core/sync/sync_fixture.h"

#include "features/products/data/product_keys.h"
#include "features/products/data/product_mirror.h"
#include "features/products/data/product_refresh.h"

using namespace std::chrono_literals;

namespace verallo::test {
namespace {

class ProductRefreshTest : public SyncTest {
protected:
    // A valid row for the tests to spoil one field at a time. Amounts come as text (price_cup) and
    // as numbers (stock_quantity), and both must be accepted. The index is padded to five digits
    // because paging compares ids as text, where "p-10" would sort before "p-9".
    static Json productRow(const QString& business, int index, const QString& updatedAt) {
        return Json{{"id", sstr(QStringLiteral("p-%1").arg(index, 5, 10, QLatin1Char('0')))},
                    {"business_id", sstr(business)},
                    {"category_id", nullptr},
                    {"name", sstr(QStringLiteral("Producto %1").arg(index))},
                    {"sku", nullptr},
                    {"description", "no se guarda"},
                    {"unit", "unidad"},
                    {"allows_fraction", false},
                    {"price_cup", "12.50"},
                    {"stock_quantity", index},
                    {"min_stock", 0},
                    {"is_active", true},
                    {"updated_at", sstr(updatedAt)},
                    {"image_url", nullptr},
                    {"show_in_catalog", nullptr},
                    {"pack_size", nullptr},
                    {"price_tiers", Json::array()}};
    }

    void fillProducts(int count) {
        Json rows = Json::array();
        for (int i = 0; i < count; ++i)
            rows.push_back(productRow(business(), i, QStringLiteral("2026-12-01T10:00:00.000Z")));
        backend.setTable(QStringLiteral("products"), rows);
    }

    int pageReads() { return backend.count(QStringLiteral("GET"), QStringLiteral("/rest/v1/products")); }
    // Queries are percent-decoded so that filters and timestamps can be searched for as plain
    // text.
    std::vector<QString> pageQueries() {
        std::vector<QString> queries;
        for (const auto& request : backend.requests())
            if (request.path == QLatin1String("/rest/v1/products"))
                queries.push_back(QUrl::fromPercentEncoding(request.query.toUtf8()));
        return queries;
    }
    qsizetype mirrored() { return await(db->select(db->localProducts)).size(); }
    // Waits for the refresh and lets its exception through, which the tests for failures rely on.
    void refresh() { await(refreshProducts(*db, *client, business())); }
};

TEST_F(ProductRefreshTest, ExactlyOneThousandRowsAskForASecondEmptyPage) {
    // A page of exactly 1000 rows looks as if more could follow, so only a second, empty page can
    // show the end. The ids run from p-00000 to p-00999.
    fillProducts(1000);
    refresh();
    ASSERT_EQ(pageReads(), 2);
    const auto queries = pageQueries();
    EXPECT_FALSE(queries[0].contains("id=gt"));
    // Keyset paging: the second page starts after the last id of the first.
    EXPECT_TRUE(queries[1].contains("id=gt.p-00999")) << queries[1].toStdString();
    EXPECT_FALSE(queries[1].contains("offset"));
    EXPECT_EQ(mirrored(), 1000);
}

TEST_F(ProductRefreshTest, AFailedPageWritesNothing) {
    fillProducts(1500);
    // The last argument limits the fault to queries containing "id=gt", so the first 1000 rows
    // arrive and the page with the other 500 fails.
    backend.addFault("GET", "/rest/v1/products", Fault::answer(500, Json{{"message", "boom"}}), "id=gt");
    EXPECT_THROW(refresh(), PostgrestException);
    EXPECT_EQ(mirrored(), 0);
    // The time marks matter as much as the rows: with a since time stored but its rows lost, later
    // incremental runs would not ask for those products again.
    EXPECT_FALSE(await(db->getValue(kv::productsSince(business()).name())).has_value());
    EXPECT_FALSE(await(db->getValue(kv::productsRefreshedAt.name())).has_value());
    EXPECT_FALSE(await(db->getValue(kv::tiers.name())).has_value());
}

TEST_F(ProductRefreshTest, ABadRowWritesNothing) {
    fillProducts(3);
    // Text where a boolean belongs, in the middle row, so the good rows on either side must be
    // held back too.
    backend.table("products")[1]["allows_fraction"] = "no";
    EXPECT_THROW(refresh(), FormatException);
    EXPECT_EQ(mirrored(), 0);
}

// A server (or a proxy) that answers the first page again for the next one: the refresh ends, writing
// nothing.
TEST_F(ProductRefreshTest, APageThatDoesNotAdvanceEndsTheRefresh) {
    // The page has to be full, or the refresh would stop before asking for the second one. The
    // repeated page does not go past p-00999, so following it would ask the same question for
    // ever; two reads show that the first repeat ends it.
    Json page = Json::array();
    for (int i = 0; i < kProductPageSize; ++i)
        page.push_back(productRow(business(), i, QStringLiteral("2026-12-01T10:00:00.000Z")));
    backend.setTable(QStringLiteral("products"), page);
    backend.addFault("GET", "/rest/v1/products", Fault::answer(200, page), "id=gt");
    EXPECT_THROW(refresh(), FormatException);
    EXPECT_EQ(pageReads(), 2);
    EXPECT_EQ(mirrored(), 0);
}

// A null amount is no amount: the row is refused, not stored as 0.
TEST_F(ProductRefreshTest, ANullPriceOrStockFailsTheRow) {
    for (const char* key : {"price_cup", "stock_quantity", "min_stock"}) {
        SCOPED_TRACE(key);
        // The table is filled again on each turn, so only the field under test is null.
        fillProducts(2);
        backend.table("products")[1][key] = nullptr;
        EXPECT_THROW(refresh(), FormatException);
        EXPECT_EQ(mirrored(), 0);
    }
}

TEST_F(ProductRefreshTest, FullOnceADayIncrementalOtherwise) {
    struct Row {
        qint64 after;
        bool full;
    };
    // A day has 86400 seconds: one second short of it the refresh is incremental, one second past
    // it is full.
    for (const Row row : {Row{86399, false}, Row{86401, true}}) {
        fillProducts(2);
        // Makes the next refresh full, so that it sets a new mark from which `after` is counted.
        // Without this the second turn would still count from the first turn's mark.
        await(db->setValue(kv::productsFullAt(business()).name(), {}));
        refresh(); // full: the full-refresh time is unreadable
        backend.clearLog();
        clock.advance(std::chrono::seconds(row.after));
        refresh();
        const auto queries = pageQueries();
        ASSERT_EQ(queries.size(), 1u);
        EXPECT_EQ(!queries[0].contains("updated_at=gt."), row.full) << row.after;
        // The filter starts one second before the newest stored time, 09:59:59 for 10:00:00. Rows
        // changed close to that moment are read twice and not missed.
        if (!row.full)
            EXPECT_TRUE(queries[0].contains("updated_at=gt.2026-12-01T09:59:59.000Z"))
                << queries[0].toStdString();
    }
}

TEST_F(ProductRefreshTest, EmptyIncrementalKeepsTiersAndSinceButMarksTheRefresh) {
    fillProducts(1);
    // The tiers of all products are kept in one stored value, a JSON object from product id to
    // pairs of quantity and price. Both numbers are written as text, so 10 becomes "10".
    backend.table("products")[0]["price_tiers"] =
        Json::array({Json{{"min_quantity", 10}, {"unit_price_cup", "11.5"}}});
    refresh();
    EXPECT_EQ(await(db->getValue(kv::tiers.name())), QStringLiteral(R"({"p-00000":[["10","11.5"]]})"));
    // The since time is the newest updated_at among the rows, not the time of the refresh.
    const auto since = await(db->getValue(kv::productsSince(business()).name()));
    EXPECT_EQ(since, QStringLiteral("2026-12-01T10:00:00.000Z"));

    // One hour keeps the run incremental, where no rows means that nothing changed, not that the
    // products are gone. Only the refresh time moves.
    clock.advance(1h);
    backend.setTable("products", Json::array());
    refresh();
    EXPECT_EQ(await(db->getValue(kv::tiers.name())), QStringLiteral(R"({"p-00000":[["10","11.5"]]})"));
    EXPECT_EQ(await(db->getValue(kv::productsSince(business()).name())), since);
    const QDateTime refreshedAt =
        QDateTime::fromString(*await(db->getValue(kv::productsRefreshedAt.name())), Qt::ISODateWithMs);
    EXPECT_EQ(refreshedAt.toUTC(), clock.now());
}

TEST_F(ProductRefreshTest, FirstRefreshOfAnEmptyBusinessStillWritesTheTiers) {
    backend.setTable("products", Json::array());
    refresh();
    // A full run replaces the tiers even when it finds no rows, so the value becomes an empty
    // object and does not stay missing.
    EXPECT_EQ(await(db->getValue(kv::tiers.name())), QStringLiteral("{}"));
}

TEST_F(ProductRefreshTest, RowsAreStoredAsTheServerSendsThem) {
    fillProducts(1);
    Json& row = backend.table("products")[0];
    row["sku"] = "770";
    row["pack_size"] = 12;
    row["price_cup"] = 99.5;
    refresh();
    const auto products = await(db->select(db->localProducts));
    ASSERT_EQ(products.size(), 1);
    EXPECT_EQ(products[0].sku, QStringLiteral("770"));
    EXPECT_EQ(products[0].packSize, Decimal(12));
    EXPECT_EQ(products[0].priceCup, Decimal::parse("99.5"));
    // The row carries null for show_in_catalog, and null counts as shown.
    EXPECT_TRUE(products[0].showInCatalog);
}

TEST_F(ProductRefreshTest, FullRefreshDropsProductsTheServerNoLongerHasUnlessStillUnsent) {
    const auto local = [&](const QString& id) {
        return LocalProductChanges::insert(id, business(), id, "unidad", false, Decimal(1), Decimal(0),
                                           Decimal(0), true, clock.now());
    };
    // Despite its id, "other-business" belongs to this business, so it is dropped like "gone".
    // "unsent" stays because a queued create_product still names it, and "elsewhere" stays because
    // it belongs to b-2, which this refresh does not touch.
    await(ProductMirror(*db).upsert({local("gone"), local("unsent"), local("other-business")}));
    await(ProductMirror(*db).upsert({LocalProductChanges::insert(
        "elsewhere", "b-2", "x", "unidad", false, Decimal(1), Decimal(0), Decimal(0), true, clock.now())}));
    enqueue(QStringLiteral("create_product"), Json{{"p_id", "unsent"}}, QStringLiteral("unsent"));
    fillProducts(2);
    refresh();
    QStringList ids;
    for (const LocalProduct& product : await(db->select(db->localProducts)))
        ids << product.id;
    ids.sort();
    EXPECT_EQ(ids, (QStringList{"elsewhere", "p-00000", "p-00001", "unsent"}));
}

} // namespace
} // namespace verallo::test

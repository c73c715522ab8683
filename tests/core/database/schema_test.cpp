/*
 * Builds SQLite files by hand as versions 1 to 4 would hold them, opens them through AppDatabase,
 * and compares what its queries return with what a separate raw connection sees in the file. The
 * upgrade tests depend on a strict order: drop the fixture's database, delete its file, write the
 * old one at the same path, then construct AppDatabase again. The later tests keep the fixture's
 * fresh database and check writes, rollback, watched queries, durability and unreadable rows. The
 * last two need no database and test the record types and decimal text alone.
 */
#include "db_fixture.h"

#include <SQLiteCpp/Statement.h>

namespace verallo::test {
namespace {

// The products table as files of the first schema version have it; other tables never changed.
const char* v1Products = R"(CREATE TABLE "local_products" ("id" TEXT NOT NULL, "business_id" TEXT NOT NULL,
  "name" TEXT NOT NULL, "sku" TEXT NULL, "unit" TEXT NOT NULL,
  "allows_fraction" INTEGER NOT NULL CHECK ("allows_fraction" IN (0, 1)), "price_cup" TEXT NOT NULL,
  "stock_quantity" TEXT NOT NULL, "min_stock" TEXT NOT NULL,
  "is_active" INTEGER NOT NULL CHECK ("is_active" IN (0, 1)), "updated_at" INTEGER NOT NULL, PRIMARY KEY ("id"));)";
// Together with the products table these make the four tables counted by the new-file test.
const char* otherTables = R"(
CREATE TABLE "outbox_ops" ("id" TEXT NOT NULL, "business_id" TEXT NOT NULL, "user_id" TEXT NOT NULL,
  "kind" TEXT NOT NULL, "payload" TEXT NOT NULL, "status" TEXT NOT NULL, "attempts" INTEGER NOT NULL DEFAULT 0,
  "next_attempt_at" INTEGER NULL, "last_error" TEXT NULL, "result" TEXT NULL, "created_at" INTEGER NOT NULL,
  "updated_at" INTEGER NOT NULL, PRIMARY KEY ("id"));
CREATE TABLE "cached_rates" ("id" TEXT NOT NULL, "cup_per_unit" TEXT NOT NULL, "source" TEXT NOT NULL,
  "source_timestamp" INTEGER NULL, "fetched_at" INTEGER NOT NULL, PRIMARY KEY ("id"));
CREATE TABLE "key_values" ("key" TEXT NOT NULL, "value" TEXT NOT NULL, PRIMARY KEY ("key"));)";

// Writes a file as an older build left it: the schema of `version`, one product and one key.
void makeOldFile(const QString& path, int version, const std::string& extraSql = {}) {
    // OPEN_CREATE is needed because the callers have just deleted the file. The connection closes
    // when the function returns, so AppDatabase later finds a finished file with no other writer.
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(v1Products);
    db.exec(otherTables);
    // The steps accumulate: version 3 passes this test and the next one, but not the one for
    // pack_size. SQLite appends an added column at the end, so category_id becomes the twelfth
    // column here, while a newly created file has it fifth.
    if (version >= 2)
        db.exec(R"(ALTER TABLE "local_products" ADD COLUMN "category_id" TEXT NULL)");
    if (version >= 3) {
        db.exec(R"(ALTER TABLE "local_products" ADD COLUMN "image_url" TEXT NULL)");
        // SQLite accepts an added NOT NULL column only with a default that is not null, since
        // existing rows need a value.
        db.exec(R"(ALTER TABLE "local_products" ADD COLUMN "show_in_catalog" INTEGER NOT NULL DEFAULT 1
                   CHECK ("show_in_catalog" IN (0, 1)))");
    }
    if (version >= 4)
        db.exec(R"(ALTER TABLE "local_products" ADD COLUMN "pack_size" TEXT NULL)");
    // Runs before the row is inserted, so a caller can alter the schema here and the product then
    // takes the new column's default or null.
    if (!extraSql.empty())
        db.exec(extraSql);
    // The columns are named because their number differs by version; a plain VALUES list would fit
    // just one of the schemas.
    db.exec(R"(INSERT INTO "local_products" ("id", "business_id", "name", "sku", "unit", "allows_fraction",
               "price_cup", "stock_quantity", "min_stock", "is_active", "updated_at")
               VALUES ('p1', 'b1', 'Arroz', 'A-1', 'kg', 1, '120.50', '7.25', '2', 1, 1765800000))");
    // The column exists only from version 2 on. No WHERE is needed, as the table holds a single
    // row.
    if (version >= 2)
        db.exec(R"(UPDATE "local_products" SET "category_id" = 'c9')");
    db.exec(R"(INSERT INTO "key_values" VALUES ('theme_mode', 'dark'))");
    db.exec("PRAGMA user_version = " + std::to_string(version));
}

// A snapshot of the file taken without AppDatabase, so a test can compare the state before and
// after an opening that may change it.
struct FileFacts {
    int version = 0;
    QStringList productColumns;
    QString productsSql;
};

// Opens read-only, so taking the snapshot can neither create a file nor alter the one being
// examined.
FileFacts readFacts(const QString& path) {
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    FileFacts facts;
    facts.version = db.execAndGet("PRAGMA user_version").getInt();
    SQLite::Statement info(db, "PRAGMA table_info(\"local_products\")");
    while (info.executeStep())
        facts.productColumns << QString::fromStdString(info.getColumn(1).getString());
    // SQLite keeps the CREATE text here and extends it on ADD COLUMN, so comparing two of these
    // strings also reveals changes to types, defaults and checks.
    facts.productsSql = QString::fromStdString(
        db.execAndGet("SELECT sql FROM sqlite_master WHERE name = 'local_products'").getString());
    return facts;
}

// The eleven columns of v1Products in table order. Added columns go behind them, so an upgraded
// file must still begin with exactly this list.
const QStringList v1Columns = {"id",        "business_id",     "name",      "sku",
                               "unit",      "allows_fraction", "price_cup", "stock_quantity",
                               "min_stock", "is_active",       "updated_at"};

TEST_F(DatabaseTest, NewFileGetsEveryTableAndVersionFourAndReopensWithoutSteps) {
    EXPECT_EQ(await(db().migrationOutcome()), MigrationOutcome::Created);
    // The first opening created the file; the second must find version 4 and report that there was
    // nothing to do.
    reopen();
    EXPECT_EQ(await(db().migrationOutcome()), MigrationOutcome::UpToDate);

    const auto facts = readFacts(path());
    EXPECT_EQ(facts.version, 4);
    // A new file places category_id after sku, unlike an upgraded one, where it follows
    // updated_at. Both layouts are valid, so SQL that relies on column positions would work on one
    // and break on the other.
    EXPECT_EQ(facts.productColumns,
              QStringList({"id", "business_id", "name", "sku", "category_id", "image_url", "show_in_catalog",
                           "unit", "allows_fraction", "price_cup", "stock_quantity", "min_stock", "pack_size",
                           "is_active", "updated_at"}));
    EXPECT_TRUE(facts.productsSql.contains(
        R"("show_in_catalog" INTEGER NOT NULL DEFAULT 1 CHECK ("show_in_catalog" IN (0, 1)))"));
    EXPECT_TRUE(facts.productsSql.contains(R"("pack_size" TEXT NULL)"));
    EXPECT_TRUE(facts.productsSql.contains(R"(PRIMARY KEY ("id"))"));

    SQLite::Database raw(path().toStdString());
    EXPECT_EQ(raw.execAndGet("SELECT count(*) FROM sqlite_master WHERE type = 'table'").getInt(), 4);
    // WAL mode is recorded in the file itself, so this second connection sees it without having
    // set it.
    EXPECT_EQ(raw.execAndGet("PRAGMA journal_mode").getString(), "wal");
    // A boolean column refuses anything but 0 and 1.
    EXPECT_THROW(
        raw.exec(R"(INSERT INTO "local_products" VALUES ('x', 'b', 'n', NULL, NULL, NULL, 2, 'u', 0, '1',
                             '1', '1', NULL, 1, 0))"),
        SQLite::Exception);
}

// One starting version with what its upgrade must produce. The added columns are listed in the
// order in which they are appended, because the test compares them by position.
struct UpgradeCase {
    int version;
    QStringList added;
    // Empty for version 1, whose file had no such column to fill; from version 2 on the stored
    // 'c9' must survive.
    std::optional<QString> categoryId;
};

class UpgradeTest : public DatabaseTest, public ::testing::WithParamInterface<UpgradeCase> {};

TEST_P(UpgradeTest, OlderFileReachesVersionFourWithItsRowsIntact) {
    const auto& param = GetParam();
    // The fixture's database goes first, so that no open connection still refers to the file about
    // to be deleted and replaced.
    m_db.reset();
    QFile::remove(path());
    makeOldFile(path(), param.version);
    m_db = std::make_unique<AppDatabase>(path());

    const auto products = await(db().select(db().localProducts));
    // An assertion that ends the test, because front() on an empty list is undefined.
    ASSERT_EQ(products.size(), 1);
    const auto& p = products.front();
    EXPECT_EQ(p.name, "Arroz");
    EXPECT_EQ(p.sku, "A-1");
    EXPECT_EQ(p.stockQuantity, Decimal::parse("7.25"));
    EXPECT_TRUE(p.allowsFraction);
    // No file sets this value explicitly. From versions 1 and 2 it comes from the default of the
    // column the upgrade adds, from version 3 from the default already in the old file.
    EXPECT_TRUE(p.showInCatalog);
    EXPECT_EQ(p.categoryId, param.categoryId);
    // These columns are nullable and have no default, so the old row reads as having no value.
    EXPECT_EQ(p.imageUrl, std::nullopt);
    EXPECT_EQ(p.packSize, std::nullopt);
    EXPECT_EQ(await(db().getValue(QStringLiteral("theme_mode"))), "dark");
    EXPECT_EQ(await(db().migrationOutcome()), MigrationOutcome::Upgraded);

    const auto facts = readFacts(path());
    EXPECT_EQ(facts.version, 4);
    EXPECT_EQ(facts.productColumns.mid(0, 11), v1Columns);
    // Takes the tail of the list. From version 2 three columns are added, so it starts at 15 - 3 =
    // 12 and must hold image_url, show_in_catalog and pack_size.
    EXPECT_EQ(facts.productColumns.mid(facts.productColumns.size() - param.added.size()), param.added);
    EXPECT_EQ(facts.productColumns.size(), 15);
}

// Versions 1, 2 and 3 each enter the chain of steps at a different point. The lambda names the
// cases, for example FromVersion2, so a failure shows which starting version broke.
INSTANTIATE_TEST_SUITE_P(
    EveryOlderVersion, UpgradeTest,
    ::testing::Values(
        UpgradeCase{1, {"category_id", "image_url", "show_in_catalog", "pack_size"}, std::nullopt},
        UpgradeCase{2, {"image_url", "show_in_catalog", "pack_size"}, QStringLiteral("c9")},
        UpgradeCase{3, {"pack_size"}, QStringLiteral("c9")}),
    [](const auto& info) { return "FromVersion" + std::to_string(info.param.version); });

TEST_F(DatabaseTest, UpgradeFailingMidwayLeavesTheFileAsItWas) {
    m_db.reset();
    QFile::remove(path());
    // A version-1 file that somehow already has "image_url": the second ALTER fails after the first
    // succeeded.
    makeOldFile(path(), 1, R"(ALTER TABLE "local_products" ADD COLUMN "image_url" TEXT NULL)");
    // The list already includes image_url, so the comparison below expects twelve columns rather
    // than the eleven of a plain version-1 file.
    const auto before = readFacts(path());
    // Stands outside the try block: the constructor is expected to return normally and the failed
    // upgrade to surface at the first awaited call.
    m_db = std::make_unique<AppDatabase>(path());

    try {
        await(db().getValue(QStringLiteral("theme_mode")));
        FAIL() << "opening should have failed";
    } catch (const DatabaseException& e) {
        EXPECT_TRUE(e.message().contains("duplicate column")) << e.message().toStdString();
    }
    // The first ALTER had added category_id before the second failed. Its absence and the
    // unchanged version show that the steps were undone together, leaving no half-upgraded file.
    const auto after = readFacts(path());
    EXPECT_EQ(after.version, 1);
    EXPECT_EQ(after.productColumns, before.productColumns);
    EXPECT_FALSE(after.productColumns.contains("category_id"));
}

TEST_F(DatabaseTest, NewerFileRunsNoUpgradeAndLosesNothing) {
    m_db.reset();
    QFile::remove(path());
    makeOldFile(path(), 4, R"(ALTER TABLE "local_products" ADD COLUMN "barcode2" TEXT NULL)");
    {
        // The inner scope closes this connection before AppDatabase opens the file. It adds data
        // in a column AppDatabase has no field for and then stamps a version above 4.
        SQLite::Database raw(path().toStdString(), SQLite::OPEN_READWRITE);
        raw.exec(R"(UPDATE "local_products" SET "barcode2" = 'later build data')");
        raw.exec("PRAGMA user_version = 7");
    }
    const auto before = readFacts(path());
    m_db = std::make_unique<AppDatabase>(path());

    EXPECT_EQ(await(db().migrationOutcome()), MigrationOutcome::NewerFile);
    const auto products = await(db().select(db().localProducts));
    ASSERT_EQ(products.size(), 1);
    EXPECT_EQ(products.front().name, "Arroz");
    // Writing and reopening puts the file through a second opening, which must not lower its
    // version or drop the unknown column either.
    await(db().setValue(QStringLiteral("theme_mode"), QStringLiteral("light")));
    reopen();
    EXPECT_EQ(await(db().getValue(QStringLiteral("theme_mode"))), "light");
    await(db().close());

    const auto after = readFacts(path());
    EXPECT_EQ(after.version, 7);
    // Equal CREATE text means that the products table was neither rebuilt nor altered, so barcode2
    // is still declared in it.
    EXPECT_EQ(after.productsSql, before.productsSql);
    SQLite::Database raw(path().toStdString(), SQLite::OPEN_READONLY);
    EXPECT_EQ(raw.execAndGet(R"(SELECT "barcode2" FROM "local_products")").getString(), "later build data");
}

TEST_F(DatabaseTest, DateTimesLoseTheirFractionOfASecond) {
    auto op = OutboxOpChanges::insert("op1", "b1", "u1", "create_sale", "{}", at("2026-12-15T12:00:00.900Z"),
                                      at("2026-12-15T12:00:00.900Z"));
    // Fractions are cut off, not rounded: 01.999 must come back as 01, and 00.900 above as 00.
    // Rounding would give 02 and 01.
    op.nextAttemptAt = at("2026-12-15T12:00:01.999Z");
    await(db().enqueue(op));
    const auto read = await(db().findOp("op1"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->createdAt, at("2026-12-15T12:00:00Z"));
    // QDateTime compares instants whatever the time zone, so the equality above cannot show in
    // which form the value was read; this line checks that separately.
    EXPECT_EQ(read->createdAt.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(read->nextAttemptAt, at("2026-12-15T12:00:01Z"));
}

TEST_F(DatabaseTest, InvalidChangeSetsFailNamingTheFieldsAndWriteNothing) {
    auto noUnit = product("p1", "Arroz");
    // Two different faults in one change set: a required field that was never given, and one
    // explicitly set to null. Both must be reported by a single exception.
    noUnit.unit = Value<QString>::absent();
    noUnit.isActive = Value<bool>::null();
    try {
        await(db().insert(db().localProducts, noUnit));
        FAIL() << "insert should have failed";
    } catch (const InvalidDataException& e) {
        // The table declares unit before is_active, so the names are not expected in column order.
        EXPECT_EQ(e.fields(), QStringList({"isActive", "unit"}));
        EXPECT_TRUE(e.toString().contains("unit"));
    }
    // An update may leave fields out, so only the explicit null is at fault. No row p1 exists, and
    // SQLite would accept an update that matches nothing; the exception must therefore come from
    // checking the change set itself.
    LocalProductChanges nullName;
    nullName.name = Value<QString>::null();
    EXPECT_THROW(await(db().update(db().localProducts, Col("id").eq(sqlText("p1")), nullName)),
                 InvalidDataException);
    // A batch with one bad change set writes none of them.
    EXPECT_THROW(await(upsertAll(db(), {product("p2", "Frijol"), noUnit})), InvalidDataException);
    // The product p2 was valid, so an empty table shows that the batch did not write its good
    // part.
    EXPECT_TRUE(await(db().select(db().localProducts)).isEmpty());
}

TEST_F(DatabaseTest, FailedTransactionRollsBackAndNotifiesNobody) {
    Recorder<QList<LocalProduct>> products;
    products.listen(productsOf(db(), "b1"));
    // The first result must arrive before the transaction starts; otherwise it could be mistaken
    // for a notification caused by the failed writes.
    ASSERT_TRUE(products.waitFor(1));

    EXPECT_THROW(await(db().transaction<void>([](Executor& ex) {
                     ex.insert(LocalProducts(), product("p1", "Arroz"));
                     // The repeated primary key makes this insert fail after the first one
                     // succeeded, so there is a real write to roll back.
                     ex.insert(LocalProducts(), product("p1", "Arroz otra vez"));
                 })),
                 DatabaseException);
    // The count below means something only after a wrong notification has had its chance to
    // arrive.
    products.settle(db());
    products.settle(db());
    EXPECT_EQ(products.values.size(), 1u);
    EXPECT_TRUE(await(db().select(db().localProducts)).isEmpty());
}

TEST_F(DatabaseTest, WatchedQueryEmitsOncePerCommitAndOnlyForItsTables) {
    Recorder<QList<LocalProduct>> products;
    products.listen(productsOf(db(), "b1"));
    ASSERT_TRUE(products.waitFor(1));
    EXPECT_TRUE(products.values[0].isEmpty());

    // Three rows in one commit must give one new result with three products, not three results.
    await(upsertAll(db(), {product("p1", "Arroz"), product("p2", "Frijol"), product("p3", "Aceite")}));
    ASSERT_TRUE(products.waitFor(2));
    // Writes a key, not a product, so the products query must stay silent and the count remain at
    // two.
    await(db().setValue("theme_mode", "dark"));
    products.settle(db());
    products.settle(db());
    ASSERT_EQ(products.values.size(), 2u);
    EXPECT_EQ(products.values[1].size(), 3);

    // After cancelling, even a commit to the watched table must not reach the recorder: p4 is
    // stored, yet the count stays at two.
    products.subscription.cancel();
    await(upsertAll(db(), {product("p4", "Sal")}));
    products.settle(db());
    products.settle(db());
    EXPECT_EQ(products.values.size(), 2u);
}

// A light job's commits skip the wait for the disk; every job after it, also after one that failed, commits
// durably again: a user's write must never inherit the lighter setting.
TEST_F(DatabaseTest, LightCommitsLeaveTheNextWritesDurable) {
    // The setting belongs to a connection, not to the file, so it has to be read through the
    // executor that runs the job; a raw connection would report its own value.
    const auto synchronous = [](Executor& ex) {
        return sqlValueText(ex.customSelect(QStringLiteral("PRAGMA synchronous"))
                                .front()
                                .value(QStringLiteral("synchronous")));
    };
    const QString full = QStringLiteral("2"), normal = QStringLiteral("1");
    // Full, light, full: the last reading shows that the light job did not leave its setting
    // behind on the connection.
    EXPECT_EQ(await(db().run<QString>(synchronous)), full);
    EXPECT_EQ(await(db().run<QString>(synchronous, Durability::Light)), normal);
    EXPECT_EQ(await(db().run<QString>(synchronous)), full);

    // The duplicate key makes a light transaction throw, which checks that the durable setting is
    // restored on the error path too.
    EXPECT_THROW(await(db().transaction<void>(
                     [](Executor& ex) {
                         ex.insert(LocalProducts(), product("p1", "Arroz"));
                         ex.insert(LocalProducts(), product("p1", "Arroz otra vez"));
                     },
                     Durability::Light)),
                 DatabaseException);
    EXPECT_EQ(await(db().run<QString>(synchronous)), full);

    // What a light batch writes is written and read back like any other.
    await(db().batch([](Batch& batch) { batch.insert(LocalProducts(), product("p2", "Frijol")); },
                     Durability::Light));
    await(db().setValue(QStringLiteral("theme_mode"), QStringLiteral("dark"), Durability::Light));
    // One row, because p1 was rolled back with the failed transaction and only p2 was committed.
    EXPECT_EQ(await(db().select(db().localProducts)).size(), 1);
    EXPECT_EQ(await(db().getValue(QStringLiteral("theme_mode"))), QStringLiteral("dark"));
    EXPECT_EQ(await(db().run<QString>(synchronous)), full);
}

// Other tables still fail on a value they cannot read; the outbox leaves such a row out (see the sync tests).
TEST_F(DatabaseTest, UnknownStatusLeavesTheRowOutOfTheOutbox) {
    await(db().enqueue(
        OutboxOpChanges::insert("op1", "b1", "u1", "create_sale", "{}", m_clock.now(), m_clock.now())));
    await(db().customSelect(QStringLiteral("SELECT 1")));
    // Plain SQL gets around the typed status and stores a name that the enum does not know.
    // Without a WHERE it changes the single row, op1.
    await(db().run<int>([](Executor& ex) {
        return ex.execute(R"(UPDATE "outbox_ops" SET "status" = ?)", {sqlText("lost")}, {"outbox_ops"});
    }));
    // Both ways of reading must skip the row instead of throwing, so one unreadable operation does
    // not block access to the others.
    EXPECT_FALSE(await(db().findOp("op1")).has_value());
    EXPECT_TRUE(await(db().select(db().outboxOps)).isEmpty());
}

TEST(DatabaseRecords, StoredDecimalTextIsTheExactShortestForm) {
    // The values sit at the edges of number formatting: negative zero, a sign before a zero whole
    // part, trailing zeros, exponents, the smallest 64-bit integer and a number too large for 64
    // bits.
    for (const char* text : {"0", "-0", "7", "-12", "3.250", "-0.5", "0.001", "-0.001", "123456789.123456789",
                             "99999999999999999999.5", "1e-18", "1e-19", "-9223372036854775808", "2.5e3"}) {
        const Decimal value = Decimal::parse(text);
        EXPECT_EQ(storedDecimalText(value), value.toString()) << text;
    }
    // One third has no finite decimal form, so here the two functions must also agree on where the
    // digits end.
    EXPECT_EQ(storedDecimalText(Decimal::fraction(1, 3)), Decimal::fraction(1, 3).toString());
}

TEST(DatabaseRecords, CompareByValueAndPrintEveryField) {
    const KeyValue a{"k", "v"};
    EXPECT_EQ(a, (KeyValue{"k", "v"}));
    EXPECT_NE(a, (KeyValue{"k", "w"}));
    // Equal records must hash alike, or a QHash would fail to find a key that compares equal.
    EXPECT_EQ(qHash(a), qHash(KeyValue{"k", "v"}));
    EXPECT_EQ(a.toString(), "KeyValue(key: k, value: v)");

    const CachedRate rate{"r1", Decimal(410), "manual", std::nullopt,
                          QDateTime::fromSecsSinceEpoch(0, Qt::UTC)};
    // Only the beginning is compared, which leaves the text form of the date open.
    EXPECT_TRUE(rate.toString().startsWith("CachedRate(id: r1, cupPerUnit: 410, source: manual, "
                                           "sourceTimestamp: null, fetchedAt: "));
    // The decimal goes into JSON as text, which keeps it from passing through a floating-point
    // number.
    EXPECT_EQ(rate.toJson()["cupPerUnit"], "410");
    EXPECT_EQ(outboxStatusFromName("conflict"), OutboxStatus::Conflict);
    // A name that matches no status throws instead of falling back to a default one.
    EXPECT_THROW(outboxStatusFromName("Pending"), DataReadException);
}

} // namespace
} // namespace verallo::test

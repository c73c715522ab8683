// Writes a 10,000-product mirror in pages of 1,000 and queues 1,000 outbox operations through AppDatabase,
// and does the same writes with the plain sqlite3 C API on a file with the same schema and settings (WAL,
// synchronous FULL; checked, not assumed), the two taking turns page by page and operation by operation;
// prints both times, their ratio, the disk syncs per queued operation of each side and where the layer's time
// per queued operation goes (measured inside the database thread). The layer is awaited the way the
// application awaits it: from a coroutine resumed by the application's own event loop, with no loop made per
// statement.
#include "bench_support.h"
#include "core/database/app_database.h"
#include "core/database/schema.h"
#include "features/products/data/product_mirror.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

using namespace verallo;
using verallo::bench::median;

namespace {

// Has to be a multiple of the page size: both sides cut rows by page number with no check for a
// short last page. 10000 / 1000 gives pages 0 to 9, while 10500 rows would send the LayerSide
// constructor past the end of the vector.
constexpr int productCount = 10000;
constexpr int pageSize = 1000;
// Applies to two loops in a round, the queued operations and the probe, so a round adds 2000
// outbox rows to each file.
constexpr int opCount = 1000;
constexpr int defaultRounds = 15;

// Prices and stock are kept as text, the form PlainSide binds. LayerSide parses them to Decimal in
// its constructor, before any timing starts.
struct ProductRow {
    std::string id, name, sku, price, stock;
};

// Depends on nothing but the index, so every round writes the same data. Row 41 gets SKU100041,
// price 10 + 41 % 90 = "51.50" and stock 41 % 37 = "4.250".
std::vector<ProductRow> productRows() {
    std::vector<ProductRow> rows;
    for (int i = 0; i < productCount; ++i) {
        rows.push_back({"prod-" + std::to_string(i), "Producto número " + std::to_string(i),
                        "SKU" + std::to_string(100000 + i), std::to_string(10 + i % 90) + ".50",
                        std::to_string(i % 37) + ".250"});
    }
    return rows;
}

// The same second that PlainSide binds as the integer 1765800000. Change both together, or the two
// files no longer receive the same rows.
const QDateTime updated = QDateTime::fromSecsSinceEpoch(1765800000, Qt::UTC);

// The two sides of one round: both files are open at once and the same slice of work (a page, a run of
// queued operations) is done by one side and then the other, the order changing from slice to slice. Each
// slice pair meets the same disk conditions, which keeps the ratio steady on a busy machine.
class LayerSide {
public:
    // Builds all the pages up front, so that turning strings into QString and Decimal stays out of
    // the timed writes. The slice starting at 2000 becomes m_pages[2] and holds rows 2000 to 2999,
    // the same ones PlainSide::writePage(2) picks.
    LayerSide(const QString& path, const std::vector<ProductRow>& rows) : m_db(path) {
        for (int start = 0; start < productCount; start += pageSize) {
            QList<LocalProductChanges> page;
            for (int i = start; i < start + pageSize; ++i) {
                const auto& r = rows[size_t(i)];
                // The fixed values have to match those PlainSide binds (biz-1, unit u, minimum 2,
                // cat-1, the image address, a null pack size), since the ratio compares like with
                // like.
                page.push_back(LocalProductChanges::insert(
                    QString::fromStdString(r.id), QStringLiteral("biz-1"), QString::fromStdString(r.name),
                    QStringLiteral("u"), false, Decimal::parse(r.price), Decimal::parse(r.stock), Decimal(2),
                    true, updated, QString::fromStdString(r.sku), QStringLiteral("cat-1"),
                    QStringLiteral("https://img/x.jpg"), true, Value<Decimal>::null()));
            }
            m_pages.push_back(page);
        }
    }

    // Opening and schema creation, kept out of the timing.
    QCoro::Task<> open() { co_await m_db.getValue(QStringLiteral("warm-up")); }
    // Awaited as the last step of runRound, while the temporary folder still exists.
    QCoro::Task<> close() { return m_db.close(); }
    QCoro::Task<> writePage(int page) { return ProductMirror(m_db).upsert(m_pages[page]); }
    // The operation is built inside the timed stretch, so its cost counts towards the layer.
    QCoro::Task<> enqueue(const QString& id) { co_await m_db.enqueue(op(id)); }
    // The enqueue's own insert run through AppDatabase::run, timed inside the database thread: the
    // nanoseconds of its statement and commit there.
    QCoro::Task<qint64> probe(const QString& id) {
        // The columns are worked out before the hand-off and captured by value, so the lambda
        // needs nothing of the caller when it runs in the database thread. That preparation falls
        // outside the inner timer and therefore ends up in the hand-off figure.
        return m_db.run<qint64>([values = OutboxOps::toColumns(op(id))](Executor& ex) {
            QElapsedTimer timer;
            timer.start();
            ex.insert(OutboxOps::info(), values);
            return timer.nsecsElapsed();
        });
    }
    // Reads every setting into a map first, because the callback given to fileSettings is an
    // ordinary function and cannot await. The callback then answers from the map.
    QCoro::Task<std::string> settings() {
        std::map<std::string, std::string> values;
        for (const std::string& name : bench::fileSettingNames()) {
            const auto rows =
                co_await m_db.customSelect(QStringLiteral("PRAGMA ") + QString::fromStdString(name));
            values[name] = rows.isEmpty() || rows.front().isEmpty()
                               ? std::string()
                               : sqlValueText(rows.front().constBegin().value()).toStdString();
        }
        co_return bench::fileSettings([&values](const std::string& name) { return values[name]; });
    }

private:
    // Kind, payload, business and user repeat the constants at the end of PlainSide. Keep them
    // equal, since a longer payload on one side would skew the ratio.
    static OutboxOpChanges op(const QString& id) {
        return OutboxOpChanges::insert(
            id, QStringLiteral("biz-1"), QStringLiteral("user-1"), QStringLiteral("create_sale"),
            QStringLiteral(R"({"p_business":"biz-1","p_items":[]})"), updated, updated);
    }

    AppDatabase m_db;
    QList<QList<LocalProductChanges>> m_pages;
};

// The baseline: one connection and two statements prepared once and reused for the whole round, so
// the timed work is binding, stepping and committing, with no SQL parsed per row.
class PlainSide {
public:
    PlainSide(const QString& path, const std::vector<ProductRow>& rows) : m_rows(rows) {
        check(sqlite3_open(path.toUtf8().constData(), &m_db));
        // Has to give the same settings as AppDatabase: runRound compares the two in the first
        // round and stops the program if they differ.
        exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;");
        // Takes the schema from the application's own statements, so both files have the same
        // tables without a second copy to maintain.
        for (const auto& statement : creationStatements())
            exec(statement.toUtf8().constData());
        // The order of this column list fixes the parameter numbers bound in writePage. Ids are
        // distinct and each round starts with a new file, so the rows take the insert path and the
        // conflict clause does not fire.
        const char* upsert =
            R"(INSERT INTO "local_products" ("id", "business_id", "name", "sku", "category_id", "image_url",
           "show_in_catalog", "unit", "allows_fraction", "price_cup", "stock_quantity", "min_stock", "pack_size",
           "is_active", "updated_at") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)
           ON CONFLICT("id") DO UPDATE SET "business_id" = excluded."business_id", "name" = excluded."name",
           "sku" = excluded."sku", "category_id" = excluded."category_id", "image_url" = excluded."image_url",
           "show_in_catalog" = excluded."show_in_catalog", "unit" = excluded."unit",
           "allows_fraction" = excluded."allows_fraction", "price_cup" = excluded."price_cup",
           "stock_quantity" = excluded."stock_quantity", "min_stock" = excluded."min_stock",
           "pack_size" = excluded."pack_size", "is_active" = excluded."is_active",
           "updated_at" = excluded."updated_at")";
        check(sqlite3_prepare_v2(m_db, upsert, -1, &m_product, nullptr));
        check(
            sqlite3_prepare_v2(m_db,
                               R"(INSERT INTO "outbox_ops" ("id", "business_id", "user_id", "kind", "payload",
                                "status", "created_at", "updated_at") VALUES (?, ?, ?, ?, ?, ?, ?, ?))",
                               -1, &m_op, nullptr));
    }
    // Statements are finalized before the connection is closed: sqlite3_close refuses with
    // SQLITE_BUSY while a prepared statement remains. Finalizing a null statement does nothing.
    ~PlainSide() {
        sqlite3_finalize(m_product);
        sqlite3_finalize(m_op);
        sqlite3_close(m_db);
    }

    void writePage(int page) {
        // One transaction holds the whole page, so its 1000 rows share a single commit. IMMEDIATE
        // takes the write lock here, not at the first insert.
        exec("BEGIN IMMEDIATE");
        for (int i = page * pageSize; i < (page + 1) * pageSize; ++i) {
            const auto& r = m_rows[size_t(i)];
            // SQLite rejects new bindings on a statement that has been stepped and not reset. On
            // the first row the reset has no effect.
            sqlite3_reset(m_product);
            text(m_product, 1, r.id);
            text(m_product, 2, biz);
            text(m_product, 3, r.name);
            text(m_product, 4, r.sku);
            text(m_product, 5, cat);
            text(m_product, 6, img);
            // Parameters count from 1 in the order of the column list: 7, 9 and 14 are booleans
            // stored as 1 or 0, and 13 is the null pack size.
            sqlite3_bind_int64(m_product, 7, 1);
            text(m_product, 8, unit);
            sqlite3_bind_int64(m_product, 9, 0);
            text(m_product, 10, r.price);
            text(m_product, 11, r.stock);
            text(m_product, 12, two);
            sqlite3_bind_null(m_product, 13);
            sqlite3_bind_int64(m_product, 14, 1);
            sqlite3_bind_int64(m_product, 15, 1765800000);
            check(sqlite3_step(m_product));
        }
        // The last insert has already run to SQLITE_DONE, so it does not hold up the commit even
        // though its reset waits for the next use.
        exec("COMMIT");
    }
    // Opens no transaction, so each insert commits by itself. With WAL and synchronous FULL that
    // means a sync of the log per operation, the cost this part of the comparison is about.
    void enqueue(const std::string& id) {
        sqlite3_reset(m_op);
        text(m_op, 1, id);
        text(m_op, 2, biz);
        text(m_op, 3, user);
        text(m_op, 4, kind);
        text(m_op, 5, payload);
        text(m_op, 6, pending);
        sqlite3_bind_int64(m_op, 7, 1765800000);
        sqlite3_bind_int64(m_op, 8, 1765800000);
        check(sqlite3_step(m_op));
    }
    std::string settings() const {
        return bench::fileSettings(
            [this](const std::string& name) { return bench::plainPragma(m_db, name); });
    }

private:
    // Accepts the three codes that mean success and throws on the rest with the connection's
    // latest message. The exception travels through timedPair and runRound to the handler in main,
    // which ends the program with 1.
    void check(int rc) const {
        if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
            throw std::runtime_error(sqlite3_errmsg(m_db));
    }
    void exec(const char* sql) const { check(sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr)); }
    static void text(sqlite3_stmt* s, int index, const std::string& value) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the string may change or go
        // away before the step. The length is in bytes, which matters for names with accents.
        sqlite3_bind_text(s, index, value.data(), int(value.size()), SQLITE_TRANSIENT);
    }

    // A reference, not a copy: the vector made in main has to outlive this object.
    const std::vector<ProductRow>& m_rows;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_product = nullptr;
    sqlite3_stmt* m_op = nullptr;
    // Kept as ready-made strings so that no timed insert has to build them.
    const std::string biz = "biz-1", unit = "u", two = "2", cat = "cat-1", img = "https://img/x.jpg",
                      user = "user-1", kind = "create_sale",
                      payload = R"({"p_business":"biz-1","p_items":[]})", pending = "pending";
};

// One side's figures for one round.
struct Times {
    // The millisecond fields are sums over all the slices of a round; they are divided by the
    // number of operations only when printed.
    double mirrorMs = 0;
    double outboxMs = 0;
    bench::DiskSyncs outboxSyncs;
    // The probe: the same inserts, the layer's timed inside the database thread, the plain side's beside
    // them.
    double probeMs = 0;
    // Filled for the layer alone; the plain side has no database thread and leaves it at zero.
    double probeWorkerMs = 0;
    bench::DiskSyncs probeSyncs;
};

double msSince(const QElapsedTimer& timer) {
    // Works from nanoseconds because a single queued operation can take a fraction of a
    // millisecond, which whole milliseconds would lose.
    return double(timer.nsecsElapsed()) / 1e6;
}

// Times one slice of work on each side, in the order given, adding the elapsed milliseconds to `plainMs` and
// `layerMs`.
template <typename Plain, typename Layer>
QCoro::Task<> timedPair(bool plainFirst, double& plainMs, double& layerMs, Plain plain, Layer layer) {
    // Both callables are taken by value, so they live in this coroutine's frame while the layer's
    // turn is suspended. The layer's time therefore runs until the event loop resumes it.
    QElapsedTimer timer;
    for (int turn = 0; turn < 2; ++turn) {
        // With plainFirst false, turn 0 compares true with false and goes to the layer, then turn
        // 1 compares false with false and goes to the plain side.
        const bool plainTurn = (turn == 0) == plainFirst;
        timer.start();
        if (plainTurn)
            plain();
        else
            co_await layer();
        (plainTurn ? plainMs : layerMs) += msSince(timer);
    }
}

QCoro::Task<> runRound(int round, const std::vector<ProductRow>& rows, Times& plain, Times& layer) {
    // Declared before the two sides so that it is destroyed after them, once their files are
    // closed.
    QTemporaryDir dir;
    const QString plainPath = dir.filePath(QStringLiteral("plain.sqlite"));
    const QString layerPath = dir.filePath(QStringLiteral("verallo.sqlite"));
    PlainSide plainSide(plainPath, rows);
    LayerSide layerSide(layerPath, rows);
    co_await layerSide.open();
    // One check is enough, as every round sets up its files in the same way.
    if (round == 0) {
        const std::string plainSettings = plainSide.settings(), layerSettings = co_await layerSide.settings();
        if (plainSettings != layerSettings) {
            std::fprintf(stderr, "bench_database: the files differ:\n  AppDatabase  %s\n  plain SQLite %s\n",
                         layerSettings.c_str(), plainSettings.c_str());
            std::exit(1);
        }
        std::printf("file settings of both sides: %s\n", layerSettings.c_str());
    }
    for (int page = 0; page < productCount / pageSize; ++page) {
        // Adding the round flips the starting side between rounds too: page 0 starts with the
        // plain side in round 0 and with the layer in round 1.
        co_await timedPair((page + round) % 2 == 0, plain.mirrorMs, layer.mirrorMs,
                           [&] { plainSide.writePage(page); }, [&] { return layerSide.writePage(page); });
    }

    // Operation by operation, the order changing each time: a stretch of slow disk falls on both sides alike.
    const auto syncsOf = [](const QString& path) { return bench::diskSyncs(path.toStdString()); };
    // Taken after the mirror pages, so that subtracting these counts leaves their syncs out of the
    // outbox figures.
    bench::DiskSyncs plainBefore = syncsOf(plainPath), layerBefore = syncsOf(layerPath);
    for (int i = 0; i < opCount; ++i) {
        const QString id = QStringLiteral("op-%1").arg(i);
        // Converted ahead of the timed pair, so the plain side is not charged for it.
        const std::string plainId = id.toStdString();
        co_await timedPair((i + round) % 2 == 0, plain.outboxMs, layer.outboxMs,
                           [&] { plainSide.enqueue(plainId); }, [&] { return layerSide.enqueue(id); });
    }
    plain.outboxSyncs = syncsOf(plainPath) - plainBefore;
    layer.outboxSyncs = syncsOf(layerPath) - layerBefore;

    plainBefore = syncsOf(plainPath);
    layerBefore = syncsOf(layerPath);
    for (int i = 0; i < opCount; ++i) {
        // A different prefix from the first loop, since these rows join the same table and must
        // not repeat an id.
        const QString id = QStringLiteral("probe-%1").arg(i);
        const std::string plainId = id.toStdString();
        co_await timedPair(
            (i + round) % 2 == 0, plain.probeMs, layer.probeMs, [&] { plainSide.enqueue(plainId); },
            [&]() -> QCoro::Task<> { layer.probeWorkerMs += double(co_await layerSide.probe(id)) / 1e6; });
    }
    plain.probeSyncs = syncsOf(plainPath) - plainBefore;
    layer.probeSyncs = syncsOf(layerPath) - layerBefore;
    co_await layerSide.close();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bench::countDiskSyncs();
    // An optional first argument sets the number of rounds (1 for a profiler run).
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : defaultRounds;
    const auto rows = productRows();
    std::vector<Times> plainRounds, layerRounds;
    std::vector<double> mirrorRatios, outboxRatios;
    // Named, not called on the spot, because the coroutine keeps using the lambda's captures each
    // time it resumes.
    const auto allRounds = [&]() -> QCoro::Task<> {
        try {
            for (int round = 0; round < rounds; ++round) {
                Times plain, layer;
                co_await runRound(round, rows, plain, layer);
                plainRounds.push_back(plain);
                layerRounds.push_back(layer);
                // Divided within the round, so a machine that slows both sides alike leaves it
                // unchanged: 30 over 20 ms and 90 over 60 ms both give 1.5.
                mirrorRatios.push_back(layer.mirrorMs / plain.mirrorMs);
                outboxRatios.push_back(layer.outboxMs / plain.outboxMs);
                std::printf(
                    "round %2d: mirror %6.1f ms vs plain %6.1f ms (%.2f); outbox %7.1f ms vs plain %7.1f ms "
                    "(%.2f)\n",
                    round + 1, layer.mirrorMs, plain.mirrorMs, mirrorRatios.back(), layer.outboxMs,
                    plain.outboxMs, outboxRatios.back());
                std::fflush(stdout);
            }
            QCoreApplication::exit(0);
        } catch (const std::exception& e) {
            // Handled here because nothing awaits this coroutine: an exception leaving it would
            // not reach main, and the event loop would go on running.
            std::fprintf(stderr, "bench_database: %s\n", e.what());
            QCoreApplication::exit(1);
        }
    };
    // Runs on the application's event loop, which the database's replies resume.
    auto running = allRounds();
    if (app.exec() != 0)
        return 1;
    // The median over the rounds of one figure of a side.
    const auto med = [](const std::vector<Times>& side, auto figure) {
        std::vector<double> values;
        for (const Times& t : side)
            values.push_back(figure(t));
        return median(values);
    };
    const auto perOp = [](double ms) { return ms / opCount; };
    const double mirrorRatio = median(mirrorRatios), outboxRatio = median(outboxRatios);
    const auto [mirrorLow, mirrorHigh] = bench::quartiles(mirrorRatios);
    const auto [outboxLow, outboxHigh] = bench::quartiles(outboxRatios);
    // Judges the unrounded ratio, so 1.304 against a goal of 1.3 prints as 1.30 and still reads
    // "not met".
    const auto verdict = [](double ratio, double goal) { return ratio <= goal ? "met" : "not met"; };

    std::printf(
        "\nmedians of %d rounds; a ratio is the median of the rounds' ratios (the middle half of them "
        "in brackets)\n",
        rounds);
    std::printf("mirror, %d products in pages of %d: AppDatabase %.1f ms, plain SQLite %.1f ms\n",
                productCount, pageSize, med(layerRounds, [](const Times& t) { return t.mirrorMs; }),
                med(plainRounds, [](const Times& t) { return t.mirrorMs; }));
    std::printf("outbox, %d queued operations:        AppDatabase %.1f ms, plain SQLite %.1f ms\n", opCount,
                med(layerRounds, [](const Times& t) { return t.outboxMs; }),
                med(plainRounds, [](const Times& t) { return t.outboxMs; }));
    std::printf("outbox, per queued operation:\n");
    std::printf("  disk syncs:   AppDatabase %.3f (waited %.3f ms), plain SQLite %.3f (waited %.3f ms)\n",
                med(layerRounds, [](const Times& t) { return double(t.outboxSyncs.count) / opCount; }),
                med(layerRounds, [&](const Times& t) { return perOp(t.outboxSyncs.ms); }),
                med(plainRounds, [](const Times& t) { return double(t.outboxSyncs.count) / opCount; }),
                med(plainRounds, [&](const Times& t) { return perOp(t.outboxSyncs.ms); }));
    std::printf("  enqueue:      AppDatabase %.3f ms, plain SQLite %.3f ms\n",
                med(layerRounds, [&](const Times& t) { return perOp(t.outboxMs); }),
                med(plainRounds, [&](const Times& t) { return perOp(t.outboxMs); }));
    const double probe = med(layerRounds, [&](const Times& t) { return perOp(t.probeMs); });
    const double worker = med(layerRounds, [&](const Times& t) { return perOp(t.probeWorkerMs); });
    // Subtracted round by round before taking the median, so the printed parts need not add up
    // exactly. Rounds of 1.0 - 0.6, 1.2 - 0.9 and 1.5 - 0.7 give medians of 1.2, 0.7 and 0.4.
    const double handOff =
        med(layerRounds, [&](const Times& t) { return perOp(t.probeMs - t.probeWorkerMs); });
    std::printf("  the same insert through AppDatabase::run, timed in the database thread:\n");
    std::printf(
        "    %.3f ms = statement and commit %.3f ms (disk syncs %.3f ms) + hand-off both ways %.3f ms\n",
        probe, worker, med(layerRounds, [&](const Times& t) { return perOp(t.probeSyncs.ms); }), handOff);
    std::printf("    plain SQLite beside it: %.3f ms (disk syncs %.3f ms)\n",
                med(plainRounds, [&](const Times& t) { return perOp(t.probeMs); }),
                med(plainRounds, [&](const Times& t) { return perOp(t.probeSyncs.ms); }));
    std::printf("mirror ratio %.2f [%.2f-%.2f], goal <= 1.5: %s\n", mirrorRatio, mirrorLow, mirrorHigh,
                verdict(mirrorRatio, 1.5));
    std::printf("outbox ratio %.2f [%.2f-%.2f], goal <= 1.3: %s\n", outboxRatio, outboxLow, outboxHigh,
                verdict(outboxRatio, 1.3));
    // A missed goal shows in the text alone; the exit code is 1 just for a run that failed.
    return 0;
}

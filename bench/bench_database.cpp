// Writes a 10,000-product mirror in pages of 1,000 and queues 1,000 outbox operations through AppDatabase,
// and does the same writes with the plain sqlite3 C API on a file with the same schema and settings (WAL,
// synchronous FULL), the two taking turns slice by slice; prints both times, their ratio, the disk syncs per
// queued operation of each side and where the layer's time per queued operation goes.

#include "bench_support.h"
#include "core/database/app_database.h"
#include "core/database/schema.h"
#include "features/products/data/product_mirror.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

using namespace verallo;
using verallo::bench::median;

namespace {

constexpr int productCount = 10000;
constexpr int pageSize = 1000;
constexpr int opCount = 1000;
constexpr int opSlice = 50;
constexpr int defaultRounds = 15;

// Waits the way the application does: the UI thread sleeps in its event loop until the reply arrives. (A
// polling loop would keep a core busy and, on a loaded machine, take it from the database thread.)
template <typename T> T await(QCoro::Task<T> task) {
    auto future = SharedFuture<T>::start(std::move(task));
    if (!future.isReady()) {
        QEventLoop loop;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, [&loop] { loop.exit(1); });
        guard.start(std::chrono::minutes(5));
        future.onComplete([&loop] { loop.quit(); });
        if (loop.exec() != 0)
            throw std::runtime_error("timed out");
    }
    if constexpr (std::is_void_v<T>)
        future.result();
    else
        return future.result();
}

struct ProductRow {
    std::string id, name, sku, price, stock;
};

std::vector<ProductRow> productRows() {
    std::vector<ProductRow> rows;
    for (int i = 0; i < productCount; ++i) {
        rows.push_back({"prod-" + std::to_string(i), "Producto número " + std::to_string(i),
                        "SKU" + std::to_string(100000 + i), std::to_string(10 + i % 90) + ".50",
                        std::to_string(i % 37) + ".250"});
    }
    return rows;
}

const QDateTime updated = QDateTime::fromSecsSinceEpoch(1765800000, Qt::UTC);

// The two sides of one round: both files are open at once and the same slice of work (a page, a run of
// queued operations) is done by one side and then the other, the order changing from slice to slice. Each
// slice pair meets the same disk conditions, which keeps the ratio steady on a busy machine.
class LayerSide {
public:
    LayerSide(const QString& path, const std::vector<ProductRow>& rows) : m_db(path) {
        await(m_db.getValue(QStringLiteral("warm-up"))); // opening and schema creation are not timed
        for (int start = 0; start < productCount; start += pageSize) {
            QList<LocalProductChanges> page;
            for (int i = start; i < start + pageSize; ++i) {
                const auto& r = rows[size_t(i)];
                page.push_back(LocalProductChanges::insert(
                    QString::fromStdString(r.id), QStringLiteral("biz-1"), QString::fromStdString(r.name),
                    QStringLiteral("u"), false, Decimal::parse(r.price), Decimal::parse(r.stock), Decimal(2),
                    true, updated, QString::fromStdString(r.sku), QStringLiteral("cat-1"),
                    QStringLiteral("https://img/x.jpg"), true, Value<Decimal>::null()));
            }
            m_pages.push_back(page);
        }
    }
    ~LayerSide() { await(m_db.close()); }

    void writePage(int page) { await(ProductMirror(m_db).upsert(m_pages[page])); }
    // A round trip to the database thread and back with next to no work: what every call pays for the
    // hand-off.
    void handOff() { await(m_db.customSelect(QStringLiteral("SELECT 1"), {})); }
    void enqueue(int i) {
        await(m_db.enqueue(OutboxOpChanges::insert(QStringLiteral("op-%1").arg(i), QStringLiteral("biz-1"),
                                                   QStringLiteral("user-1"), QStringLiteral("create_sale"),
                                                   QStringLiteral(R"({"p_business":"biz-1","p_items":[]})"),
                                                   updated, updated)));
    }

private:
    AppDatabase m_db;
    QList<QList<LocalProductChanges>> m_pages;
};

class PlainSide {
public:
    PlainSide(const QString& path, const std::vector<ProductRow>& rows) : m_rows(rows) {
        check(sqlite3_open(path.toUtf8().constData(), &m_db));
        exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;");
        for (const auto& statement : creationStatements())
            exec(statement.toUtf8().constData());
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
    ~PlainSide() {
        sqlite3_finalize(m_product);
        sqlite3_finalize(m_op);
        sqlite3_close(m_db);
    }

    void writePage(int page) {
        exec("BEGIN IMMEDIATE");
        for (int i = page * pageSize; i < (page + 1) * pageSize; ++i) {
            const auto& r = m_rows[size_t(i)];
            sqlite3_reset(m_product);
            text(m_product, 1, r.id);
            text(m_product, 2, biz);
            text(m_product, 3, r.name);
            text(m_product, 4, r.sku);
            text(m_product, 5, cat);
            text(m_product, 6, img);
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
        exec("COMMIT");
    }
    void enqueue(int i) {
        sqlite3_reset(m_op);
        text(m_op, 1, "op-" + std::to_string(i));
        text(m_op, 2, biz);
        text(m_op, 3, user);
        text(m_op, 4, kind);
        text(m_op, 5, payload);
        text(m_op, 6, pending);
        sqlite3_bind_int64(m_op, 7, 1765800000);
        sqlite3_bind_int64(m_op, 8, 1765800000);
        check(sqlite3_step(m_op));
    }

private:
    void check(int rc) const {
        if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
            throw std::runtime_error(sqlite3_errmsg(m_db));
    }
    void exec(const char* sql) const { check(sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr)); }
    static void text(sqlite3_stmt* s, int index, const std::string& value) {
        sqlite3_bind_text(s, index, value.data(), int(value.size()), SQLITE_TRANSIENT);
    }

    const std::vector<ProductRow>& m_rows;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_product = nullptr;
    sqlite3_stmt* m_op = nullptr;
    const std::string biz = "biz-1", unit = "u", two = "2", cat = "cat-1", img = "https://img/x.jpg",
                      user = "user-1", kind = "create_sale",
                      payload = R"({"p_business":"biz-1","p_items":[]})", pending = "pending";
};

struct Times {
    double mirrorMs = 0;
    double outboxMs = 0;
    std::uint64_t outboxSyncs = 0;
    double handOffMs = 0;
};

// Times `slice` on each side, in the order given, adding the elapsed milliseconds to `plainMs` and `layerMs`.
template <typename Fn> void timedPair(bool plainFirst, double& plainMs, double& layerMs, Fn&& slice) {
    QElapsedTimer timer;
    for (int turn = 0; turn < 2; ++turn) {
        const bool plainTurn = (turn == 0) == plainFirst;
        timer.start();
        slice(plainTurn);
        (plainTurn ? plainMs : layerMs) += double(timer.nsecsElapsed()) / 1e6;
    }
}

void runRound(int round, const std::vector<ProductRow>& rows, Times& plain, Times& layer) {
    QTemporaryDir dir;
    const QString plainPath = dir.filePath(QStringLiteral("plain.sqlite"));
    const QString layerPath = dir.filePath(QStringLiteral("verallo.sqlite"));
    PlainSide plainSide(plainPath, rows);
    LayerSide layerSide(layerPath, rows);
    for (int page = 0; page < productCount / pageSize; ++page) {
        timedPair((page + round) % 2 == 0, plain.mirrorMs, layer.mirrorMs,
                  [&](bool plainTurn) { plainTurn ? plainSide.writePage(page) : layerSide.writePage(page); });
    }
    const std::uint64_t plainBefore = bench::diskSyncs(plainPath.toStdString());
    const std::uint64_t layerBefore = bench::diskSyncs(layerPath.toStdString());
    for (int start = 0; start < opCount; start += opSlice) {
        timedPair((start / opSlice + round) % 2 == 0, plain.outboxMs, layer.outboxMs, [&](bool plainTurn) {
            for (int i = start; i < start + opSlice; ++i)
                plainTurn ? plainSide.enqueue(i) : layerSide.enqueue(i);
        });
    }
    plain.outboxSyncs = bench::diskSyncs(plainPath.toStdString()) - plainBefore;
    layer.outboxSyncs = bench::diskSyncs(layerPath.toStdString()) - layerBefore;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < opCount; ++i)
        layerSide.handOff();
    layer.handOffMs = double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bench::countDiskSyncs();
    // An optional first argument sets the number of rounds (1 for a profiler run).
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : defaultRounds;
    const auto rows = productRows();
    std::vector<double> layerMirror, layerOutbox, plainMirror, plainOutbox, mirrorRatios, outboxRatios,
        layerSyncs, plainSyncs, handOffs;
    for (int round = 0; round < rounds; ++round) {
        Times plain, layer;
        runRound(round, rows, plain, layer);
        plainMirror.push_back(plain.mirrorMs);
        plainOutbox.push_back(plain.outboxMs);
        layerMirror.push_back(layer.mirrorMs);
        layerOutbox.push_back(layer.outboxMs);
        mirrorRatios.push_back(layer.mirrorMs / plain.mirrorMs);
        outboxRatios.push_back(layer.outboxMs / plain.outboxMs);
        layerSyncs.push_back(double(layer.outboxSyncs) / opCount);
        plainSyncs.push_back(double(plain.outboxSyncs) / opCount);
        handOffs.push_back(layer.handOffMs);
        std::printf("round %d: mirror %.1f ms vs plain %.1f ms; outbox %.1f ms vs plain %.1f ms\n", round + 1,
                    layer.mirrorMs, plain.mirrorMs, layer.outboxMs, plain.outboxMs);
    }
    const double lm = median(layerMirror), pm = median(plainMirror), lo = median(layerOutbox),
                 po = median(plainOutbox), mirrorRatio = median(mirrorRatios),
                 outboxRatio = median(outboxRatios);
    const double handOff = median(handOffs);
    const auto verdict = [](double ratio, double goal) { return ratio <= goal ? "met" : "not met"; };
    std::printf(
        "\nmedians of %d rounds (ratio: median of the rounds' ratios; goals: mirror <= 1.5, outbox <= 1.3)\n",
        rounds);
    // Disk flush times vary from round to round; the ratio of each round, whose two sides took turns on the
    // same slices, is the steadier figure.
    std::printf(
        "mirror, %d products in pages of %d: AppDatabase %.1f ms, plain SQLite %.1f ms, ratio %.2f (%s)\n",
        productCount, pageSize, lm, pm, mirrorRatio, verdict(mirrorRatio, 1.5));
    std::printf(
        "outbox, %d queued operations:        AppDatabase %.1f ms, plain SQLite %.1f ms, ratio %.2f (%s)\n",
        opCount, lo, po, outboxRatio, verdict(outboxRatio, 1.3));
    std::printf("outbox, per queued operation:\n");
    std::printf("  disk syncs:        AppDatabase %.2f, plain SQLite %.2f\n", median(layerSyncs),
                median(plainSyncs));
    std::printf("  AppDatabase:       %.3f ms = thread hand-off %.3f ms + statement and commit %.3f ms\n",
                lo / opCount, handOff / opCount, (lo - handOff) / opCount);
    std::printf("  plain SQLite:      %.3f ms (statement and commit)\n", po / opCount);
    return 0;
}

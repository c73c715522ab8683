// Writes a 10,000-product mirror in pages of 1,000 and queues 1,000 outbox operations through AppDatabase,
// then does the same writes with the plain sqlite3 C API on a file with the same schema and settings (WAL,
// synchronous FULL), and prints both times and their ratio.

#include "core/database/app_database.h"
#include "core/database/schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

using namespace verallo;

namespace {

constexpr int productCount = 10000;
constexpr int pageSize = 1000;
constexpr int opCount = 1000;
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

void check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

struct Times {
    double mirrorMs = 0;
    double outboxMs = 0;
};

Times runLayer(const QString& path, const std::vector<ProductRow>& rows) {
    AppDatabase db(path);
    await(db.getValue(QStringLiteral("warm-up"))); // opening and schema creation are not timed
    QList<QList<LocalProductsCompanion>> pages;
    for (int start = 0; start < productCount; start += pageSize) {
        QList<LocalProductsCompanion> page;
        for (int i = start; i < start + pageSize; ++i) {
            const auto& r = rows[size_t(i)];
            page.push_back(LocalProductsCompanion::insert(
                QString::fromStdString(r.id), QStringLiteral("biz-1"), QString::fromStdString(r.name),
                QStringLiteral("u"), false, Decimal::parse(r.price), Decimal::parse(r.stock), Decimal(2),
                true, updated, QString::fromStdString(r.sku), QStringLiteral("cat-1"),
                QStringLiteral("https://img/x.jpg"), true, Value<Decimal>::null()));
        }
        pages.push_back(page);
    }
    Times t;
    QElapsedTimer timer;
    timer.start();
    for (const auto& page : pages)
        await(db.upsertProducts(page));
    t.mirrorMs = double(timer.nsecsElapsed()) / 1e6;

    timer.restart();
    for (int i = 0; i < opCount; ++i) {
        const QString id = QStringLiteral("op-%1").arg(i);
        await(db.enqueue(OutboxOpsCompanion::insert(
            id, QStringLiteral("biz-1"), QStringLiteral("user-1"), QStringLiteral("create_sale"),
            QStringLiteral(R"({"p_business":"biz-1","p_items":[]})"), updated, updated)));
    }
    t.outboxMs = double(timer.nsecsElapsed()) / 1e6;
    await(db.close());
    return t;
}

Times runPlain(const QString& path, const std::vector<ProductRow>& rows) {
    sqlite3* db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db);
    check(
        sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;", nullptr, nullptr, nullptr),
        db);
    for (const auto& statement : creationStatements())
        check(sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, nullptr), db);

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
    sqlite3_stmt* product = nullptr;
    check(sqlite3_prepare_v2(db, upsert, -1, &product, nullptr), db);
    auto text = [&](sqlite3_stmt* s, int index, const std::string& value) {
        sqlite3_bind_text(s, index, value.data(), int(value.size()), SQLITE_TRANSIENT);
    };
    const std::string biz = "biz-1", unit = "u", two = "2", cat = "cat-1", img = "https://img/x.jpg";

    Times t;
    QElapsedTimer timer;
    timer.start();
    for (int start = 0; start < productCount; start += pageSize) {
        check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db);
        for (int i = start; i < start + pageSize; ++i) {
            const auto& r = rows[size_t(i)];
            sqlite3_reset(product);
            text(product, 1, r.id);
            text(product, 2, biz);
            text(product, 3, r.name);
            text(product, 4, r.sku);
            text(product, 5, cat);
            text(product, 6, img);
            sqlite3_bind_int64(product, 7, 1);
            text(product, 8, unit);
            sqlite3_bind_int64(product, 9, 0);
            text(product, 10, r.price);
            text(product, 11, r.stock);
            text(product, 12, two);
            sqlite3_bind_null(product, 13);
            sqlite3_bind_int64(product, 14, 1);
            sqlite3_bind_int64(product, 15, 1765800000);
            check(sqlite3_step(product), db);
        }
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    }
    t.mirrorMs = double(timer.nsecsElapsed()) / 1e6;

    sqlite3_stmt* op = nullptr;
    check(sqlite3_prepare_v2(db,
                             R"(INSERT INTO "outbox_ops" ("id", "business_id", "user_id", "kind", "payload",
                                "status", "created_at", "updated_at") VALUES (?, ?, ?, ?, ?, ?, ?, ?))",
                             -1, &op, nullptr),
          db);
    const std::string user = "user-1", kind = "create_sale",
                      payload = R"({"p_business":"biz-1","p_items":[]})", pending = "pending";
    timer.restart();
    for (int i = 0; i < opCount; ++i) {
        sqlite3_reset(op);
        text(op, 1, "op-" + std::to_string(i));
        text(op, 2, biz);
        text(op, 3, user);
        text(op, 4, kind);
        text(op, 5, payload);
        text(op, 6, pending);
        sqlite3_bind_int64(op, 7, 1765800000);
        sqlite3_bind_int64(op, 8, 1765800000);
        check(sqlite3_step(op), db);
    }
    t.outboxMs = double(timer.nsecsElapsed()) / 1e6;
    sqlite3_finalize(product);
    sqlite3_finalize(op);
    sqlite3_close(db);
    return t;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // An optional first argument sets the number of rounds (1 for a profiler run).
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : defaultRounds;
    const auto rows = productRows();
    std::vector<double> layerMirror, layerOutbox, plainMirror, plainOutbox, mirrorRatios, outboxRatios;
    for (int round = 0; round < rounds; ++round) {
        QTemporaryDir dir;
        // Alternate which side goes first so that neither always meets a warmer disk cache.
        Times plain, layer;
        if (round % 2 == 0) {
            plain = runPlain(dir.filePath(QStringLiteral("plain.sqlite")), rows);
            layer = runLayer(dir.filePath(QStringLiteral("verallo.sqlite")), rows);
        } else {
            layer = runLayer(dir.filePath(QStringLiteral("verallo.sqlite")), rows);
            plain = runPlain(dir.filePath(QStringLiteral("plain.sqlite")), rows);
        }
        plainMirror.push_back(plain.mirrorMs);
        plainOutbox.push_back(plain.outboxMs);
        layerMirror.push_back(layer.mirrorMs);
        layerOutbox.push_back(layer.outboxMs);
        mirrorRatios.push_back(layer.mirrorMs / plain.mirrorMs);
        outboxRatios.push_back(layer.outboxMs / plain.outboxMs);
        std::printf("round %d: mirror %.1f ms vs plain %.1f ms; outbox %.1f ms vs plain %.1f ms\n", round + 1,
                    layer.mirrorMs, plain.mirrorMs, layer.outboxMs, plain.outboxMs);
    }
    const double lm = median(layerMirror), pm = median(plainMirror), lo = median(layerOutbox),
                 po = median(plainOutbox);
    std::printf("\nmedians of %d rounds (ratio: median of the rounds' ratios; goal <= 1.5)\n", rounds);
    // Disk flush times vary from round to round; the ratio of each round is the steadier figure.
    std::printf("mirror, %d products in pages of %d: AppDatabase %.1f ms, plain SQLite %.1f ms, ratio %.2f\n",
                productCount, pageSize, lm, pm, median(mirrorRatios));
    std::printf(
        "outbox, %d queued operations:        AppDatabase %.1f ms, plain SQLite %.1f ms, ratio %.2f\n",
        opCount, lo, po, median(outboxRatios));
    return 0;
}

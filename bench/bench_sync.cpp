// Syncs 1,000 queued sales per round through SyncService against the test backend on loopback, and beside it
// does the same durable work by hand: the same sales queued in a plain SQLite file with the same schema and
// settings (WAL, synchronous FULL; checked, not assumed), posted with a plain QNetworkAccessManager loop one
// after the other, each row claimed before its post in the transaction that stores the previous row's answer
// (a claim must be on disk before the post, or a withdrawal could race it). The sales go in slices of 250,
// the two sides taking turns slice by slice, the order changing each time, so that a slow stretch of the disk
// or the processors falls on both; prints the medians of both times, the disk syncs per sale of each side and
// the median ratio of the slices against its goal.

#include "bench_support.h"
#include "core/backend/backend_auth.h"
#include "core/backend/backend_client.h"
#include "core/backend/session_store.h"
#include "core/database/app_database.h"
#include "core/database/schema.h"
#include "core/sync/sync_service.h"
#include "features/outbox_kinds.h"
#include "support/backend/demo_shop.h"
#include "support/backend/outbox_procedures.h"
#include "support/backend/test_backend.h"
#include "support/test_client.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <malloc.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <stdexcept>
#include <vector>

using namespace verallo;
using verallo::bench::median;

namespace {

constexpr int saleCount = 1000;
// Sales per forced pass: small enough for the two sides' turns to be close in time, large enough that what a
// pass does once whatever it sends (the refreshes after it, the time of the last good sync) stays a small
// part of the figure.
constexpr int sliceSize = 250;
constexpr int defaultRounds = 15;

// Waits the way the application does: the thread sleeps in its event loop until the work is done. (A polling
// loop around processEvents(flags, ms) never blocks, keeps a core busy and, on a loaded machine, takes it
// from the database thread and the backend.) Returns false when the guard fires.
bool runLoop(const std::function<void(QEventLoop&)>& begin) {
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, [&loop] { loop.exit(1); });
    guard.start(std::chrono::minutes(5));
    begin(loop);
    const bool finished = loop.exec() == 0;
    // Objects handed to deleteLater outside any loop level would otherwise pile up through the whole run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return finished;
}

template <typename T> T await(QCoro::Task<T> task) {
    auto future = SharedFuture<T>::start(std::move(task));
    if (!future.isReady()) {
        // The callback may outlive a loop that timed out.
        auto loopAlive = std::make_shared<QEventLoop*>(nullptr);
        const bool finished = runLoop([&](QEventLoop& loop) {
            *loopAlive = &loop;
            future.onComplete([loopAlive] {
                if (*loopAlive)
                    (*loopAlive)->quit();
            });
        });
        *loopAlive = nullptr;
        if (!finished)
            throw std::runtime_error("timed out");
    }
    if constexpr (std::is_void_v<T>)
        future.result();
    else
        return future.result();
}

Json salePayload(const DemoShop& shop, const std::string& productId, const QString& key) {
    return Json{
        {"p_business", sstr(shop.businessId)},
        {"p_idempotency_key", sstr(key)},
        {"p_items", Json::array({Json{
                        {"product_id", productId}, {"quantity", "1"}, {"expected_unit_price_cup", "180"}}})},
        {"p_discount_cup", "0"},
        {"p_payment_method", "cup_cash"},
        {"p_payment_status", "paid"},
        {"p_notes", nullptr},
        {"p_exchange_rate_id", nullptr},
        {"p_sold_at", nullptr}};
}

QString newKey() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The least durable bookkeeping a correct outbox needs, written with the sqlite3 C API: rows queued as
// pending, read back in queue order, and per row one transaction that stores the previous row's answer and
// claims this one.
class PlainOutbox {
public:
    explicit PlainOutbox(const QString& path) {
        check(sqlite3_open(path.toUtf8().constData(), &m_db));
        exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;");
        for (const auto& statement : creationStatements())
            exec(statement.toUtf8().constData());
        prepare(R"(INSERT INTO "outbox_ops" ("id", "business_id", "user_id", "kind", "payload", "status",
                    "created_at", "updated_at") VALUES (?, 'biz', 'user', 'create_sale', ?, 'pending', ?, ?))",
                m_insert);
        prepare(R"(SELECT "id", "payload" FROM "outbox_ops" WHERE "status" = 'pending'
                    ORDER BY "created_at", "rowid")",
                m_due);
        prepare(R"(UPDATE "outbox_ops" SET "status" = 'synced', "last_error" = NULL, "result" = ?,
                    "updated_at" = ? WHERE "id" = ?)",
                m_answer);
        prepare(R"(UPDATE "outbox_ops" SET "status" = 'syncing', "updated_at" = ?
                    WHERE "id" = ? AND "status" = 'pending')",
                m_claim);
    }
    ~PlainOutbox() {
        for (sqlite3_stmt* s : {m_insert, m_due, m_answer, m_claim})
            sqlite3_finalize(s);
        sqlite3_close(m_db);
    }

    std::string settings() const {
        return bench::fileSettings(
            [this](const std::string& name) { return bench::plainPragma(m_db, name); });
    }

    void enqueue(const std::string& id, const std::string& payload) {
        sqlite3_reset(m_insert);
        text(m_insert, 1, id);
        text(m_insert, 2, payload);
        sqlite3_bind_int64(m_insert, 3, std::time(nullptr));
        sqlite3_bind_int64(m_insert, 4, std::time(nullptr));
        check(sqlite3_step(m_insert));
    }

    // The pending rows in queue order: (id, payload).
    std::vector<std::pair<std::string, QByteArray>> due() {
        std::vector<std::pair<std::string, QByteArray>> rows;
        sqlite3_reset(m_due);
        while (sqlite3_step(m_due) == SQLITE_ROW) {
            rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(m_due, 0)),
                              QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(m_due, 1)),
                                         sqlite3_column_bytes(m_due, 1)));
        }
        return rows;
    }

    // One transaction: `answered` (if any) marked synced with its answer, `next` (if any) claimed.
    void storeAndClaim(const std::string* answered, const QByteArray& answer, const std::string* next) {
        const sqlite3_int64 now = std::time(nullptr);
        exec("BEGIN IMMEDIATE");
        if (answered) {
            sqlite3_reset(m_answer);
            sqlite3_bind_text(m_answer, 1, answer.constData(), int(answer.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(m_answer, 2, now);
            text(m_answer, 3, *answered);
            check(sqlite3_step(m_answer));
        }
        if (next) {
            sqlite3_reset(m_claim);
            sqlite3_bind_int64(m_claim, 1, now);
            text(m_claim, 2, *next);
            check(sqlite3_step(m_claim));
        }
        exec("COMMIT");
    }

private:
    void check(int rc) const {
        if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
            throw std::runtime_error(sqlite3_errmsg(m_db));
    }
    void exec(const char* sql) const { check(sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr)); }
    void prepare(const char* sql, sqlite3_stmt*& statement) const {
        check(sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr));
    }
    static void text(sqlite3_stmt* s, int index, const std::string& value) {
        sqlite3_bind_text(s, index, value.data(), int(value.size()), SQLITE_TRANSIENT);
    }

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_insert = nullptr;
    sqlite3_stmt* m_due = nullptr;
    sqlite3_stmt* m_answer = nullptr;
    sqlite3_stmt* m_claim = nullptr;
};

// One side's time and the disk syncs it asked for.
struct Pass {
    double ms = 0;
    bench::DiskSyncs syncs;

    Pass& operator+=(const Pass& more) {
        ms += more.ms;
        syncs += more.syncs;
        return *this;
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bench::countDiskSyncs();
    registerOutboxKinds();
    // An optional first argument sets the number of rounds (1 for a profiler run).
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : defaultRounds;
    test::TestClient net;
    QTemporaryDir& folder = net.folder;
    TestBackend& backend = net.backend;
    if (net.port == 0) {
        std::fprintf(stderr, "bench_sync: cannot listen on loopback\n");
        return 1;
    }
    const DemoShop shop =
        seedDemoShop(backend, QStringLiteral("bench@verallo.test"), QStringLiteral("bench-pass"));
    installOutboxProcedures(backend);
    Json& product = backend.table(QStringLiteral("products"))[0];
    product["stock_quantity"] = 100000000;
    const std::string productId = product["id"].get<std::string>();

    BackendClient& client = *net.client;
    await(client.auth().signInWithPassword(shop.email, shop.password));

    const QString layerPath = folder.filePath(QStringLiteral("verallo.sqlite"));
    const QString plainPath = folder.filePath(QStringLiteral("plain.sqlite"));
    AppDatabase db(layerPath);
    PlainOutbox plainDb(plainPath);
    SyncService sync(db, client, std::make_shared<LifecycleSource>());
    QNetworkAccessManager http;

    const QByteArray bearer = "Bearer " + client.auth().currentSession()->accessToken.toUtf8();
    QNetworkRequest request(QUrl(backend.url() + QStringLiteral("/rpc/create_sale")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("authorization", bearer);

    // Run before every timed turn, untimed. The backend serves in this process and logs every request; the
    // log, and whatever the turn before freed, would otherwise be paid for by the next turn of either side:
    // the allocator sorts small freed blocks only when a larger block is next asked for (7-10 ms after a
    // slice of 250 sales, most of what a pass with nothing to send seemed to cost).
    const auto settleHeap = [&] {
        backend.clearLog();
        malloc_trim(0);
    };
    const auto layerSyncs = [&] { return bench::diskSyncs(layerPath.toStdString()); };
    const auto plainSyncs = [&] { return bench::diskSyncs(plainPath.toStdString()); };

    // One forced pass over `count` freshly queued sales (queueing is not timed).
    const auto timeSync = [&](int count = sliceSize) -> Pass {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (int i = 0; i < count; ++i) {
            const QString key = newKey();
            await(db.enqueue(
                OutboxOpChanges::insert(key, shop.businessId, shop.userId, QStringLiteral("create_sale"),
                                        qstr(salePayload(shop, productId, key).dump()), now, now)));
        }
        settleHeap();
        const bench::DiskSyncs syncsBefore = layerSyncs();
        QElapsedTimer timer;
        timer.start();
        const SyncReport report = await(sync.run(shop.businessId, true).task());
        const Pass pass{double(timer.nsecsElapsed()) / 1e6, layerSyncs() - syncsBefore};
        if (report.synced != count || report.offline) {
            std::fprintf(stderr, "bench_sync: pass sent %d of %d (offline %d)\n", report.synced, count,
                         int(report.offline));
            std::exit(1);
        }
        return pass;
    };

    // The same posts, one after the other, each sent from the previous one's answer inside one event loop,
    // with the same durable bookkeeping around them (queueing is not timed).
    const auto timePlain = [&]() -> Pass {
        for (int i = 0; i < sliceSize; ++i) {
            const QString key = newKey();
            Json payload = salePayload(shop, productId, key);
            payload["p_origin"] = "online";
            plainDb.enqueue(key.toStdString(), payload.dump());
        }
        settleHeap();
        const bench::DiskSyncs syncsBefore = plainSyncs();
        QElapsedTimer timer;
        timer.start();
        const auto rows = plainDb.due();
        size_t next = 0;
        QByteArray failure;
        std::function<void(QEventLoop&, const std::string*, const QByteArray&)> post =
            [&](QEventLoop& loop, const std::string* answered, const QByteArray& answer) {
                const auto& [id, body] = rows[next++];
                plainDb.storeAndClaim(answered, answer, &id);
                QNetworkReply* reply = http.post(request, body);
                QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply, sent = &id] {
                    reply->deleteLater();
                    const QByteArray answer = reply->readAll();
                    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
                        failure = answer;
                        loop.exit(2);
                    } else if (next < rows.size()) {
                        post(loop, sent, answer);
                    } else {
                        plainDb.storeAndClaim(sent, answer, nullptr);
                        loop.quit();
                    }
                });
            };
        const bool finished =
            rows.size() == size_t(sliceSize) && runLoop([&](QEventLoop& loop) { post(loop, nullptr, {}); });
        const Pass pass{double(timer.nsecsElapsed()) / 1e6, plainSyncs() - syncsBefore};
        if (!finished) {
            std::fprintf(stderr, "bench_sync: plain post failed: %s\n", failure.constData());
            std::exit(1);
        }
        return pass;
    };

    const std::string layerSettings = bench::fileSettings([&](const std::string& name) {
        const auto rows = await(db.customSelect(QStringLiteral("PRAGMA ") + QString::fromStdString(name)));
        return rows.isEmpty() || rows.front().isEmpty()
                   ? std::string()
                   : sqlValueText(rows.front().constBegin().value()).toStdString();
    });
    if (layerSettings != plainDb.settings()) {
        std::fprintf(stderr, "bench_sync: the files differ:\n  SyncService  %s\n  plain loop   %s\n",
                     layerSettings.c_str(), plainDb.settings().c_str());
        return 1;
    }
    std::printf("file settings of both sides: %s\n", layerSettings.c_str());

    // One round trip to the database thread with nothing to do there: what each of SyncService's database
    // steps pays on top of the statement itself (the plain loop runs its statements on its own thread).
    const auto timeHops = [&] {
        constexpr int hops = 50;
        std::vector<double> each;
        each.reserve(hops);
        QElapsedTimer timer;
        for (int i = 0; i < hops; ++i) {
            timer.start();
            await(db.run<int>([](Executor&) { return 0; }));
            each.push_back(double(timer.nsecsElapsed()) / 1e3);
        }
        return median(each);
    };

    // `ratios` has one ratio per slice: the two sides' turns at the same moment. A stall of the disk in one
    // turn moves one of them, and the median hardly.
    std::vector<double> syncMs, plainMs, ratios, roundRatios, syncSyncs, plainSyncCounts, emptyMs, emptySyncs,
        hopUs, syncFsyncMs, plainFsyncMs;
    for (int round = 0; round < rounds; ++round) {
        hopUs.push_back(timeHops());
        // What a pass costs whatever it sends (the refreshes after it, the time of the last good sync): shown
        // apart, not taken from the figures.
        const Pass empty = timeSync(0);
        emptyMs.push_back(empty.ms);
        emptySyncs.push_back(double(empty.syncs.count));
        Pass syncRound, plainRound;
        for (int slice = 0; slice < saleCount / sliceSize; ++slice) {
            Pass syncSlice, plainSlice;
            if ((slice + round) % 2 == 0) {
                syncSlice = timeSync();
                plainSlice = timePlain();
            } else {
                plainSlice = timePlain();
                syncSlice = timeSync();
            }
            ratios.push_back(syncSlice.ms / plainSlice.ms);
            syncRound += syncSlice;
            plainRound += plainSlice;
        }
        syncMs.push_back(syncRound.ms);
        plainMs.push_back(plainRound.ms);
        roundRatios.push_back(syncRound.ms / plainRound.ms);
        syncSyncs.push_back(double(syncRound.syncs.count) / saleCount);
        plainSyncCounts.push_back(double(plainRound.syncs.count) / saleCount);
        syncFsyncMs.push_back(syncRound.syncs.ms);
        plainFsyncMs.push_back(plainRound.syncs.ms);
        // What the layer adds per sale, beside what each sale's disk syncs and a bare hop to the database
        // thread cost in the same round: the parts that can move the ratio from one run to the next.
        std::printf(
            "round %2d: sync %7.1f ms, plain %7.1f ms, ratio %.2f; per sale: added %.3f ms, disk syncs "
            "waited %.3f / %.3f ms after %.0f / %.0f bytes written, database hop %.1f us\n",
            round + 1, syncRound.ms, plainRound.ms, roundRatios.back(),
            (syncRound.ms - plainRound.ms) / saleCount, syncRound.syncs.ms / saleCount,
            plainRound.syncs.ms / saleCount, double(syncRound.syncs.bytes) / saleCount,
            double(plainRound.syncs.bytes) / saleCount, hopUs.back());
        std::fflush(stdout);
    }

    const double syncMedian = median(syncMs), plainMedian = median(plainMs), ratio = median(ratios);
    const auto [low, high] = bench::quartiles(ratios);
    std::printf("%d queued sales per round in passes of %d, medians of %d rounds\n", saleCount, sliceSize,
                rounds);
    std::printf("  SyncService passes:     %8.1f ms (%.3f ms per sale, %.3f disk syncs per sale)\n",
                syncMedian, syncMedian / saleCount, median(syncSyncs));
    std::printf("  plain durable loop:     %8.1f ms (%.3f ms per sale, %.3f disk syncs per sale)\n",
                plainMedian, plainMedian / saleCount, median(plainSyncCounts));
    std::printf("  of SyncService's, a pass with nothing to send: %.1f ms, %.0f disk syncs (per pass of %d: "
                "%.3f ms and %.3f disk syncs per sale)\n",
                median(emptyMs), median(emptySyncs), sliceSize, median(emptyMs) / sliceSize,
                median(emptySyncs) / sliceSize);
    std::printf("  spread of the %d rounds' ratios: min %.2f, median %.2f, max %.2f\n", rounds,
                *std::min_element(roundRatios.begin(), roundRatios.end()), median(roundRatios),
                bench::maxOf(roundRatios));
    std::printf("  spread of the %zu slices' ratios:  min %.2f, median %.2f, max %.2f\n", ratios.size(),
                *std::min_element(ratios.begin(), ratios.end()), ratio, bench::maxOf(ratios));
    std::printf(
        "  per sale, medians of the rounds: disk syncs waited %.3f ms (SyncService) / %.3f ms (plain), "
        "a bare hop to the database thread %.1f us\n",
        median(syncFsyncMs) / saleCount, median(plainFsyncMs) / saleCount, median(hopUs));
    std::printf(
        "sync ratio %.2f [%.2f-%.2f] (median of the %zu slices' ratios, the middle half in brackets), "
        "goal <= 1.3: %s\n",
        ratio, low, high, ratios.size(), ratio <= 1.3 ? "met" : "not met");
    await(db.close());
    return 0;
}

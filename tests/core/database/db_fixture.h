#pragma once

#include "core/database/app_database.h"
#include "core/time/clock.h"
#include "support/event_loop.h"

#include <SQLiteCpp/Database.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace verallo::test {

// A database in a fresh folder, on a fake clock.
class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_db = std::make_unique<AppDatabase>(path());
    }
    void TearDown() override {
        if (m_db)
            await(m_db->close());
        m_db.reset();
    }

    QString path() const { return m_dir.filePath(QStringLiteral("verallo.sqlite")); }
    AppDatabase& db() { return *m_db; }

    // Closes the current connection and opens the file anew.
    void reopen() {
        await(m_db->close());
        m_db = std::make_unique<AppDatabase>(path());
    }

    static QDateTime at(const QString& isoUtc) { return QDateTime::fromString(isoUtc, Qt::ISODate).toUTC(); }

    QTemporaryDir m_dir;
    FakeClock m_clock{at(QStringLiteral("2026-12-15T12:00:00Z"))};
    ScopedClock m_scopedClock{m_clock};
    std::unique_ptr<AppDatabase> m_db;
};

inline LocalProductChanges product(const QString& id, const QString& name, const QString& business = "b1") {
    return LocalProductChanges::insert(id, business, name, QStringLiteral("u"), false,
                                       Decimal::parse("10.50"), Decimal(5), Decimal(1), true,
                                       QDateTime::fromSecsSinceEpoch(1765800000, Qt::UTC));
}

// Writes each product in one batch, over an existing row of the same id.
inline QCoro::Task<> upsertAll(AppDatabase& db, QList<LocalProductChanges> products) {
    co_await db.batch([&products](Batch& batch) {
        for (const auto& row : products)
            batch.insertOnConflictUpdate(LocalProducts(), row);
    });
}

// The business's products as they change.
inline Stream<QList<LocalProduct>> productsOf(AppDatabase& db, const QString& business) {
    return db.watch(db.localProducts, Query{Col("business_id").eq(sqlText(business)), {}, std::nullopt});
}

// Collects what a stream emits.
template <typename T> struct Recorder {
    std::vector<T> values;
    CancelHandle subscription;

    void listen(const Stream<T>& stream) {
        subscription = stream.listen([this](const T& v) { values.push_back(v); });
    }
    bool waitFor(size_t count) {
        return runUntil([&] { return values.size() >= count; });
    }
    // Lets queued replies and notifications run so that an unexpected emission would show.
    void settle(AppDatabase& db) { await(db.customSelect(QStringLiteral("SELECT 1"))); }
};

} // namespace verallo::test

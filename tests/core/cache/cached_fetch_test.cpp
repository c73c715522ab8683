/*
 * Checks a fetch that saves a good answer under a key and gives back that copy, with the time it
 * was saved, when a later fetch fails in a passing way. Small coroutines play the server: they
 * answer with a given value or raise a given exception. The tests hand them to the fetch over a
 * temporary database and a fake clock, then compare the result with what is stored. Lasting
 * refusals and unreadable data must come out as exceptions instead of being covered by the copy.
 */
#include "core/backend/backend_errors.h"
#include "core/cache/cached_fetch.h"
#include "core/database/db_fixture.h"
#include "core/database/key_value_keys.h"

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

QCoro::Task<Json> answer(Json value) {
    co_return value;
}

QCoro::Task<Json> failure(std::exception_ptr error) {
    std::rethrow_exception(error);
    // Never reached, but it makes the function a coroutine: the exception is then kept in the task
    // and comes out where the task is awaited, as a failed request would.
    co_return Json();
}

QCoro::Task<std::vector<Json>> answerRows(std::vector<Json> rows) {
    co_return rows;
}

QCoro::Task<std::vector<Json>> failureRows(std::exception_ptr error) {
    std::rethrow_exception(error);
    co_return {};
}

class CachedFetchTest : public DatabaseTest {
protected:
    const QString key = QStringLiteral("sales:today");
    const Json rows = Json::array({Json{{"id", "s1"}, {"total", "120.50"}}});

    Cached<Json> fetchOk(const Json& value) {
        // The value is copied into the lambda and again into the coroutine's parameter, so the
        // running task does not depend on the caller's reference.
        return await(cachedFetch<Json>(db(), key, [value] { return answer(value); }));
    }
    template <typename E> Cached<Json> fetchFailing(E error) {
        // E is the exact type passed in, so the exception keeps it. A parameter of a base type
        // would cut it down, and the tests tell the types apart.
        auto thrown = std::make_exception_ptr(error);
        return await(cachedFetch<Json>(db(), key, [thrown] { return failure(thrown); }));
    }
};

} // namespace

TEST_F(CachedFetchTest, AFirstReadWithoutConnectionOrCopyRaisesTheConnectionError) {
    // With no copy to fall back on, the original exception comes through with its own type.
    EXPECT_THROW(fetchFailing(TransportException(QStringLiteral("Connection refused"))), TransportException);
}

TEST_F(CachedFetchTest, AFailedReadGivesTheLastCopyWithItsTime) {
    const QDateTime savedAt = m_clock.now();
    const Cached<Json> fresh = fetchOk(rows);
    EXPECT_EQ(fresh.value, rows);
    EXPECT_FALSE(fresh.savedAt.has_value());

    // The copy is a JSON object with the answer under "data" and the saving time under "at",
    // stored as text under the cache key's name.
    const Json stored = Json::parse(sstr(*await(db().getValue(kv::cache(key).name()))));
    EXPECT_EQ(stored["data"], rows);
    EXPECT_EQ(QDateTime::fromString(qstr(stored["at"].get<std::string>()), Qt::ISODateWithMs).toUTC(),
              savedAt);

    // An hour passes, so the copy's time (12:00) differs from the time of the failed read (13:00)
    // and a mix-up would show.
    m_clock.advance(Millis(3600 * 1000));
    const Cached<Json> copy = fetchFailing(TransportException(QStringLiteral("Network unreachable")));
    EXPECT_EQ(copy.value, rows);
    ASSERT_TRUE(copy.savedAt.has_value());
    EXPECT_EQ(copy.savedAt->toUTC(), savedAt);
    EXPECT_TRUE(copy.isStale());
}

TEST_F(CachedFetchTest, OnlyPermanentServerRefusalsAreRaisedOverACopy) {
    struct Row {
        const char* what;
        std::exception_ptr error;
        bool raised;
    };
    // The code decides: P0001 and 23505 are answers that a retry would not change, while a bare
    // HTTP 500, the connection class 08 and a time-out may pass and so yield the copy.
    const Row table[] = {
        {"business code",
         std::make_exception_ptr(PostgrestException(QStringLiteral("NOT_A_MEMBER"), "P0001")), true},
        {"lasting SQL state",
         std::make_exception_ptr(PostgrestException(QStringLiteral("duplicate"), "23505")), true},
        {"HTTP status only", std::make_exception_ptr(PostgrestException(QStringLiteral("Internal"), "500")),
         false},
        {"connection SQL class", std::make_exception_ptr(PostgrestException(QStringLiteral("gone"), "08006")),
         false},
        {"time-out", std::make_exception_ptr(TimeoutException(QStringLiteral("Future not completed"), 20000)),
         false},
    };
    // One copy stands behind the whole table. The raised refusals come first and must leave it in
    // place, because the later rows read it back.
    fetchOk(rows);
    for (const Row& row : table) {
        SCOPED_TRACE(row.what);
        auto failed = [&] {
            return await(cachedFetch<Json>(db(), key, [error = row.error] { return failure(error); }));
        };
        if (row.raised) {
            EXPECT_THROW(failed(), VeralloError);
        } else {
            const Cached<Json> copy = failed();
            EXPECT_EQ(copy.value, rows);
            EXPECT_TRUE(copy.isStale());
        }
    }
}

TEST_F(CachedFetchTest, FreshDataSurvivesACopyThatCannotBeSaved) {
    fetchOk(rows);
    // With the database closed the new answer cannot be saved, yet the caller must still get it,
    // and as fresh data.
    await(db().close());
    const Json newer = Json::array({Json{{"id", "s2"}}});
    const Cached<Json> result = fetchOk(newer);
    EXPECT_EQ(result.value, newer);
    EXPECT_FALSE(result.isStale());
}

TEST_F(CachedFetchTest, AnUnreadableCopyIsAFormatError) {
    // Three ways to be unreadable: no JSON at all, a time that is not a date, and no time. Each
    // gives a format error in place of the connection error that led to the copy.
    for (const char* stored : {"not json", R"({"at": "yesterday", "data": []})", R"({"data": []})"}) {
        SCOPED_TRACE(stored);
        await(db().setValue(kv::cache(key).name(), QString::fromUtf8(stored)));
        EXPECT_THROW(fetchFailing(TransportException(QStringLiteral("offline"))), FormatException);
    }
}

TEST_F(CachedFetchTest, TypedValuesGoThroughTheirJsonForm) {
    const std::vector<Json> list{Json{{"id", 1}}, Json{{"id", 2}}};
    const auto fresh = await(cachedFetch<std::vector<Json>>(db(), key, [list] { return answerRows(list); }));
    EXPECT_EQ(fresh.value, list);

    auto thrown = std::make_exception_ptr(TransportException(QStringLiteral("offline")));
    const auto copy =
        await(cachedFetch<std::vector<Json>>(db(), key, [thrown] { return failureRows(thrown); }));
    EXPECT_EQ(copy.value, list);
    EXPECT_TRUE(copy.isStale());

    // A copy of another shape cannot pass for the type asked for.
    await(db().setValue(kv::cache(key).name(),
                        QStringLiteral(R"({"at": "2026-12-15T08:00:00.000-04:00", "data": 5})")));
    EXPECT_THROW(await(cachedFetch<std::vector<Json>>(db(), key, [thrown] { return failureRows(thrown); })),
                 FormatException);
}

TEST_F(CachedFetchTest, AnAnswerThatDoesNotReadIsRaisedAndNeverReplacesTheGoodCopy) {
    // Reads a list of rows that each carry a text "id"; anything else does not read.
    const auto parse = [](const Json& value) {
        if (!value.is_array())
            throw FormatException(QStringLiteral("not a list"));
        int count = 0;
        for (const Json& row : value) {
            if (!row.is_object() || !row.value("id", Json()).is_string())
                throw FormatException(QStringLiteral("a row without an id"));
            ++count;
        }
        // The result is a count, not the JSON itself, so the test can tell the parsed value given
        // to the caller from the raw answer that is stored.
        return count;
    };
    const auto fetch = [&](std::function<QCoro::Task<Json>()> source) {
        return await(cachedFetchParsed<int>(db(), key, std::move(source), parse));
    };
    const Cached<int> fresh = fetch([this] { return answer(rows); });
    EXPECT_EQ(fresh.value, 1);
    EXPECT_FALSE(fresh.isStale());

    m_clock.advance(Millis(60 * 1000));
    // Null and an object fail as "not a list"; the id 7 is a number, so that row fails as one
    // without a text id. Each must be raised before anything is saved.
    for (const Json& malformed : {Json(nullptr), Json::object(), Json::array({Json{{"id", 7}}})}) {
        SCOPED_TRACE(malformed.dump());
        EXPECT_THROW(fetch([malformed] { return answer(malformed); }), FormatException);
    }
    // Offline afterwards, the good copy still answers.
    auto thrown = std::make_exception_ptr(TransportException(QStringLiteral("offline")));
    const Cached<int> copy = fetch([thrown] { return failure(thrown); });
    EXPECT_EQ(copy.value, 1);
    EXPECT_TRUE(copy.isStale());
    // The stored data is still the raw list, neither the count 1 nor one of the malformed answers.
    EXPECT_EQ(Json::parse(sstr(*await(db().getValue(kv::cache(key).name()))))["data"], rows);

    // A copy kept before this reading existed, and that does not read, is a format error too.
    await(db().setValue(kv::cache(key).name(),
                        QStringLiteral(R"({"at": "2026-12-15T08:00:00.000-04:00", "data": {"id": 1}})")));
    EXPECT_THROW(fetch([thrown] { return failure(thrown); }), FormatException);
}

/*
 * Checks how a comment's age, date and length are judged, and how FeedbackPager collects comments
 * page by page. The pager asks a ScriptedFetch, which records each request and leaves it open
 * until the test completes or fails it, so a test decides when and in what order answers arrive.
 * An answer reaches the pager only when events run, which is why the checks on loaded items come
 * after a runUntil that waits for loading to end.
 */
#include "features/platform_admin/data/feedback_pager.h"

#include "core/async/shared_future.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

#include <deque>

using namespace verallo;
using namespace verallo::test;

namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

const QDateTime kNow(QDate(2026, 12, 19), QTime(20, 0), Qt::UTC);

// A negative secondsAgo puts the date in the future, as a server clock running ahead would; the
// case of -3600 expects "ahora".
struct AgeCase {
    qint64 secondsAgo;
    QString text;
};

TEST(RelativeDate, SaysTheAgeInTheLargestWholeUnit) {
    const QDateTime thirtyDays = kNow.addDays(-30);
    // The cases sit on the edges of each unit: 59 s is not yet a minute, and 23 * 3600 + 3599 =
    // 86399 s is one second short of a day. From 30 days on the date itself is shown, in local
    // time, so the expected text is converted too.
    for (const AgeCase& c :
         {AgeCase{59, u("ahora")}, AgeCase{-3600, u("ahora")}, AgeCase{60, u("hace 1 min")},
          AgeCase{59 * 60, u("hace 59 min")}, AgeCase{23 * 3600 + 3599, u("hace 23 h")},
          AgeCase{24 * 3600, u("hace 1 día")}, AgeCase{29 * 86400, u("hace 29 días")},
          AgeCase{30 * 86400, thirtyDays.toLocalTime().toString(u("dd/MM/yy"))}})
        EXPECT_EQ(relativeDate(kNow.addSecs(-c.secondsAgo), kNow), c.text) << c.secondsAgo;
    EXPECT_EQ(relativeDate(std::nullopt, kNow), u("—"));
}

TEST(FeedbackItem, ReadsTimesInSecondsMillisecondsOrText) {
    const qint64 seconds = kNow.toSecsSinceEpoch();
    EXPECT_EQ(FeedbackItem::date(Json(seconds)), kNow);
    // The same moment as a number a thousand times larger: the unit is not named in the value, so
    // it has to be told from its size.
    EXPECT_EQ(FeedbackItem::date(Json(seconds * 1000)), kNow);
    EXPECT_EQ(FeedbackItem::date(Json("2026-12-19T20:00:00Z")), kNow);
    EXPECT_EQ(FeedbackItem::date(Json("ayer")), std::nullopt);
    EXPECT_EQ(FeedbackItem::date(Json(true)), std::nullopt);
    const FeedbackItem item = FeedbackItem::fromJson(Json{{"kind", "queja"}, {"created_at", nullptr}});
    EXPECT_EQ(item.message, QString());
    EXPECT_EQ(item.created, std::nullopt);
    EXPECT_EQ(feedbackKindLabel(item.kind), u("Otro"));
}

TEST(FeedbackItem, IsLongPast140CharactersOrFromThreeLineBreaks) {
    const auto isLong = [](QString message) { return FeedbackItem{u("idea"), message, {}, {}}.isLong(); };
    // 138 letters and two line breaks make 140 characters, the most on both counts that is still
    // short. The last message has only 7 characters but three breaks, and that alone makes it
    // long.
    EXPECT_FALSE(isLong(QString(138, u'a') + u("\n\n")));
    EXPECT_TRUE(isLong(QString(141, u'a')));
    EXPECT_TRUE(isLong(u("a\nb\nc\nd")));
}

// A fetch whose answers the test gives, one per call, in order.
class ScriptedFetch {
public:
    struct Call {
        std::optional<QString> kind;
        int offset;
        int limit;
        Promise<QList<FeedbackItem>> answer;
    };
    // Appending to a deque leaves references to its elements valid, so a test may hold on to one
    // call while the pager makes another.
    std::deque<Call> calls;

    // The returned function keeps a pointer to this object, so the script has to outlive the
    // pager; the tests declare it first for that reason.
    FeedbackPager::Fetch fetch() {
        return [this](std::optional<QString> kind, int offset, int limit) {
            calls.push_back(Call{kind, offset, limit, {}});
            return wait(calls.back().answer.future());
        };
    }

private:
    // The future is taken by value, so the waiting coroutine holds its own copy and needs nothing
    // from `calls`.
    static QCoro::Task<QList<FeedbackItem>> wait(SharedFuture<QList<FeedbackItem>> future) {
        co_return co_await future;
    }
};

// Numbers the comments from `from` on, each a second older than the one before, so a page runs
// newest first and its texts tell the items apart.
QList<FeedbackItem> page(int count, int from = 0, const char* kind = "idea") {
    QList<FeedbackItem> items;
    for (int i = from; i < from + count; ++i)
        items.append(
            FeedbackItem{QLatin1String(kind), QStringLiteral("comentario %1").arg(i), {}, kNow.addSecs(-i)});
    return items;
}

TEST(FeedbackPager, AFullPageOffersMoreAndAShortOneEndsTheList) {
    ScriptedFetch server;
    FeedbackPager pager(server.fetch());
    // Started without being awaited, so the test can look at the pager while the answer is still
    // open.
    SharedFuture<void>::start(pager.loadMore());
    ASSERT_EQ(server.calls.size(), 1u);
    EXPECT_TRUE(pager.isLoading());
    EXPECT_EQ(server.calls[0].offset, 0);
    EXPECT_EQ(server.calls[0].limit, 100);
    EXPECT_EQ(server.calls[0].kind, std::nullopt);
    // A second press while the page loads asks nothing more.
    SharedFuture<void>::start(pager.loadMore());
    EXPECT_EQ(server.calls.size(), 1u);
    server.calls[0].answer.complete(page(100));
    ASSERT_TRUE(runUntil([&] { return !pager.isLoading(); }));
    EXPECT_EQ(pager.items().size(), 100);
    EXPECT_TRUE(pager.hasMore());

    // A full page cannot tell whether anything follows it, so a list of exactly 100 takes one more
    // request, answered with nothing, to find its end.
    SharedFuture<void>::start(pager.loadMore());
    ASSERT_EQ(server.calls.size(), 2u);
    EXPECT_EQ(server.calls[1].offset, 100);
    server.calls[1].answer.complete(QList<FeedbackItem>{});
    ASSERT_TRUE(runUntil([&] { return !pager.isLoading(); }));
    EXPECT_FALSE(pager.hasMore());
    SharedFuture<void>::start(pager.loadMore());
    EXPECT_EQ(server.calls.size(), 2u) << "nothing is asked past the end";
}

TEST(FeedbackPager, AFilterChosenWhileAPageLoadsDropsThatPage) {
    ScriptedFetch server;
    FeedbackPager pager(server.fetch());
    SharedFuture<void>::start(pager.loadMore());
    // reset() asks for the first page of the new kind by itself, without waiting for the request
    // still open.
    pager.reset(u("error"));
    ASSERT_EQ(server.calls.size(), 2u);
    EXPECT_EQ(server.calls[1].kind, u("error"));
    EXPECT_EQ(server.calls[1].offset, 0);
    server.calls[1].answer.complete(page(2, 0, "error"));
    // The old request is answered last, when the new page may already be in; its five "idea" items
    // must not be added to the two "error" ones.
    server.calls[0].answer.complete(page(5, 0, "idea"));
    ASSERT_TRUE(runUntil([&] { return server.calls[0].answer.isSettled() && !pager.isLoading(); }));
    // Loading may already have ended with the new page, so events run once more to let the late
    // answer reach the pager before the items are counted.
    QCoreApplication::processEvents();
    ASSERT_EQ(pager.items().size(), 2);
    for (const FeedbackItem& item : pager.items())
        EXPECT_EQ(item.kind, u("error"));
    EXPECT_EQ(pager.generation(), 1);
}

TEST(FeedbackPager, AFailureKeepsWhatWasLoadedAndLoadsAgainOnRequest) {
    ScriptedFetch server;
    FeedbackPager pager(server.fetch());
    SharedFuture<void>::start(pager.loadMore());
    server.calls[0].answer.complete(page(100));
    ASSERT_TRUE(runUntil([&] { return !pager.isLoading(); }));
    SharedFuture<void>::start(pager.loadMore());
    server.calls[1].answer.fail(std::runtime_error("sin red"));
    ASSERT_TRUE(runUntil([&] { return !pager.isLoading(); }));
    EXPECT_TRUE(pager.error());
    EXPECT_EQ(pager.items().size(), 100);
    EXPECT_TRUE(pager.hasMore());
    SharedFuture<void>::start(pager.loadMore());
    ASSERT_EQ(server.calls.size(), 3u);
    EXPECT_FALSE(pager.error()) << "a new try clears the failure";
    EXPECT_EQ(server.calls[2].offset, 100);
    // Answers the third request as well, so no load is left waiting when the pager and the script
    // go out of scope.
    server.calls[2].answer.complete(QList<FeedbackItem>{});
    ASSERT_TRUE(runUntil([&] { return !pager.isLoading(); }));
}

TEST(FeedbackPager, CommentsArrivingBetweenPagesAreNeitherRepeatedNorSkipped) {
    ScriptedFetch server;
    FeedbackPager pager(server.fetch());
    // The server's list, newest first: 250 comments.
    QList<FeedbackItem> list = page(250);
    const auto answer = [&](size_t call) {
        const ScriptedFetch::Call& asked = server.calls[call];
        server.calls[call].answer.complete(list.mid(asked.offset, asked.limit));
        // A failed ASSERT inside the lambda leaves only the lambda; the test itself goes on to its
        // next step.
        ASSERT_TRUE(runUntil([&] { return !pager.isLoading(); }));
    };
    SharedFuture<void>::start(pager.loadMore());
    answer(0);
    // Three new comments come in on top while the first page is read.
    list = page(3, 1000) + list;
    SharedFuture<void>::start(pager.loadMore());
    // The list now has 253 comments and number 97 has moved to place 100. The page at offset 100
    // therefore brings 97, 98 and 99 a second time, and the pager has to drop them without losing
    // its way to number 249.
    answer(1);
    SharedFuture<void>::start(pager.loadMore());
    answer(2);
    // The three newcomers stand above the part already read, so they are not expected here.
    EXPECT_EQ(pager.items(), page(250)) << "every comment once, in order";
    EXPECT_FALSE(pager.hasMore());
}

} // namespace

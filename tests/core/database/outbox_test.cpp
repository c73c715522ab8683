/*
 * Checks the table of operations waiting to be sent, by running the database's calls on a
 * temporary file and reading the rows back. A row starts pending, is claimed as syncing, and can
 * become synced, conflict or failed; these states decide what may be sent, withdrawn, queued again
 * or purged. Tests put rows straight into a state and move a fake clock, so ages and due times are
 * exact. The last two tests work as a pair: one starts this same program again as a child running
 * the other, and kills it to see that a queued row is already in the file.
 */
#include "db_fixture.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <thread>

namespace verallo::test {
namespace {

using OutboxTest = DatabaseTest;

// Shared by both processes: the parent puts the database path in it, and the child test skips
// itself when it is not set.
const char* childDbVariable = "VERALLO_OUTBOX_CHILD_DB";

OutboxOpChanges op(const QString& id, const QDateTime& created, const QString& business = "b1",
                   const QString& user = "u1", const QString& kind = "create_sale") {
    // The one time given serves for both time arguments, so a new row starts with equal times.
    return OutboxOpChanges::insert(id, business, user, kind, R"({"p_business":"b1"})", created, created);
}

QStringList ids(const QList<OutboxOp>& ops) {
    QStringList out;
    for (const auto& o : ops)
        out << o.id;
    return out;
}

// Sets the state without asking which one the row had, so a test can reach it directly. It uses
// the conditional update because updateOp would overwrite the given updatedAt with the current
// time, and a row could then not be made to look old.
void setStatus(AppDatabase& db, const QString& id, OutboxStatus status,
               std::optional<QDateTime> updatedAt = {}) {
    OutboxOpChanges changes;
    changes.status = status;
    if (updatedAt)
        changes.updatedAt = *updatedAt;
    ASSERT_EQ(await(db.updateOpsWhere(Col("id").eq(sqlText(id)), changes)), 1);
}

TEST_F(OutboxTest, EnqueueWritesAPendingRowAndRefusesADuplicateId) {
    await(db().enqueue(op("a", m_clock.now())));
    const auto row = await(db().findOp("a"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->status, OutboxStatus::Pending);
    EXPECT_EQ(row->attempts, 0);
    EXPECT_EQ(row->nextAttemptAt, std::nullopt);
    EXPECT_EQ(row->lastError, std::nullopt);

    // Caught by hand rather than with EXPECT_THROW, because the kind of database error matters
    // too: it must be a primary key conflict.
    try {
        await(db().enqueue(op("a", m_clock.now(), "other")));
        FAIL() << "duplicate id accepted";
    } catch (const DatabaseException& e) {
        EXPECT_TRUE(e.isPrimaryKeyConflict()) << e.toString().toStdString();
    }
    // The refused insert named the business "other"; "b1" shows that the first row was not
    // replaced.
    EXPECT_EQ(await(db().findOp("a"))->businessId, "b1");
}

TEST_F(OutboxTest, ClaimTakesOnlyAPendingRow) {
    const std::vector<OutboxStatus> others = {OutboxStatus::Syncing, OutboxStatus::Synced,
                                              OutboxStatus::Conflict, OutboxStatus::Failed};
    await(db().enqueue(op("pending", m_clock.now())));
    for (auto status : others) {
        const QString id = outboxStatusName(status);
        await(db().enqueue(op(id, m_clock.now())));
        setStatus(db(), id, status);
    }
    // Moves the clock past the queuing time, so that the claim's new updatedAt can be told from
    // the old one.
    m_clock.advance(std::chrono::seconds(30));

    EXPECT_TRUE(await(db().claimOp("pending")));
    // The first claim has made the row syncing, so a second sender gets false and the operation is
    // not sent twice.
    EXPECT_FALSE(await(db().claimOp("pending")));
    const auto claimed = await(db().findOp("pending"));
    EXPECT_EQ(claimed->status, OutboxStatus::Syncing);
    EXPECT_EQ(claimed->updatedAt, m_clock.now());
    for (auto status : others) {
        const QString id = outboxStatusName(status);
        const auto before = await(db().findOp(id));
        EXPECT_FALSE(await(db().claimOp(id))) << id.toStdString();
        // Whole rows are compared: a refused claim must not even touch updatedAt.
        EXPECT_EQ(await(db().findOp(id)), before);
    }
    EXPECT_FALSE(await(db().claimOp("missing")));
}

TEST_F(OutboxTest, DueOpsTakesPendingRowsDueByTheSecondInQueueOrder) {
    const QDateTime t = at("2026-12-15T12:00:00Z");
    // Queued out of order; two share a second and keep their queue order.
    await(db().enqueue(op("late", t.addSecs(5))));
    await(db().enqueue(op("early", t.addSecs(-5))));
    await(db().enqueue(op("same1", t)));
    await(db().enqueue(op("same2", t)));
    await(db().enqueue(op("dueNow", t.addSecs(1))));
    await(db().enqueue(op("dueLater", t.addSecs(1))));
    await(db().enqueue(op("sending", t)));
    setStatus(db(), "sending", OutboxStatus::Syncing);
    OutboxOpChanges retryAt;
    // Due times count in whole seconds: a retry at t plus 999 ms is already due at t, while one at
    // t plus 1000 ms is not.
    retryAt.nextAttemptAt = t.addMSecs(999);
    await(db().updateOp("dueNow", retryAt));
    retryAt.nextAttemptAt = t.addSecs(1);
    await(db().updateOp("dueLater", retryAt));

    // The order is by creation time, then by queuing. "late" was created 5 s after t and is still
    // listed, because the creation time sets a row's place and does not hold it back.
    EXPECT_EQ(ids(await(db().dueOps(t))), QStringList({"early", "same1", "same2", "dueNow", "late"}));
    // Far in the future "dueLater" is due as well. It shares its creation second with "dueNow" and
    // was queued after it, so it comes next. The syncing row stays out at any time.
    EXPECT_EQ(ids(await(db().dueOps(at("2200-01-01T00:00:00Z")))),
              QStringList({"early", "same1", "same2", "dueNow", "dueLater", "late"}));
}

TEST_F(OutboxTest, UpdateOpAlwaysStampsTheCurrentTime) {
    await(db().enqueue(op("a", m_clock.now())));
    m_clock.advance(std::chrono::minutes(5));
    OutboxOpChanges changes;
    changes.status = OutboxStatus::Synced;
    changes.result = QStringLiteral(R"({"ok":true})");
    // This time must be ignored: the row ends with the clock's 12:05, not the year 2000.
    changes.updatedAt = at("2000-01-01T00:00:00Z");
    EXPECT_EQ(await(db().updateOp("a", changes)), 1);
    const auto row = await(db().findOp("a"));
    EXPECT_EQ(row->updatedAt, m_clock.now());
    EXPECT_EQ(row->result, R"({"ok":true})");
    // The result is the number of rows changed, so an unknown id gives 0 and no exception.
    EXPECT_EQ(await(db().updateOp("missing", changes)), 0);
    // The conditional form with nothing to write runs nothing.
    EXPECT_EQ(await(db().updateOpsWhere(Col("id").eq(sqlText("a")), {})), 0);
}

TEST_F(OutboxTest, RecoverInterruptedPutsSyncingRowsBackUntouched) {
    await(db().enqueue(op("a", m_clock.now())));
    await(db().enqueue(op("b", m_clock.now())));
    ASSERT_TRUE(await(db().claimOp("a")));
    OutboxOpChanges failedOnce;
    // Gives the retry fields values other than those of a new row, so that a recovery which reset
    // them would show.
    failedOnce.attempts = qint64(2);
    failedOnce.nextAttemptAt = m_clock.now().addSecs(60);
    await(db().updateOpsWhere(Col("id").eq(sqlText("a")), failedOnce));
    const auto before = await(db().findOp("a"));
    m_clock.advance(std::chrono::hours(1));

    EXPECT_EQ(await(db().recoverInterrupted()), 1);
    auto after = *await(db().findOp("a"));
    EXPECT_EQ(after.status, OutboxStatus::Pending);
    // Puts back the one field that may differ, so the comparison covers all the others: attempts,
    // the next attempt and updatedAt, which must not move although an hour has passed.
    after.status = OutboxStatus::Syncing;
    EXPECT_EQ(after, *before);
}

TEST_F(OutboxTest, PurgeKeepsRecentSentAndFailedRowsAndEveryConflict) {
    const QDateTime now = m_clock.now();
    const struct {
        const char* id;
        OutboxStatus status;
        int daysOld;
        bool kept;
    } rows[] = {
        {"synced6", OutboxStatus::Synced, 6, true},         {"synced8", OutboxStatus::Synced, 8, false},
        {"failed29", OutboxStatus::Failed, 29, true},       {"failed31", OutboxStatus::Failed, 31, false},
        {"conflict400", OutboxStatus::Conflict, 400, true}, {"pending400", OutboxStatus::Pending, 400, true},
    };
    for (const auto& r : rows) {
        await(db().enqueue(op(r.id, now.addDays(-r.daysOld))));
        // The age has to be given again here, so that updatedAt is as old as the creation time.
        setStatus(db(), r.id, r.status, now.addDays(-r.daysOld));
    }
    await(db().purgeOldOps());
    QStringList expected;
    for (const auto& r : rows) {
        if (r.kept)
            expected << r.id;
    }
    auto left = ids(await(db().select(db().outboxOps)));
    left.sort();
    expected.sort();
    EXPECT_EQ(left, expected);
}

TEST_F(OutboxTest, WatchUnsyncedListsEveryUnsentRowOfThatBusinessAndUser) {
    const QDateTime t = m_clock.now();
    await(db().enqueue(op("mine-failed", t)));
    await(db().enqueue(op("mine-pending", t.addSecs(1))));
    await(db().enqueue(op("mine-synced", t.addSecs(2))));
    await(db().enqueue(op("mine-conflict", t.addSecs(3))));
    await(db().enqueue(op("other-user", t, "b1", "u2")));
    await(db().enqueue(op("other-business", t, "b2", "u1")));
    setStatus(db(), "mine-failed", OutboxStatus::Failed);
    setStatus(db(), "mine-synced", OutboxStatus::Synced);
    setStatus(db(), "mine-conflict", OutboxStatus::Conflict);

    Recorder<QList<OutboxOp>> unsynced;
    unsynced.listen(db().watchUnsynced("b1", "u1"));
    ASSERT_TRUE(unsynced.waitFor(1));
    // Failed and conflict rows are listed beside the pending one, in order of creation; the synced
    // row and those of another user or business are not.
    EXPECT_EQ(ids(unsynced.values[0]), QStringList({"mine-failed", "mine-pending", "mine-conflict"}));

    ASSERT_TRUE(await(db().claimOp("mine-pending")));
    ASSERT_TRUE(unsynced.waitFor(2));
    // A claimed row is not sent yet, so it keeps its place in the list and only its state changes.
    EXPECT_EQ(unsynced.values[1][1].status, OutboxStatus::Syncing);
}

TEST_F(OutboxTest, WithdrawingRequeuingAndDeletingABusinessesRows) {
    const QDateTime t = m_clock.now();
    await(db().enqueue(op("sale1", t)));
    await(db().enqueue(op("sale2", t.addSecs(1))));
    await(db().enqueue(op("other", t, "b2")));

    EXPECT_EQ(await(db().failUnsentOp("sale1", "Deshecha por el usuario")), 1);
    // The row is failed after the first call and no longer counts as unsent, so the second changes
    // nothing.
    EXPECT_EQ(await(db().failUnsentOp("sale1", "Deshecha por el usuario")), 0);
    EXPECT_EQ(await(db().findOp("sale1"))->lastError, "Deshecha por el usuario");

    // Makes the row wait 60 s for its next attempt. Requeuing must clear that wait, so it can be
    // sent at once, and put in the new payload.
    OutboxOpChanges waiting;
    waiting.nextAttemptAt = t.addSecs(60);
    ASSERT_EQ(await(db().updateOp("sale2", waiting)), 1);
    EXPECT_EQ(await(db().requeueOp("sale2", OutboxStatus::Pending,
                                   QStringLiteral(R"({"p_business":"b1","p_allow_negative":true})"))),
              1);
    const OutboxOp requeued = *await(db().findOp("sale2"));
    EXPECT_EQ(requeued.status, OutboxStatus::Pending);
    EXPECT_FALSE(requeued.nextAttemptAt.has_value());
    EXPECT_EQ(requeued.payload, R"({"p_business":"b1","p_allow_negative":true})");

    // Both rows of "b1" go, one failed and one pending: the state does not matter here.
    EXPECT_EQ(await(db().deleteOpsOfBusiness("b1")), 2);
    EXPECT_EQ(ids(await(db().select(db().outboxOps))), QStringList({"other"}));
}

// Only a row that certainly never reached the server is withdrawn: one never tried, or one refused. A row
// tried once may have been applied with its answer lost.
TEST_F(OutboxTest, OnlyARowThatNeverReachedTheServerIsWithdrawn) {
    struct Case {
        const char* name;
        OutboxStatus status;
        int attempts;
        int withdrawn;
    };
    // Both pending rows differ only in their attempts, and that decides: 0 is withdrawn, 1 is not.
    // A conflict is withdrawn after an attempt because the server has answered it, and a syncing
    // row is refused even at 0 attempts because its request may be under way.
    const Case cases[] = {
        {"never tried", OutboxStatus::Pending, 0, 1},
        {"answer lost", OutboxStatus::Pending, 1, 0},
        {"refused, to review", OutboxStatus::Conflict, 1, 1},
        {"on the wire", OutboxStatus::Syncing, 0, 0},
        {"sent", OutboxStatus::Synced, 1, 0},
        {"failed for good", OutboxStatus::Failed, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QString::fromLatin1(c.name);
        await(db().enqueue(op(id, m_clock.now())));
        OutboxOpChanges state;
        state.status = c.status;
        state.attempts = c.attempts;
        ASSERT_EQ(await(db().updateOp(id, state)), 1);
        EXPECT_EQ(await(db().failUnsentOp(id, "Descartada por el usuario")), c.withdrawn);
        // A withdrawn row ends as failed; a refused withdrawal leaves the state alone.
        EXPECT_EQ(await(db().findOp(id))->status, c.withdrawn ? OutboxStatus::Failed : c.status);
    }
}

// What the user chose goes again only while the row is still as they saw it.
TEST_F(OutboxTest, ARequeueActsOnlyOnTheRowAsTheUserSawIt) {
    await(db().enqueue(op("sale", m_clock.now())));
    setStatus(db(), "sale", OutboxStatus::Synced);
    // The list includes Synced, the row's true state: a match is not enough, as an operation
    // already sent must not go again.
    for (const OutboxStatus seen : {OutboxStatus::Conflict, OutboxStatus::Pending, OutboxStatus::Failed,
                                    OutboxStatus::Synced, OutboxStatus::Syncing})
        EXPECT_EQ(await(db().requeueOp("sale", seen, QStringLiteral("{}"))), 0)
            << outboxStatusName(seen).toStdString();
    EXPECT_EQ(await(db().findOp("sale"))->status, OutboxStatus::Synced);
    EXPECT_EQ(await(db().findOp("sale"))->payload, R"({"p_business":"b1"})");

    setStatus(db(), "sale", OutboxStatus::Conflict);
    // The row is in conflict, so a caller who saw it as failed gets 0. The next call names the
    // true state, and the row becomes pending.
    EXPECT_EQ(await(db().requeueOp("sale", OutboxStatus::Failed)), 0);
    EXPECT_EQ(await(db().requeueOp("sale", OutboxStatus::Conflict)), 1);
    EXPECT_EQ(await(db().findOp("sale"))->status, OutboxStatus::Pending);
}

TEST_F(OutboxTest, AnEarlierUnsentRowOfTheSameBusinessAndUserIsFound) {
    const QDateTime t = m_clock.now();
    await(db().enqueue(op("first", t)));
    await(db().enqueue(op("second", t)));
    await(db().enqueue(op("later", t.addSecs(5))));
    // This row and the next are 5 s older than "first" but belong to another business or user. If
    // they counted, the check on "first" below would be true.
    await(db().enqueue(op("elsewhere", t.addSecs(-5), "b2")));
    await(db().enqueue(op("someone", t.addSecs(-5), "b1", "u2")));
    const auto before = [&](const char* id) { return await(db().hasUnsentBefore(*await(db().findOp(id)))); };
    EXPECT_FALSE(before("first"));
    // Queued in the same second: the queue's own order decides.
    EXPECT_TRUE(before("second"));
    EXPECT_TRUE(before("later"));
    for (const OutboxStatus status : {OutboxStatus::Syncing, OutboxStatus::Conflict}) {
        setStatus(db(), "first", status);
        // With "second" sent, "first" is the only row that can still stand before "later", so the
        // answer depends on its state alone.
        setStatus(db(), "second", OutboxStatus::Synced);
        EXPECT_TRUE(before("later")) << outboxStatusName(status).toStdString();
    }
    // A failed row will not be sent by itself, so it no longer holds back the ones after it.
    setStatus(db(), "first", OutboxStatus::Failed);
    EXPECT_FALSE(before("later"));
}

// Run as a child process by the durability test: queues one operation, says so, then waits to be killed.
TEST(OutboxDurabilityChild, QueueThenWaitToBeKilled) {
    const QString path = qEnvironmentVariable(childDbVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "only run as the durability test's child";
    AppDatabase db(path);
    // This test has no fixture and so no fake clock; the system time serves.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    await(db.enqueue(OutboxOpChanges::insert("durable", "b1", "u1", "create_sale", "{}", now, now)));
    std::fputs("queued\n", stdout);
    // Standard output is a pipe here and would be buffered; without the flush the parent would
    // wait for a word that never leaves. It is printed after the enqueue has been awaited, so it
    // tells the parent that the write has ended.
    std::fflush(stdout);
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

TEST_F(OutboxTest, QueuedRowSurvivesTheProcessBeingKilledRightAfter) {
    // The parent gives up its connection first, so the child is the only one with the file open.
    await(db().close());
    m_db.reset();

    QProcess child;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(childDbVariable, path());
    child.setProcessEnvironment(env);
    // The child's errors go to the parent's error output, while standard output stays readable for
    // the "queued" signal.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=OutboxDurabilityChild.QueueThenWaitToBeKilled"});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray output;
    ASSERT_TRUE(runUntil(
        [&] {
            // Output may come in pieces, so it is gathered before the search. The wait also ends
            // when the child stops early, which saves the full 60 s and lets the check below print
            // what it said.
            output += child.readAllStandardOutput();
            return output.contains("queued\n") || child.state() == QProcess::NotRunning;
        },
        std::chrono::seconds(60)));
    ASSERT_TRUE(output.contains("queued\n")) << output.toStdString();
    child.kill();
    ASSERT_TRUE(child.waitForFinished());
    // A crash exit confirms that the child was killed while waiting, so no orderly close of the
    // database can have saved the row.
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    // A new connection in another process can know the row only from the file.
    m_db = std::make_unique<AppDatabase>(path());
    const auto row = await(db().findOp("durable"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->status, OutboxStatus::Pending);
}

} // namespace
} // namespace verallo::test

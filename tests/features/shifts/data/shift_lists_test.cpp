/*
 * Checks the lists of cash movements and of the team's shifts. Movements come from two sources,
 * the server's answer and the unsent operations of the outbox, and are merged for one shift with a
 * mark on those still unsent. The first tests call the merging and reading functions directly with
 * built rows. The later ones go through the providers of a container, where the list has to follow
 * an operation from the outbox to the server. They listen to a provider while they wait for the
 * value they expect.
 */
#include "../shifts_fixture.h"

#include "features/shifts/data/shift_lists.h"

using namespace verallo;
using namespace verallo::test;

namespace {

// Builds a queued cash movement. With a null `at` the payload has no p_at, and the row's creation
// time, 09:00 UTC, is the one time left to go by.
OutboxOp moveOp(const char* id, const char* shift, OutboxStatus status, const char* at,
                const char* amount = "10") {
    OutboxOp op;
    op.id = QStringLiteral("op-") + QLatin1String(id);
    op.kind = QStringLiteral("cash_movement");
    op.status = status;
    op.createdAt = QDateTime(QDate(2026, 12, 15), QTime(9, 0), Qt::UTC);
    Json payload{{"p_id", id},         {"p_shift", shift},   {"p_kind", "out"}, {"p_method", "cup_cash"},
                 {"p_amount", amount}, {"p_reason", "Hielo"}};
    if (at)
        payload["p_at"] = at;
    op.payload = qstr(payload.dump());
    return op;
}

// A movement as the server lists it, with no pending status. Its time is turned into local time,
// as the merged list is expected to hold it.
CashMove listed(const char* id, const char* at) {
    return CashMove{Decimal(10),
                    QDateTime::fromString(QLatin1String(at), Qt::ISODateWithMs).toLocalTime(),
                    QLatin1String(id),
                    QStringLiteral("in"),
                    QStringLiteral("cup_cash"),
                    std::nullopt,
                    QStringLiteral("Cambio")};
}

// Reduces a list to its ids in order, with a star after those that are not sent, so order and
// marks are compared at once.
QStringList ids(const QList<CashMove>& moves) {
    QStringList list;
    for (const CashMove& move : moves)
        list << move.id + (move.pending ? QStringLiteral("*") : QString());
    return list;
}

TEST(CashMoves, TheServersMovesWinAndOnlyThisShiftsUnsentOnesAreAdded) {
    const QList<CashMove> server{listed("a", "2026-12-15T10:00:00Z"), listed("b", "2026-12-15T12:00:00Z")};
    const QList<OutboxOp> unsent{moveOp("b", "s-1", OutboxStatus::Pending, "2026-12-15T12:00:00Z"),
                                 moveOp("c", "s-1", OutboxStatus::Failed, "2026-12-15T11:00:00Z"),
                                 moveOp("d", "s-2", OutboxStatus::Pending, "2026-12-15T13:00:00Z"),
                                 moveOp("e", "s-1", OutboxStatus::Syncing, nullptr)};
    // Movement b is in both lists and appears once, unmarked, because the server's row wins.
    // Movement d belongs to s-2 and is dropped. The rest sort by time: b 12:00, c 11:00, a 10:00
    // and e 09:00.
    const QList<CashMove> merged = mergeCashMoves(server, unsent, QStringLiteral("s-1"));
    EXPECT_EQ(ids(merged), (QStringList{"b", "c*", "a", "e*"})) << "newest first; e has its row's time";
    // The status of the operation is carried over as it is, so a failed movement can be told from
    // a waiting one.
    EXPECT_EQ(merged[1].pending, OutboxStatus::Failed);
    EXPECT_EQ(merged[3].at, QDateTime(QDate(2026, 12, 15), QTime(9, 0), Qt::UTC).toLocalTime());
    EXPECT_EQ(ids(mergeCashMoves({}, unsent, QStringLiteral("s-2"))), (QStringList{"d*"}));
}

TEST(CashMoves, AnAnswerIsReadUpToItsFirstBadRow) {
    QList<CashMove> moves;
    // The second row lacks its id and amount, among others. The reader throws there, but the row
    // before it has already been added to the caller's list.
    EXPECT_THROW(
        readCashMoves(Json::parse(R"([{"id":"a","kind":"in","method":"cup_cash","amount":5,"reason":"x",
        "created_at":"2026-12-15T10:00:00Z"},{"kind":"in"}])"),
                      moves),
        FormatException);
    EXPECT_EQ(ids(moves), (QStringList{"a"}));
    EXPECT_EQ(moves[0].amount, Decimal(5));
}

class ShiftListsTest : public ShiftsTest {
protected:
    template <typename P> auto valueOf(const P& provider) {
        // The subscription lasts until the function returns, so the provider has a listener during
        // the whole wait and the final read.
        auto subscription = container->listen(provider, [](const auto&) {});
        EXPECT_TRUE(runUntil([&] {
            container->flush();
            return !container->read(provider).isLoading();
        }));
        return container->read(provider);
    }
};

TEST_F(ShiftListsTest, RecentShiftsAreTheFortyNewestWithTheirOpening) {
    Json& rows = backend.table(QStringLiteral("shifts"));
    // One shift a day, from s-0 to s-44. The forty newest are therefore s-44 down to s-5, and s-0
    // to s-4 fall outside the limit.
    for (int i = 0; i < 45; ++i) {
        Json row{
            {"id", "s-" + std::to_string(i)},
            {"business_id", sstr(business())},
            {"user_id", sstr(userId())},
            {"started_at",
             sstr(
                 QDateTime(QDate(2026, 11, 1), QTime(8, 0), Qt::UTC).addDays(i).toString(Qt::ISODateWithMs))},
            {"ended_at", i == 44 ? Json(nullptr) : Json("2026-12-31T00:00:00.000Z")}};
        // The newest shift has no end and no opening at all, which must read as still open and as
        // an opening of zero.
        if (i != 44)
            row["opening_cash"] = i;
        rows.push_back(row);
    }
    // A shift of another business, newer than all the others. It would be first in the list if the
    // business were not filtered.
    rows.push_back(Json{{"id", "other"},
                        {"business_id", "b-other"},
                        {"user_id", "x"},
                        {"started_at", "2027-01-01T00:00:00Z"}});
    const AsyncValue<QList<ShiftEntry>> shifts = valueOf(teamShiftsProvider);
    ASSERT_TRUE(shifts.hasValue()) << shifts.errorText().toStdString();
    ASSERT_EQ(shifts.valueOrNull()->size(), 40);
    EXPECT_EQ(shifts.valueOrNull()->at(0).id, QStringLiteral("s-44"));
    EXPECT_EQ(shifts.valueOrNull()->at(0).opening, Decimal(0));
    EXPECT_EQ(shifts.valueOrNull()->at(0).endedAt, std::nullopt);
    EXPECT_EQ(shifts.valueOrNull()->at(39).id, QStringLiteral("s-5"));

    backend.addFault("GET", "/rest/v1/shifts", Fault::answer(503, Json{{"message", "down"}}));
    // The earlier list is not kept as an answer here: a failed reload has to show as an error.
    container->invalidate(teamShiftsProvider);
    EXPECT_TRUE(valueOf(teamShiftsProvider).hasError());
}

TEST_F(ShiftListsTest, ASellerGetsNoTeamShiftsWithoutAsking) {
    signInAsSeller();
    // Counted before the read, so that an equal count afterwards proves the empty list came
    // without a request to the shift table.
    const int reads = backend.count(QStringLiteral("GET"), QStringLiteral("/rest/v1/shifts"));
    EXPECT_TRUE(valueOf(teamShiftsProvider).valueOrNull()->isEmpty());
    EXPECT_EQ(backend.count(QStringLiteral("GET"), QStringLiteral("/rest/v1/shifts")), reads);
}

TEST_F(ShiftListsTest, TheMovesOfTheOpenShiftFollowTheOutbox) {
    EXPECT_EQ(shift(), std::nullopt);
    await(controller().start(Decimal(100), {}));
    const QString id = shift()->id;
    await(controller().addCashMovement(Decimal(30), std::nullopt, QStringLiteral("in"),
                                       QStringLiteral("cup_cash"), QStringLiteral("Cambio")));
    auto subscription = container->listen(cashMovesProvider(id), [](const auto&) {});
    // Waits until a loaded list meets the condition and returns that list. Values that are absent
    // or still loading are passed over, so the condition never sees a half-loaded state.
    const auto movesWhen = [&](const std::function<bool(const QList<CashMove>&)>& ready) {
        QList<CashMove> last;
        EXPECT_TRUE(runUntil([&] {
            container->flush();
            const auto value = container->read(cashMovesProvider(id));
            if (!value.hasValue() || value.isLoading())
                return false;
            last = *value.valueOrNull();
            return ready(last);
        }));
        return last;
    };
    QList<CashMove> moves = movesWhen([](const auto& list) { return list.size() == 1; });
    EXPECT_EQ(moves[0].pending, std::nullopt) << "sent: listed by the server";

    // Offline: the new move is listed from the outbox, pending, and the server's list is not there.
    goOfflineForShifts();
    // The clock moves on so that the second movement has a later time than the first, which the
    // check of the order at the end relies on.
    clock.advance(std::chrono::minutes(5));
    await(controller().addCashMovement(Decimal(12), QStringLiteral("transporte"), QStringLiteral("out"),
                                       QStringLiteral("cup_cash"), QStringLiteral("Taxi")));
    // The size alone would also fit the list from before, which held the one sent movement. Asking
    // for the pending mark makes the wait end on the new one.
    moves = movesWhen([](const auto& list) { return list.size() == 1 && list[0].pending; });
    EXPECT_EQ(moves[0].reason, QStringLiteral("Taxi"));
    EXPECT_EQ(moves[0].pending, OutboxStatus::Pending);

    // Back online, once sent, both come from the server without a mark.
    backend.clearFaults();
    // The faults have to be gone before this run, or the queued movement would fail to be sent
    // again.
    await(sync->run(business(), true).task());
    // Both movements must be unmarked, because a list of two could still hold one from the outbox.
    moves =
        movesWhen([](const auto& list) { return list.size() == 2 && !list[0].pending && !list[1].pending; });
    EXPECT_EQ(moves[0].reason, QStringLiteral("Taxi")) << "newest first";
}

} // namespace

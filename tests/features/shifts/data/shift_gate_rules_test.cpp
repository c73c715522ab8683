/*
 * Checks when a seller is blocked from selling, with the database, user, membership and shift
 * requirement of the container all overridden. The requirement hangs on a promise that the test
 * completes by hand, so the gate can be read before and after the answer. A test opens the
 * container for a role, completes the promise and reads the gate once pending work has settled.
 * The open shift is changed by writing its text to the database and invalidating the shift
 * provider.
 */
#include "features/shifts/data/shift_gate.h"

#include "core/database/app_database.h"
#include "core/providers.h"
#include "features/shifts/data/shift_controller.h"
#include "features/shifts/data/shift_keys.h"
#include "support/event_loop.h"
#include "support/settle.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

const QString kBusiness = QStringLiteral("biz-1");
const QString kUser = QStringLiteral("u-1");

Membership member(const char* role) {
    return Membership(QStringLiteral("America/Havana"), kBusiness, QStringLiteral("Bodega"),
                      QLatin1String(role));
}

// Awaits a shared future inside a coroutine, which gives the provider override the task it has to
// return.
QCoro::Task<bool> waitFor(SharedFuture<bool> answer) {
    co_return co_await answer;
}

// A seller's or an admin's container without a backend (the kept shift stands) whose requirement answers
// when the test says.
class ShiftGateRulesTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    std::shared_ptr<AppDatabase> db =
        std::make_shared<AppDatabase>(folder.filePath(QStringLiteral("verallo.sqlite")));
    Promise<bool> required;
    std::unique_ptr<ProviderContainer> container;

    void open(const char* role) {
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            databaseProvider.overrideWithValue(db),
            currentUserIdProvider.overrideWithValue(std::optional<QString>(kUser)),
            membershipProvider.overrideWithValue(std::optional<Membership>(member(role))),
            requireShiftProvider.overrideWith([this](Ref&) { return waitFor(required.future()); }),
        });
    }
    ~ShiftGateRulesTest() override {
        // Completing the promise first lets a coroutine that still waits on it finish while the
        // container and the database exist. The events are processed before both are closed.
        required.complete(false);
        QCoreApplication::processEvents();
        if (container)
            container->dispose();
        await(db->close());
    }
    // The gate once whatever it waits for has answered.
    bool gate() {
        // This first read starts the gate and what it depends on, and its value is dropped. The
        // value that counts is read after settling.
        container->read(shiftGateProvider);
        settle(*db, {.container = container.get(), .rounds = 3});
        return container->read(shiftGateProvider);
    }
    void keepShift(const QString& value) { await(db->setValue(kv::shift(kBusiness, kUser).name(), value)); }
};

} // namespace

TEST_F(ShiftGateRulesTest, ASellerIsBlockedOnlyOnceTheRequirementIsOnAndNoShiftIsOpen) {
    open("seller");
    EXPECT_FALSE(gate()) << "blocked while the requirement loads";
    required.complete(true);
    EXPECT_TRUE(gate());

    keepShift(QStringLiteral(R"({"id":"s-1","started":"2026-12-15T08:00:00","opening":"500","extra":{}})"));
    // The text was written straight to the database, so the provider has to be invalidated to load
    // it.
    container->invalidate(shiftProvider);
    EXPECT_FALSE(gate());
    const std::optional<ShiftInfo> open = container->notifier(shiftProvider).current();
    ASSERT_TRUE(open);
    EXPECT_EQ(open->id, QStringLiteral("s-1"));

    // The copy is emptied when the shift closes; a copy that does not read counts as no shift.
    for (const QString& kept : {QString(), QStringLiteral("{no es json"), QStringLiteral(R"({"id":7})")}) {
        // The last text is valid JSON, but its id is a number and it has no start, so it gives no
        // shift either.
        keepShift(kept);
        container->invalidate(shiftProvider);
        EXPECT_TRUE(gate()) << kept.toStdString();
    }
}

TEST_F(ShiftGateRulesTest, AnAdministratorIsNeverBlocked) {
    open("admin");
    required.complete(true);
    // The requirement is on and no shift is kept, the same state that blocks the seller above, so
    // the role alone makes the difference.
    EXPECT_FALSE(gate());
}

TEST_F(ShiftGateRulesTest, NoRequirementNoBlock) {
    open("seller");
    required.complete(false);
    EXPECT_FALSE(gate());
}

/*
 * Covers the display settings (text scale and contrast) and the choice between the "basic" and
 * "full" modes. Both controllers load their state from a key-value database, so a test writes any
 * stored rows first, builds the controller, waits in settle() and then compares the state and the
 * rows left behind. Each test gets its own database file in a temporary directory.
 */
#include "features/accessibility/data/accessibility.h"

#include "core/database/app_database.h"
#include "core/errors.h"
#include "core/time/clock.h"
#include "support/event_loop.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

struct StoredCase {
    std::optional<QString> scale;
    std::optional<QString> contrast;
    A11y expected;
};

class StoredA11y : public ::testing::TestWithParam<StoredCase> {};

TEST_P(StoredA11y, ReadsOnlyTheThreeStepsAndAOne) {
    const auto& row = GetParam();
    EXPECT_EQ((A11y{a11yScaleFrom(row.scale), a11yContrastFrom(row.contrast)}), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, StoredA11y,
    ::testing::Values(StoredCase{std::nullopt, std::nullopt, A11y{1.0, false}},
                      StoredCase{QStringLiteral("1.15"), QStringLiteral("1"), A11y{1.15, true}},
                      StoredCase{QStringLiteral("1.3"), QStringLiteral("0"), A11y{1.3, false}},
                      StoredCase{QStringLiteral("1.0"), QStringLiteral("true"), A11y{1.0, false}},
                      StoredCase{QStringLiteral("1.2"), QStringLiteral("yes"), A11y{1.0, false}},
                      StoredCase{QStringLiteral("2"), QString(), A11y{1.0, false}},
                      StoredCase{QStringLiteral("grande"), QStringLiteral("1"), A11y{1.0, true}}));

class AccessibilityTest : public ::testing::Test {
protected:
    AccessibilityTest() : db(std::make_shared<AppDatabase>(dir.filePath(QStringLiteral("verallo.sqlite")))) {}

    // Runs the event loop until the first load has finished. The function must return void for
    // ASSERT_TRUE to compile, and a timeout leaves only this helper, so the calling test still
    // goes on.
    template <typename N> void settle(const N& notifier) {
        ASSERT_TRUE(runUntil([&] { return !notifier.state().isLoading(); }));
    }

    // Must stay above db: the constructor needs the path to open the file, and members are
    // destroyed in reverse, so the fixture lets go of the database before the directory is
    // removed.
    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> db;
};

TEST_F(AccessibilityTest, AChangeIsSeenBeforeItIsStoredAndSurvivesARestart) {
    await(db->setValue(QStringLiteral("a11y_text_scale"), QStringLiteral("1.15")));
    AccessibilityController controller(db);
    settle(controller);
    EXPECT_EQ(controller.state().value(), (A11y{1.15, false}));

    // The task starts running at the call, so the new state can be read before the write is
    // awaited.
    auto saving = controller.setContrast(true);
    EXPECT_EQ(controller.state().value(), (A11y{1.15, true}));
    await(std::move(saving));
    await(controller.setScale(1.3));
    EXPECT_EQ(await(db->getValue(QStringLiteral("a11y_text_scale"))), QStringLiteral("1.3"));
    EXPECT_EQ(await(db->getValue(QStringLiteral("a11y_high_contrast"))), QStringLiteral("1"));

    // A second controller on the same database stands in for a restart: it can know the values
    // only from the stored rows.
    AccessibilityController restarted(db);
    settle(restarted);
    EXPECT_EQ(restarted.state().value(), (A11y{1.3, true}));
}

TEST_F(AccessibilityTest, WholeNumbersAreStoredWithTheirDecimal) {
    AccessibilityController controller(db);
    settle(controller);
    // Plain number formatting would turn 1.0 into "1", while the stored form is "1.0". Changing
    // the scale writes the contrast row too, here as "0".
    await(controller.setScale(1.0));
    EXPECT_EQ(await(db->getValue(QStringLiteral("a11y_text_scale"))), QStringLiteral("1.0"));
    EXPECT_EQ(await(db->getValue(QStringLiteral("a11y_high_contrast"))), QStringLiteral("0"));
}

// The working mode rules, with the business age read answering as each row says.
struct ModeCase {
    // Also becomes the end of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::optional<QString> userId;
    std::optional<QString> businessId;
    bool admin;
    std::optional<QString> stored;
    // Days and hours before now the business was created; nothing: the read fails.
    std::optional<std::pair<int, int>> age;
    QString mode;
    // What the user's row must hold once the mode has settled; nothing means that no row was
    // written.
    std::optional<QString> storedAfter;
};

// GoogleTest finds this by argument lookup and prints the name in failures instead of the raw
// bytes of the row.
void PrintTo(const ModeCase& row, std::ostream* out) {
    *out << row.name;
}

// AccessibilityTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class UiModeRules : public AccessibilityTest, public ::testing::WithParamInterface<ModeCase> {};

const QString kUser = QStringLiteral("u-1");
const QString kBiz = QStringLiteral("b-1");

TEST_P(UiModeRules, FollowTheStoredChoiceThenRoleThenBusinessAge) {
    FakeClock clock;
    ScopedClock scoped(clock);
    const auto& row = GetParam();
    // Has to be written before the controller exists, because loading starts without a further
    // call.
    if (row.stored)
        await(db->setValue(uiModeKey(kUser), *row.stored));
    int reads = 0;
    const QDateTime now = clock.now();
    const auto age = row.age;
    UiModeController controller(UiModeController::Inputs{row.userId, row.businessId, row.admin}, db,
                                [&reads, age, now](QString) -> QCoro::Task<std::optional<QDateTime>> {
                                    ++reads;
                                    // The exception reaches whoever awaits the task. In the
                                    // ageUnknown row the admin then gets "full" and nothing is
                                    // stored.
                                    if (!age)
                                        throw TimeoutException(QStringLiteral("Future not completed"), 8000);
                                    co_return now.addDays(-age->first).addSecs(-3600 * age->second);
                                });
    settle(controller);
    EXPECT_EQ(controller.state().value(), row.mode);
    EXPECT_EQ(await(db->getValue(uiModeKey(kUser))), row.storedAfter);
}

// A stored "full" or "basic" beats every other rule, while "pro" is ignored yet left in place.
// Without a stored choice a seller gets "basic" whatever the age. An admin's result turns on 14
// days: at 13 days 23 hours the mode is "basic" and is stored, at exactly 14 days it is "full" and
// nothing is stored.
INSTANTIATE_TEST_SUITE_P(
    Rules, UiModeRules,
    ::testing::Values(
        ModeCase{"signedOut", std::nullopt, std::nullopt, false, std::nullopt, std::nullopt, "full",
                 std::nullopt},
        ModeCase{"noMembership", kUser, std::nullopt, true, std::nullopt, std::pair{1, 0}, "full",
                 std::nullopt},
        ModeCase{"sellerByRule", kUser, kBiz, false, std::nullopt, std::pair{1, 0}, "basic", std::nullopt},
        ModeCase{"storedFullWinsForSeller", kUser, kBiz, false, QStringLiteral("full"), std::nullopt, "full",
                 QStringLiteral("full")},
        ModeCase{"storedBasicWinsForOldAdmin", kUser, kBiz, true, QStringLiteral("basic"), std::pair{400, 0},
                 "basic", QStringLiteral("basic")},
        ModeCase{"strangeStoredValueIgnored", kUser, kBiz, false, QStringLiteral("pro"), std::nullopt,
                 "basic", QStringLiteral("pro")},
        ModeCase{"newAdminKeptBasic", kUser, kBiz, true, std::nullopt, std::pair{13, 23}, "basic",
                 QStringLiteral("basic")},
        ModeCase{"fourteenDaysAdmin", kUser, kBiz, true, std::nullopt, std::pair{14, 0}, "full",
                 std::nullopt},
        ModeCase{"ageUnknown", kUser, kBiz, true, std::nullopt, std::nullopt, "full", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AccessibilityTest, SettingTheModeWhileSignedOutDoesNothing) {
    // Empty inputs carry no user, and the storage key is built from the user id, so there is no
    // row to write to.
    UiModeController controller(UiModeController::Inputs{}, db, nullptr);
    await(controller.set(QStringLiteral("basic")));
    EXPECT_EQ(controller.state().value(), QStringLiteral("full"));
}

TEST_F(AccessibilityTest, AChosenModeIsStoredAndPublished) {
    // A non-admin with nothing stored settles on "basic", so the "full" seen below can only come
    // from set(). The role decides before any age is needed, hence no reader.
    UiModeController controller(UiModeController::Inputs{kUser, kBiz, false}, db, nullptr);
    settle(controller);
    await(controller.set(QStringLiteral("full")));
    EXPECT_EQ(controller.state().value(), QStringLiteral("full"));
    EXPECT_EQ(await(db->getValue(uiModeKey(kUser))), QStringLiteral("full"));
}

} // namespace

/*
 * Checks that the membership error screen shows one line of the provider's error, hides that line
 * when there is no error, and loads again when asked. Each container replaces the membership
 * provider, with one that throws or one that gives an empty membership, so no backend is involved.
 */
#include "app/ui/key_button.h"
#include "app/ui/text_block.h"
#include "core/errors.h"
#include "features/onboarding/ui/membership_error_screen.h"
#include "onboarding_fixture.h"

using namespace verallo;
using namespace verallo::test;

TEST(MembershipErrorScreen, ShowsTheFirstLineOfTheErrorAndLoadsAgainOnRetry) {
    int loads = 0;
    ProviderContainer container(
        {membershipProvider.overrideWith([&loads](Ref&) -> QCoro::Task<std::optional<Membership>> {
            // Numbers each error by its load, so the text "TRY_2" can only come from a second run
            // of the provider.
            ++loads;
            throw StateError(QStringLiteral("TRY_%1\nsecond line\nthird").arg(loads));
            // Never reached, but a lambda needs a co_ keyword in its body to be a coroutine;
            // without it the throw would not end up in the task.
            co_return std::nullopt;
        })});
    MembershipErrorScreen screen(container, nullptr);
    screen.show();
    ASSERT_TRUE(runUntil([&] { return screen.detail()->isVisible(); }));
    EXPECT_EQ(screen.detail()->text(), u("Detalle técnico: Bad state: TRY_1"));

    QTest::mouseClick(screen.retryButton(), Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return screen.detail()->text().endsWith(QStringLiteral("TRY_2")); }));
    EXPECT_EQ(loads, 2);
}

TEST(MembershipErrorScreen, HidesTheDetailWithoutAnError) {
    ProviderContainer container({membershipProvider.overrideWith(
        [](Ref&) -> QCoro::Task<std::optional<Membership>> { co_return std::nullopt; })});
    MembershipErrorScreen screen(container, nullptr);
    screen.show();
    ASSERT_TRUE(runUntil([&] { return container.read(membershipProvider).hasValue(); }));
    // Gives the screen a turn of the event loop to react to the value before its detail is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(screen.detail()->isVisible());
}

TEST(MembershipErrorScreen, FirstLineTakesTheTextUpToTheFirstBreak) {
    // A leading break gives an empty line instead of moving on to "second", and "tail \r\nmore"
    // loses the blank and the carriage return before the break as well.
    const std::vector<std::pair<const char*, const char*>> rows = {
        {"one", "one"}, {"one\ntwo", "one"}, {"\nsecond", ""}, {"", ""}, {"tail \r\nmore", "tail"}};
    for (const auto& [text, line] : rows)
        EXPECT_EQ(firstLine(u(text)), u(line)) << text;
}

/*
 * Exercises how the chosen appearance is loaded from the database, announced to listeners and
 * saved again. A notifier starts on System and reads the stored name asynchronously, so the tests
 * look at its state twice: at once, and after the event loop has let the read finish. A choice
 * made in between takes precedence over the value that the read brings back.
 */
#include "app/theme/theme_mode.h"
#include "core/database/db_fixture.h"
#include "core/providers.h"
#include "core/state/state.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace verallo;

namespace verallo::test {
namespace {

class ThemeModeTest : public DatabaseTest {
protected:
    // Lets every read already started finish: the store answers in order.
    void settle() { await(db().getValue(QStringLiteral("settle"))); }
};

TEST_F(ThemeModeTest, FollowsTheSystemAtOnceThenTheStoredMode) {
    struct Row {
        std::optional<QString> stored;
        ThemeMode expected;
    };
    // Names match exactly: a number, another case, a leading space and empty text fall back to
    // System, as a missing row does.
    const std::vector<Row> rows = {
        {std::nullopt, ThemeMode::System}, {"dark", ThemeMode::Dark},    {"light", ThemeMode::Light},
        {"system", ThemeMode::System},     {"2", ThemeMode::System},     {"Dark", ThemeMode::System},
        {"", ThemeMode::System},           {" dark", ThemeMode::System},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.stored.value_or("(no row)").toStdString());
        // Each row starts from an empty store, so its result does not depend on where it stands in
        // the table.
        await(db().wipeAll());
        if (row.stored)
            await(db().setValue("theme_mode", *row.stored));
        ThemeModeNotifier notifier(&db());
        EXPECT_EQ(notifier.state(), ThemeMode::System);
        settle();
        EXPECT_EQ(notifier.state(), row.expected);
    }
}

TEST_F(ThemeModeTest, SetChangesTheStateBeforeItWrites) {
    ProviderContainer container({themeModeProvider.overrideWith(
        [this](Ref&) { return std::make_unique<ThemeModeNotifier>(&db()); })});
    settle();
    std::vector<ThemeMode> heard;
    auto subscription = container.listen(themeModeProvider, [&](ThemeMode mode) { heard.push_back(mode); });

    // Started but not awaited, so the next two checks run while the write is still pending: the
    // listener has heard Dark already, and the future is not ready.
    auto written = SharedFuture<void>::start(container.notifier(themeModeProvider).set(ThemeMode::Dark));
    EXPECT_EQ(heard, std::vector<ThemeMode>{ThemeMode::Dark});
    EXPECT_FALSE(written.isReady()) << "completes only once the write is done";
    ASSERT_TRUE(runUntil([&] { return written.isReady(); }));
    EXPECT_EQ(await(db().getValue("theme_mode")), "dark");

    // The next run starts on the system's appearance and switches to the stored one.
    ThemeModeNotifier restarted(&db());
    EXPECT_EQ(restarted.state(), ThemeMode::System);
    settle();
    EXPECT_EQ(restarted.state(), ThemeMode::Dark);
}

TEST_F(ThemeModeTest, AModeChosenBeforeTheStoredOneIsReadWins) {
    await(db().setValue("theme_mode", "light"));
    ThemeModeNotifier notifier(&db());
    // The constructor has already asked for the stored "light". settle() then gives that read time
    // to end, and its late answer must not replace Dark.
    await(notifier.set(ThemeMode::Dark));
    settle();
    EXPECT_EQ(notifier.state(), ThemeMode::Dark);
    EXPECT_EQ(await(db().getValue("theme_mode")), "dark");
}

TEST(ThemeModeProviderTest, ReadsAndWritesTheAppDatabase) {
    QTemporaryDir dir;
    auto database = std::make_shared<AppDatabase>(dir.filePath(QStringLiteral("verallo.sqlite")));
    await(database->setValue("theme_mode", "dark"));
    {
        // The inner scope ends the container, and the notifier it holds, before the database is
        // read back directly and closed.
        ProviderContainer container({databaseProvider.overrideWithValue(database)});
        auto heard = container.listen(themeModeProvider, [](ThemeMode) {});
        EXPECT_EQ(container.read(themeModeProvider), ThemeMode::System); // at once, before the read
        ASSERT_TRUE(runUntil([&] { return container.read(themeModeProvider) == ThemeMode::Dark; }));
        await(container.notifier(themeModeProvider).set(ThemeMode::Light));
    }
    EXPECT_EQ(await(database->getValue("theme_mode")), "light");
    await(database->close());
}

TEST(ThemeModeNameTest, NamesRoundTrip) {
    for (ThemeMode mode : {ThemeMode::System, ThemeMode::Light, ThemeMode::Dark})
        EXPECT_EQ(themeModeFromName(themeModeName(mode)), mode);
}

} // namespace
} // namespace verallo::test

/*
 * Drives the intro card of a screen against a database file in a temporary directory. The
 * fixture's helper builds an intro, ties it to the store with keepInStore and turns the event loop
 * until the state leaves Unknown. From there a test clicks the card's buttons, whose effect on the
 * state is immediate while the write follows on its own. Tests that look at the stored value
 * therefore call settle() first. Closing and reopening the database on the same file stands for a
 * store that fails and then recovers.
 */
#include "app/state/intro_store.h"
#include "app/theme/theme.h"
#include "app/ui/animated_size.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/screen_intro.h"
#include "app/ui/text_block.h"
#include "core/database/app_database.h"
#include "support/event_loop.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace verallo;
using State = ScreenIntro::State;

namespace {

class ScreenIntroTest : public ::testing::Test {
protected:
    void SetUp() override {
        buildTheme(Brightness::Light, false);
        ASSERT_TRUE(m_dir.isValid());
        open();
    }
    void TearDown() override { close(); }

    // The path is the same on each call, so a reopened database finds what an earlier one wrote in
    // this test.
    void open() { m_db = std::make_shared<AppDatabase>(m_dir.filePath(QStringLiteral("verallo.sqlite"))); }
    void close() {
        if (m_db)
            test::await(m_db->close());
    }

    // A new intro on screen, once it has read its state.
    std::unique_ptr<ScreenIntro> intro(const QString& id = QStringLiteral("productos"),
                                       std::optional<QString> help = QStringLiteral("crear-producto")) {
        auto created = std::make_unique<ScreenIntro>(
            id, VrIcons::inventory, QStringLiteral("Productos"),
            QStringLiteral("Aquí puedes agregar y organizar todo lo que vendes"), std::move(help));
        keepInStore(created.get(), m_db);
        created->resize(360, 10);
        created->show();
        // The stored choice arrives through the event loop, so the state must be waited for. This
        // is an EXPECT because an ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(test::runUntil([&] { return created->state() != State::Unknown; }));
        return created;
    }

    std::optional<QString> stored(const QString& id) {
        return test::await(m_db->getValue(QStringLiteral("intro_hidden:") + id));
    }

    // Lets the write started by a button reach the database.
    void settle() { test::await(m_db->customSelect(QStringLiteral("SELECT 1"))); }

    // Declared before the database so that it is destroyed after it, when the file is no longer in
    // use.
    QTemporaryDir m_dir;
    std::shared_ptr<AppDatabase> m_db;
};

} // namespace

TEST_F(ScreenIntroTest, ShowsUntilDismissedAndNeverAgainForThatScreen) {
    auto first = intro();
    EXPECT_EQ(first->state(), State::Shown);
    first->dismissButton()->click();
    EXPECT_EQ(first->state(), State::Hidden);
    settle();
    EXPECT_EQ(stored(QStringLiteral("productos")), QStringLiteral("1"));
    // With the first card gone, the next ones can learn the choice from the store alone.
    first.reset();

    for (int visit = 0; visit < 2; ++visit)
        EXPECT_EQ(intro()->state(), State::Hidden);
    // Other screens keep their own intro.
    EXPECT_EQ(intro(QStringLiteral("vender"))->state(), State::Shown);
}

TEST_F(ScreenIntroTest, OnlyTheValueOneHidesIt) {
    struct Row {
        const char* value;
        State state;
    };
    // The match is exact: " 1" is not trimmed and "true" is not read as a flag.
    for (Row row : {Row{"1", State::Hidden}, Row{"0", State::Shown}, Row{"true", State::Shown},
                    Row{" 1", State::Shown}, Row{"", State::Shown}}) {
        test::await(m_db->setValue(QStringLiteral("intro_hidden:gastos"), QString::fromUtf8(row.value)));
        EXPECT_EQ(intro(QStringLiteral("gastos"))->state(), row.state) << '"' << row.value << '"';
    }
}

TEST_F(ScreenIntroTest, TheHelpButtonBringsItBackAndStoresZero) {
    test::await(m_db->setValue(QStringLiteral("intro_hidden:productos"), QStringLiteral("1")));
    auto shown = intro();
    ASSERT_EQ(shown->state(), State::Hidden);
    EXPECT_EQ(shown->showAgainButton()->toolTip(), QStringLiteral("Para qué sirve esta pantalla"));
    shown->showAgainButton()->click();
    EXPECT_EQ(shown->state(), State::Shown);
    settle();
    // Bringing the intro back overwrites the "1" with "0"; the entry is not removed.
    EXPECT_EQ(stored(QStringLiteral("productos")), QStringLiteral("0"));
    EXPECT_EQ(intro()->state(), State::Shown);
}

TEST_F(ScreenIntroTest, DismissingHidesAtOnceEvenWhenTheStoreCannotBeWritten) {
    auto shown = intro();
    close();
    shown->dismissButton()->click();
    // No event has been processed since the click, so the state cannot depend on how the write
    // ends.
    EXPECT_EQ(shown->state(), State::Hidden);
    // The failed write is swallowed; the next intro of that screen shows again.
    const auto closedDatabase = std::move(m_db);
    open();
    EXPECT_EQ(intro()->state(), State::Shown);
    EXPECT_EQ(shown->state(), State::Hidden);
}

TEST_F(ScreenIntroTest, AChoiceMadeBeforeTheStoredOneIsReadStands) {
    ScreenIntro early(QStringLiteral("productos"), VrIcons::inventory, QStringLiteral("Productos"),
                      QStringLiteral("Texto"));
    keepInStore(&early, m_db);
    // The event loop has not run since keepInStore, so the stored answer has not been delivered
    // yet. Nothing is stored for this screen, which would read as Shown if the late answer won.
    early.setHidden(true);
    settle();
    QCoreApplication::processEvents();
    EXPECT_EQ(early.state(), State::Hidden);
    EXPECT_EQ(stored(QStringLiteral("productos")), QStringLiteral("1"));
}

TEST_F(ScreenIntroTest, AnUnreadableStoreCountsAsShown) {
    close();
    EXPECT_EQ(intro()->state(), State::Shown);
    ScreenIntro noDatabase(QStringLiteral("x"), VrIcons::inventory, QStringLiteral("T"),
                           QStringLiteral("Texto"));
    EXPECT_EQ(noDatabase.state(), State::Unknown) << "until its choice is given, it takes no space";
    // With a null database the state is settled within the call, without a turn of the event loop.
    keepInStore(&noDatabase, nullptr);
    EXPECT_EQ(noDatabase.state(), State::Shown);
    // TearDown closes the database again and should find an open one.
    open();
}

TEST_F(ScreenIntroTest, TheStepsButtonAsksForItsTopicAndIsAbsentWithoutOne) {
    auto with = intro();
    ASSERT_NE(with->stepsButton(), nullptr);
    QSignalSpy asked(with.get(), &ScreenIntro::helpTopicRequested);
    with->stepsButton()->click();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.front().front().toString(), QStringLiteral("crear-producto"));
    EXPECT_EQ(intro(QStringLiteral("mi_salario"), std::nullopt)->stepsButton(), nullptr);
}

TEST_F(ScreenIntroTest, EverySizeChangeTakesTheSameTimeEvenUnderReducedMotion) {
    ScopedReduceMotion reduced(true);
    auto shown = intro();
    AnimatedSize* box = shown->sizeBox();
    // Jumps to the end of the opening so that the full height can be measured without waiting.
    box->animation()->setCurrentTime(ScreenIntro::kResizeMs);
    const qreal open = box->shownHeight();
    EXPECT_GT(open, 0);
    shown->dismissButton()->click();
    ASSERT_EQ(box->animation()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(box->animation()->duration(), ScreenIntro::kResizeMs);
    box->animation()->setCurrentTime(ScreenIntro::kResizeMs);
    // The hidden card is lower than the open one but still takes some height.
    EXPECT_GT(box->shownHeight(), 0);
    EXPECT_LT(box->shownHeight(), open);
}

TEST_F(ScreenIntroTest, ItsTextsFollowASwitchOfTheme) {
    applyTheme(buildTheme(Brightness::Light, false));
    auto shown = intro();
    const QColor light = appTextTheme().bodyMedium.color;
    applyTheme(buildTheme(Brightness::Dark, false));
    QCoreApplication::processEvents();
    const auto texts = shown->findChildren<TextBlock*>();
    ASSERT_EQ(texts.size(), 3);
    for (const TextBlock* text : texts) {
        EXPECT_NE(text->style().color, light);
        EXPECT_EQ(text->style().color, appTextTheme().bodyMedium.color);
    }
    // The theme is shared by the whole process, so the light one is put back for the tests that
    // follow.
    applyTheme(buildTheme(Brightness::Light, false));
}

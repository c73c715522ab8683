/*
 * Checks how a number change is split into cells and animated. Old and new texts are paired cell
 * by cell from the right, only cells whose sides differ roll, and comparing the digits gives the
 * direction. Most tests show the widget first and then change its text.
 */
#include "app/theme/theme.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/rolling_number.h"

#include <QAccessible>

#include <gtest/gtest.h>

using namespace verallo;

using Cell = RollingNumber::Cell;

namespace {

RollingNumber* shown(RollingNumber& number) {
    number.show();
    return &number;
}

} // namespace

TEST(RollingNumber, NineToTenRollsTwoCellsUpwards) {
    buildTheme(Brightness::Light, false);
    RollingNumber number(QStringLiteral("9"), appTextTheme().titleLarge);
    shown(number);
    number.setText(QStringLiteral("10"));
    ASSERT_TRUE(number.isRolling());
    EXPECT_EQ(number.direction(), 1);
    // Pairing from the right puts 9 against 0, and the new leading 1 rolls in from an empty cell.
    EXPECT_EQ(number.cells(),
              (QList<Cell>{{QString(), QStringLiteral("1")}, {QStringLiteral("9"), QStringLiteral("0")}}));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&number)->text(QAccessible::Name), QStringLiteral("10"));
    // Jumping to the end of the roll finishes the animation without waiting in real time.
    number.animation()->setCurrentTime(RollingNumber::kRollMs);
    EXPECT_FALSE(number.isRolling());
}

TEST(RollingNumber, OnlyTheChangedDigitRollsDownward) {
    RollingNumber number(QStringLiteral("1.250 CUP"), appTextTheme().titleLarge);
    shown(number);
    number.setText(QStringLiteral("1.200 CUP"));
    EXPECT_EQ(number.direction(), -1);
    int rolling = 0;
    for (const auto& cell : number.cells())
        if (cell.rolls()) {
            ++rolling;
            EXPECT_EQ(cell.from, QStringLiteral("5"));
            EXPECT_EQ(cell.to, QStringLiteral("0"));
        }
    EXPECT_EQ(rolling, 1);
}

TEST(RollingNumber, DirectionComesFromTheDigitsAlone) {
    struct Row {
        const char* from;
        const char* to;
        int order;
    };
    // The new text is the first argument. Separators are skipped, so 1.250 to 1.200 compares 1250
    // with 1200 and gives -1. Text without digits counts as zero, leading zeros are ignored, and
    // the 20-digit row is too large for a 64-bit integer.
    for (Row row : {Row{"9", "10", 1}, Row{"1.250", "1.200", -1}, Row{"sin cifras", "0", 0},
                    Row{"abc", "1", 1}, Row{"007", "7", 0}, Row{"99.999.999.999.999.999.999", "1", -1}}) {
        EXPECT_EQ(RollingNumber::compareDigits(QString::fromUtf8(row.to), QString::fromUtf8(row.from)),
                  row.order)
            << row.from << " -> " << row.to;
    }
}

TEST(RollingNumber, CellsSplitUserPerceivedCharacters) {
    // An accented letter written with a combining mark is one cell.
    EXPECT_EQ(RollingNumber::graphemes(QStringLiteral("e\u0301 5")).size(), 3);
    // Here the old text comes first, the reverse of compareDigits, so the leading 1 rolls out to
    // an empty cell.
    EXPECT_EQ(RollingNumber::cellsFor(QStringLiteral("10"), QStringLiteral("9")),
              (QList<Cell>{{QStringLiteral("1"), QString()}, {QStringLiteral("0"), QStringLiteral("9")}}));
}

TEST(RollingNumber, AStartingTextRollsWhenFirstShown) {
    // The third argument is the text to roll from; the roll waits for the first show.
    RollingNumber number(QStringLiteral("250"), appTextTheme().titleLarge, QStringLiteral("0"));
    EXPECT_FALSE(number.isRolling());
    shown(number);
    EXPECT_TRUE(number.isRolling());
    EXPECT_EQ(number.direction(), 1);
}

TEST(RollingNumber, UnderReducedMotionTheNewTextShowsAtOnce) {
    ScopedReduceMotion reduced(true);
    RollingNumber number(QStringLiteral("9"), appTextTheme().titleLarge);
    shown(number);
    number.setText(QStringLiteral("10"));
    EXPECT_FALSE(number.isRolling());
    EXPECT_EQ(number.text(), QStringLiteral("10"));
}

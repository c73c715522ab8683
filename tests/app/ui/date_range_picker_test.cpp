/*
 * Drives the date picker in both its forms, a range of two days and a single day, by mouse, keys
 * and direct calls to its month grid. The grid takes the picks, and the picker turns them into its
 * summary line, its optional range and the enabled state of its confirm button, so the tests act
 * on the grid and read the picker. The dialog tests start an asynchronous pick over a host window,
 * find the picker among that window's children, and run the event loop until the result arrives.
 * Dates are fixed, so nothing depends on today.
 */
#include "app/theme/theme.h"
#include "app/ui/date_range_picker.h"
#include "app/ui/icon_button.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/soft_dialog.h"
#include "support/event_loop.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

// The allowed days run from 1 January 2024 to 15 December 2026. The last day falls mid-month on
// purpose: December 2026 then holds both days that can be picked and days that cannot.
DateRangeSpec spec(std::optional<DateRange> initial = std::nullopt) {
    return {QDate(2024, 1, 1), QDate(2026, 12, 15), initial, QStringLiteral("Ventas entre estas fechas")};
}

class DateRangePickerTest : public ::testing::Test {
protected:
    void SetUp() override { buildTheme(Brightness::Light, false); }
    // A member rather than a local, so it is in force before SetUp runs and lasts until the
    // fixture is destroyed.
    ScopedReduceMotion still{true};
};

TEST_F(DateRangePickerTest, TwoTapsPickARangeInEitherOrderAndAThirdStartsAgain) {
    DateRangePicker picker(spec());
    picker.resize(340, 480);
    picker.show();
    MonthGrid* grid = picker.grid();
    // With no initial range the grid opens on the month of the last allowed day: 15 December 2026
    // gives 1 December, as a month is named by its first day.
    EXPECT_EQ(grid->month(), QDate(2026, 12, 1));
    EXPECT_EQ(picker.summaryText(), QStringLiteral("Elige el primer día"));
    EXPECT_FALSE(picker.confirmButton()->isEnabled());

    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->dayRect(QDate(2026, 12, 9)).center());
    EXPECT_EQ(picker.summaryText(), QStringLiteral("09/12/2026 – …"));
    EXPECT_FALSE(picker.confirmButton()->isEnabled());
    // The second tap is earlier than the first, 9 then 2, and the range still comes out in order,
    // 2 to 9.
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->dayRect(QDate(2026, 12, 2)).center());
    EXPECT_EQ(picker.range(), DateRange(QDate(2026, 12, 2), QDate(2026, 12, 9)));
    EXPECT_TRUE(picker.confirmButton()->isEnabled());

    // Days after the last one cannot be picked.
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->dayRect(QDate(2026, 12, 20)).center());
    EXPECT_EQ(picker.range(), DateRange(QDate(2026, 12, 2), QDate(2026, 12, 9)));
    // With both ends set, a further pick drops the range and becomes a new first day, so the range
    // is empty until another day follows.
    grid->pick(QDate(2026, 12, 14));
    EXPECT_EQ(grid->start(), QDate(2026, 12, 14));
    EXPECT_FALSE(picker.range());

    QSignalSpy confirmed(&picker, &DateRangePicker::confirmed);
    // The same day picked twice makes a range of one day, with start and end equal.
    grid->pick(QDate(2026, 12, 14));
    QTest::mouseClick(picker.confirmButton(), Qt::LeftButton);
    ASSERT_EQ(confirmed.size(), 1);
    EXPECT_EQ(confirmed[0][0].value<DateRange>(), DateRange(QDate(2026, 12, 14), QDate(2026, 12, 14)));
}

TEST_F(DateRangePickerTest, TheMonthsStopAtTheFirstAndLastDaysAndTheKeysWalkTheDays) {
    DateRangePicker picker(spec(DateRange{QDate(2024, 2, 3), QDate(2024, 2, 10)}));
    picker.show();
    EXPECT_EQ(picker.monthText(), QStringLiteral("Febrero de 2024"));
    EXPECT_EQ(picker.summaryText(), QStringLiteral("03/02/2024 – 10/02/2024"));
    // One step back from February 2024 reaches the month of the first allowed day, so the button
    // disables itself there.
    QTest::mouseClick(picker.previousButton(), Qt::LeftButton);
    EXPECT_EQ(picker.monthText(), QStringLiteral("Enero de 2024"));
    EXPECT_FALSE(picker.previousButton()->isEnabled());

    MonthGrid* grid = picker.grid();
    grid->setMonth(QDate(2026, 11, 1));
    grid->pick(QDate(2026, 11, 30));
    grid->setFocus();
    // Right moves on from the picked 30 November to 1 December and takes the grid to that month.
    // Return then picks the day the keys stand on, which closes the range.
    QTest::keyClick(grid, Qt::Key_Right);
    EXPECT_EQ(grid->month(), QDate(2026, 12, 1));
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(picker.range(), DateRange(QDate(2026, 11, 30), QDate(2026, 12, 1)));
    EXPECT_EQ(picker.monthText(), QStringLiteral("Diciembre de 2026"));
    EXPECT_FALSE(picker.nextButton()->isEnabled());
}

TEST_F(DateRangePickerTest, TheDialogGivesTheRangeOrNothing) {
    QWidget window;
    window.resize(480, 800);
    window.show();
    auto picked = SharedFuture<std::optional<DateRange>>::start(pickDateRange(&window, spec()));
    // The dialog is already built when the call returns, so the picker is found without running
    // the event loop.
    auto* picker = window.findChild<DateRangePicker*>();
    ASSERT_NE(picker, nullptr);
    picker->grid()->pick(QDate(2026, 12, 1));
    picker->grid()->pick(QDate(2026, 12, 7));
    QTest::mouseClick(picker->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return picked.isReady(); }));
    EXPECT_EQ(picked.result(), DateRange(QDate(2026, 12, 1), QDate(2026, 12, 7)));

    auto cancelled = SharedFuture<std::optional<DateRange>>::start(pickDateRange(&window, spec()));
    picker = nullptr;
    // The first dialog may still be a child of the window while it closes, and a plain search
    // could return its old picker. Skipping closing dialogs, and clearing the pointer first, makes
    // sure the clicks below go to the new one.
    ASSERT_TRUE(runUntil([&] {
        for (SoftDialog* dialog : window.findChildren<SoftDialog*>())
            if (!dialog->isClosing())
                return (picker = dialog->findChild<DateRangePicker*>()) != nullptr;
        return false;
    }));
    QTest::mouseClick(picker->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return cancelled.isReady(); }));
    EXPECT_FALSE(cancelled.result());
}

} // namespace

TEST_F(DateRangePickerTest, TheOneDayFormPicksOneDayAndKeepsToItsBounds) {
    QWidget window;
    window.resize(480, 800);
    window.show();
    auto picked = SharedFuture<std::optional<QDate>>::start(
        pickDate(&window, DatePickSpec{QDate(2024, 1, 1), QDate(2026, 12, 15), QDate(2026, 3, 8),
                                       QStringLiteral("Fecha del gasto")}));
    auto* picker = window.findChild<DateRangePicker*>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->monthText(), QStringLiteral("Marzo de 2026"));
    EXPECT_EQ(picker->summaryText(), QStringLiteral("08/03/2026"));
    EXPECT_TRUE(picker->confirmButton()->isEnabled());
    // Each tap picks the one day again; days past the bounds are not taken.
    picker->grid()->pick(QDate(2026, 3, 2));
    // In this form a pick replaces the day at once instead of waiting for a second end, so range()
    // holds the same day twice.
    picker->grid()->pick(QDate(2026, 3, 20));
    EXPECT_EQ(picker->range(), DateRange(QDate(2026, 3, 20), QDate(2026, 3, 20)));
    picker->grid()->setMonth(QDate(2026, 12, 1));
    // 16 December is one day past the last allowed one: the pick is ignored and 20 March stays
    // chosen.
    picker->grid()->pick(QDate(2026, 12, 16));
    EXPECT_EQ(picker->summaryText(), QStringLiteral("20/03/2026"));
    QTest::mouseClick(picker->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return picked.isReady(); }));
    EXPECT_EQ(picked.result(), QDate(2026, 3, 20));
}

TEST_F(DateRangePickerTest, AnInitialRangePastTheBoundsIsCutToThem) {
    struct Case {
        DateRange initial;
        std::optional<DateRange> shown;
    };
    // The cases cut the end (20 December becomes 15 December), cut the start (25 December 2023
    // becomes 1 January 2024), and lie wholly past the last day, where nothing is left and
    // confirming is disabled.
    for (const Case& c :
         {Case{{QDate(2026, 12, 14), QDate(2026, 12, 20)},
               DateRange{QDate(2026, 12, 14), QDate(2026, 12, 15)}},
          Case{{QDate(2023, 12, 25), QDate(2024, 1, 3)}, DateRange{QDate(2024, 1, 1), QDate(2024, 1, 3)}},
          Case{{QDate(2027, 1, 4), QDate(2027, 1, 10)}, std::nullopt}}) {
        DateRangePicker picker(spec(c.initial));
        EXPECT_EQ(picker.range(), c.shown);
        EXPECT_EQ(picker.confirmButton()->isEnabled(), c.shown.has_value());
    }
}

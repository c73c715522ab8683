/*
 * Tests the control that picks a report's period, the date range picker it opens, and the badge
 * that shows a change against the period before. The control announces a choice by signal and
 * keeps showing its old period until it is given the new one, so the cases listen for the signal
 * and then call setPeriod themselves. Time is fixed by a fake clock, because what counts as
 * current, and the last day the picker offers, depend on today. Cases with the picker run the
 * event loop, as its dialog opens and closes over several turns.
 */
#include "app/theme/theme.h"
#include "app/ui/animated_value_text.h"
#include "app/ui/date_range_picker.h"
#include "app/ui/icon_button.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/segmented_choice.h"
#include "app/ui/soft_dialog.h"
#include "core/time/clock.h"
#include "features/reports/ui/change_badge.h"
#include "features/reports/ui/period_selector.h"
#include "support/business_time_guard.h"
#include "support/event_loop.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

// Tuesday 15 December 2026 in Havana.
class PeriodSelectorTest : public ::testing::Test {
protected:
    void SetUp() override { buildTheme(Brightness::Light, false); }

    // 15:00 UTC is 10:00 in Havana in December, well inside the same calendar day. The clock is
    // declared before the object that installs it, so it is destroyed after it.
    FakeClock clock{QDateTime(QDate(2026, 12, 15), QTime(15, 0), Qt::UTC)};
    ScopedClock scopedClock{clock};
    BusinessTimeGuard timeGuard;
    ScopedReduceMotion still{true};

    // What the selector tells after `act`.
    std::optional<Period> chosenAfter(PeriodSelector& selector, const std::function<void()>& act) {
        // Stays empty when `act` causes no signal, which is how the cases prove that nothing was
        // chosen. With several signals the last one counts.
        std::optional<Period> told;
        const QMetaObject::Connection heard = QObject::connect(&selector, &PeriodSelector::periodChosen,
                                                               [&told](const Period& p) { told = p; });
        act();
        // The lambda holds a reference to the local `told`, so the connection must end before this
        // returns; a later signal would otherwise write to a dead variable.
        QObject::disconnect(heard);
        return told;
    }

    // The picker the selector opened in `window`, once it stands.
    DateRangePicker* openPicker(QWidget& window) {
        DateRangePicker* picker = nullptr;
        EXPECT_TRUE(runUntil([&] {
            // A dialog on its way out may still be a child of the window. It is passed over, so
            // that a case which reopens the picker doesn't get the old one.
            for (SoftDialog* dialog : window.findChildren<SoftDialog*>())
                if (!dialog->isClosing())
                    return (picker = dialog->findChild<DateRangePicker*>()) != nullptr;
            return false;
        }));
        return picker;
    }
};

TEST_F(PeriodSelectorTest, TheArrowsStepAndNeverPassTheCurrentPeriod) {
    PeriodSelector selector(Period::week(QDate(2026, 12, 15)));
    // The 15th is a Tuesday, so its week runs from Monday the 14th to Sunday the 20th.
    EXPECT_EQ(selector.title()->text(), QStringLiteral("14–20 de diciembre"));
    EXPECT_FALSE(selector.nextButton()->isEnabled());
    EXPECT_EQ(selector.nextButton()->toolTip(), QStringLiteral("Período siguiente"));
    // click() does nothing on a disabled button, so no signal comes.
    EXPECT_FALSE(chosenAfter(selector, [&] { selector.nextButton()->click(); }));

    const auto back = chosenAfter(selector, [&] { selector.previousButton()->click(); });
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, Period::week(QDate(2026, 12, 7)));
    selector.setPeriod(*back);
    EXPECT_TRUE(selector.nextButton()->isEnabled());
    EXPECT_EQ(chosenAfter(selector, [&] { selector.nextButton()->click(); }),
              Period::week(QDate(2026, 12, 15)));
}

TEST_F(PeriodSelectorTest, AKindChipGivesThePeriodOfTodayEvenWhenAlreadyChosen) {
    PeriodSelector selector(Period::month(QDate(2026, 3, 1)));
    // The segments are week 0, month 1, year 2 and the user's own range 3.
    EXPECT_EQ(selector.kinds()->selected(), 1);
    // The selector shows March, yet a click on the month already selected still signals, and with
    // December, the month of today.
    EXPECT_EQ(chosenAfter(selector, [&] { selector.kinds()->segment(1)->click(); }),
              Period::month(QDate(2026, 12, 1)));
    EXPECT_EQ(chosenAfter(selector, [&] { selector.kinds()->segment(0)->click(); }),
              Period::week(QDate(2026, 12, 15)));
    EXPECT_EQ(chosenAfter(selector, [&] { selector.kinds()->segment(2)->click(); }),
              Period::year(QDate(2026, 1, 1)));
    // The selector shows what the screen gives it back, not what it told.
    EXPECT_EQ(selector.kinds()->selected(), 1);
    EXPECT_FALSE(selector.titleOpensPicker());
}

TEST_F(PeriodSelectorTest, OtroTakesARangeOfAtMostAYearAndACancelChangesNothing) {
    QWidget window;
    window.resize(480, 800);
    // The window is the parent and deletes the selector, so there is no delete here.
    auto* selector = new PeriodSelector(Period::month(QDate(2026, 12, 1)), &window);
    window.show();
    QList<Period> chosen;
    QObject::connect(selector, &PeriodSelector::periodChosen, [&chosen](const Period& p) { chosen << p; });

    // This segment opens the picker and signals nothing until a range is confirmed.
    selector->kinds()->segment(3)->click();
    DateRangePicker* picker = openPicker(window);
    ASSERT_NE(picker, nullptr);
    // It opens on the period shown, cut to today, and offers nothing after today.
    EXPECT_EQ(picker->range(), DateRange(QDate(2026, 12, 1), QDate(2026, 12, 15)));
    picker->cancelButton()->click();
    ASSERT_TRUE(runUntil([&] { return window.findChildren<SoftDialog*>().isEmpty(); }));
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_EQ(selector->kinds()->selected(), 1);

    // The whole of a leap year is taken; a day more is not.
    struct Case {
        DateRange range;
        bool taken;
    };
    // With both ends counted, ranges of 366 and 367 days are taken and ranges of 368 are refused.
    // From 1 January 2025, for example, 2 January 2026 is the 367th day and 3 January the 368th.
    for (const Case& c : {Case{{QDate(2024, 1, 1), QDate(2024, 12, 31)}, true},
                          Case{{QDate(2024, 1, 1), QDate(2025, 1, 2)}, false},
                          Case{{QDate(2025, 1, 1), QDate(2026, 1, 2)}, true},
                          Case{{QDate(2025, 1, 1), QDate(2026, 1, 3)}, false}}) {
        SCOPED_TRACE(c.range.second.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(customPeriodOf(c.range).has_value(), c.taken);
    }

    selector->kinds()->segment(3)->click();
    picker = openPicker(window);
    ASSERT_NE(picker, nullptr);
    picker->grid()->setMonth(QDate(2026, 11, 1));
    // The first pick sets the start and the second the end; the range is sent when it is
    // confirmed.
    picker->grid()->pick(QDate(2026, 11, 3));
    picker->grid()->pick(QDate(2026, 11, 9));
    picker->confirmButton()->click();
    // The cancel before left the list empty, so a first entry can come from this confirmation
    // alone.
    ASSERT_TRUE(runUntil([&] { return !chosen.isEmpty(); }));
    const Period custom = chosen.last();
    EXPECT_EQ(custom, Period::custom(QDate(2026, 11, 3), QDate(2026, 11, 9)));

    // A custom period's label reopens the picker on its own range, from the keyboard too.
    selector->setPeriod(custom);
    EXPECT_TRUE(selector->titleOpensPicker());
    EXPECT_EQ(selector->kinds()->selected(), 3);
    // The confirmed dialog must be gone before the title is used, so that the picker found next is
    // the one the key opened.
    ASSERT_TRUE(runUntil([&] { return window.findChildren<SoftDialog*>().isEmpty(); }));
    selector->title()->setFocus();
    QTest::keyClick(selector->title(), Qt::Key_Space);
    picker = openPicker(window);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->range(), DateRange(QDate(2026, 11, 3), QDate(2026, 11, 9)));
    picker->cancelButton()->click();
    ASSERT_TRUE(runUntil([&] { return window.findChildren<SoftDialog*>().isEmpty(); }));
}

TEST_F(PeriodSelectorTest, TheCustomPickerKeepsToItsDays) {
    const DateRangeSpec spec = customRangeSpec(Period::week(QDate(2026, 12, 15)), QDate(2026, 12, 15));
    EXPECT_EQ(spec.firstDate, QDate(2024, 1, 1));
    EXPECT_EQ(spec.lastDate, QDate(2026, 12, 15));
    EXPECT_EQ(spec.helpText, QStringLiteral("Elige el período"));
    EXPECT_EQ(spec.confirmText, QStringLiteral("Listo"));
    DateRangePicker picker(spec);
    // The current week's Sunday lies ahead: the range starts picked up to today.
    EXPECT_EQ(picker.range(), DateRange(QDate(2026, 12, 14), QDate(2026, 12, 15)));
    picker.grid()->setMonth(QDate(2023, 12, 1));
    // A day before the first allowed date is ignored, and the range picked before stays as it was.
    picker.grid()->pick(QDate(2023, 12, 31));
    EXPECT_EQ(picker.range(), DateRange(QDate(2026, 12, 14), QDate(2026, 12, 15)));
}

TEST(ChangeBadgeTest, SaysTheChangeInWholePercentAndItsDirection) {
    // This case has no fixture, so it builds the theme itself before it makes a badge.
    buildTheme(Brightness::Light, false);
    struct Case {
        std::optional<double> ratio;
        const char* text;
        std::optional<bool> rises;
    };
    const QString name = QStringLiteral("la semana anterior");
    // The text gives the size of the change without its sign, rounded to whole percent: 0.125 is
    // 12.5 and becomes 13. The direction comes from the ratio before rounding, so -0.004 reads 0 %
    // and still falls, while exactly zero counts as rising.
    for (const Case& c :
         {Case{0.1234, "12 % vs. la semana anterior", true}, Case{-0.5, "50 % vs. la semana anterior", false},
          Case{0.004, "0 % vs. la semana anterior", true}, Case{-0.004, "0 % vs. la semana anterior", false},
          Case{0.125, "13 % vs. la semana anterior", true}, Case{0, "0 % vs. la semana anterior", true},
          Case{std::nullopt, "Sin datos de la semana anterior para comparar", std::nullopt}}) {
        SCOPED_TRACE(c.text);
        ChangeBadge badge(c.ratio, name);
        EXPECT_EQ(badge.text(), QString::fromUtf8(c.text));
        EXPECT_EQ(badge.rises(), c.rises);
        // The badge itself isn't shown, so isVisible() would be false in each case; isVisibleTo()
        // asks whether the arrow would show along with the badge.
        EXPECT_EQ(badge.arrow()->isVisibleTo(&badge), c.ratio.has_value());
    }
}

} // namespace

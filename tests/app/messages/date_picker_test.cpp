/*
 * Checks the date picker through its three combo boxes for day, month and year and its two
 * buttons. The fixture's open() starts pickDate and keeps its result in `picking`; choose()
 * changes a box by its text, and press() clicks a button, waits for `picking` and returns the
 * date, or nothing after a cancel. Choices affect each other, since year and month decide which
 * days exist, so the order of the choose() calls is part of what is tested. The last test measures
 * whether the texts fit their boxes at two text sizes.
 */
#include "app/messages/date_picker.h"

#include "app/theme/theme.h"
#include "app/theme/theme_font.h"
#include "app/ui/combo_field.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/text_block.h"
#include "support/event_loop.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

class DatePickerTest : public ::testing::Test {
protected:
    DatePickerTest() {
        page.resize(600, 700);
        page.show();
    }

    // Opens the picker and gives its dialog.
    SoftDialog* open(QDate initial, QDate first, QDate last, QString title = {}) {
        // Replaces the previous result, so one picker at a time goes through open() and press().
        // The dialog is already there when this returns, or the result is null, which the tests
        // check where they open it.
        picking = SharedFuture<std::optional<QDate>>::start(pickDate(&page, initial, first, last, title));
        return page.findChild<SoftDialog*>();
    }

    static QComboBox* field(SoftDialog* dialog, const char* name) {
        return dialog->findChild<QComboBox*>(QString::fromLatin1(name));
    }

    static QStringList items(QComboBox* box) {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }

    // The text is looked up first because an index of -1 would clear the box instead of failing. A
    // failed ASSERT leaves only this function; the test goes on and its later checks run.
    static void choose(QComboBox* box, const QString& text) {
        ASSERT_GE(box->findText(text), 0) << text.toStdString();
        box->setCurrentIndex(box->findText(text));
    }

    std::optional<QDate> press(SoftDialog* dialog, const char* button) {
        QTest::mouseClick(dialog->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
        // The click only starts the closing; the result is read after the event loop has delivered
        // it.
        EXPECT_TRUE(runUntil([&] { return picking.isReady(); }));
        return picking.result();
    }

    ScopedReduceMotion still{true};
    QWidget page;
    // Written by open() and read by press(), which therefore needs a picker opened before it.
    SharedFuture<std::optional<QDate>> picking;
};

} // namespace

TEST_F(DatePickerTest, StartsAtTheDateAndGivesTheOneChosen) {
    SoftDialog* dialog = open(QDate(1990, 3, 7), QDate(1926, 1, 1), QDate(2026, 12, 17));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(field(dialog, "day")->currentText(), QStringLiteral("7"));
    EXPECT_EQ(field(dialog, "month")->currentText(), QStringLiteral("marzo"));
    EXPECT_EQ(field(dialog, "year")->currentText(), QStringLiteral("1990"));
    // Years run from the newest to the oldest, from the last allowed date's year down to the
    // first's.
    EXPECT_EQ(items(field(dialog, "year")).first(), QStringLiteral("2026"));
    EXPECT_EQ(items(field(dialog, "year")).last(), QStringLiteral("1926"));
    // The year has to come first: 1984 is a leap year, so February then offers a 29. With 1990
    // still chosen the list would end at 28 and choose() would fail.
    choose(field(dialog, "year"), QStringLiteral("1984"));
    choose(field(dialog, "month"), QStringLiteral("febrero"));
    choose(field(dialog, "day"), QStringLiteral("29"));
    EXPECT_EQ(press(dialog, "accept"), QDate(1984, 2, 29));
}

TEST_F(DatePickerTest, OnlyDaysThatExistAndLieInTheRangeCanBeChosen) {
    SoftDialog* dialog = open(QDate(1984, 2, 29), QDate(1926, 1, 1), QDate(2026, 12, 17));
    // A year without 29 February keeps the nearest day.
    choose(field(dialog, "year"), QStringLiteral("1985"));
    EXPECT_EQ(items(field(dialog, "day")).size(), 28);
    EXPECT_EQ(field(dialog, "day")->currentText(), QStringLiteral("28"));
    // The last year offers no month after the last day's, nor a day after it.
    choose(field(dialog, "year"), QStringLiteral("2026"));
    // The day is still 28 from the step before, but the range ends on 17 December 2026, so the
    // list stops at 17 and the choice moves back to it.
    choose(field(dialog, "month"), QStringLiteral("diciembre"));
    EXPECT_EQ(items(field(dialog, "day")).last(), QStringLiteral("17"));
    EXPECT_EQ(field(dialog, "day")->currentText(), QStringLiteral("17"));
    EXPECT_EQ(press(dialog, "accept"), QDate(2026, 12, 17));
}

TEST_F(DatePickerTest, CancellingGivesNothing) {
    SoftDialog* dialog = open(QDate(2000, 1, 1), QDate(1926, 1, 1), QDate(2026, 12, 17));
    // The start date is not given back on cancel, so a caller can tell "no choice" from "the same
    // date".
    EXPECT_EQ(press(dialog, "cancel"), std::nullopt);
}

TEST_F(DatePickerTest, TheHeaderIsTheCallersOrTheUsualOne) {
    const auto headers = [](SoftDialog* dialog) {
        QStringList texts;
        for (TextBlock* block : dialog->findChildren<TextBlock*>())
            texts << block->text();
        return texts;
    };
    SoftDialog* own = open(QDate(2027, 1, 1), QDate(2026, 12, 17), QDate(2028, 12, 16),
                           QStringLiteral("Último día del descuento"));
    EXPECT_TRUE(headers(own).contains("Último día del descuento"));
    EXPECT_FALSE(headers(own).contains("Elige la fecha"));
    EXPECT_EQ(press(own, "cancel"), std::nullopt);

    // A second window, so that findChild cannot find the first picker's dialog. pickDate is called
    // directly here, without a title, to use its own default, whereas open() passes an empty one.
    QWidget other;
    other.show();
    SharedFuture<std::optional<QDate>> usual = SharedFuture<std::optional<QDate>>::start(
        pickDate(&other, QDate(2027, 1, 1), QDate(2026, 12, 17), QDate(2028, 12, 16)));
    ASSERT_NE(other.findChild<SoftDialog*>(), nullptr);
    EXPECT_TRUE(headers(other.findChild<SoftDialog*>()).contains("Elige la fecha"));
    // press() would wait for `picking`, which belongs to the first dialog, so the click and the
    // wait are written out for `usual`.
    QTest::mouseClick(other.findChild<SoftDialog*>()->findChild<QPushButton*>(QStringLiteral("cancel")),
                      Qt::LeftButton);
    EXPECT_TRUE(runUntil([&] { return usual.isReady(); }));
}

TEST_F(DatePickerTest, EveryChoiceIsShownWholeInItsField) {
    // The text's room ends where the chevron's gap begins: 12 + 22 + 8 pixels from the right edge.
    const auto fitsWhole = [](QComboBox* box, const QString& text) {
        // Adds the left padding, the text and the 42 pixels kept on the right: a text 60 pixels
        // wide needs 102 pixels plus the padding.
        return ComboField::kPadding + box->fontMetrics().horizontalAdvance(text) + 42 <= box->width();
    };
    for (const double scale : {1.0, 1.5}) {
        setTextScale(scale);
        // Applied after the scale is set, so that the theme is built with the new text size.
        applyTheme(buildTheme(Brightness::Light, false));
        // A page of its own each time: the dialog of the previous round may not be deleted yet.
        QWidget own;
        own.resize(600, 700);
        own.show();
        // September 1990 lies well inside the range, so the boxes offer all twelve months and days
        // up to 30.
        picking = SharedFuture<std::optional<QDate>>::start(
            pickDate(&own, QDate(1990, 9, 30), QDate(1926, 1, 1), QDate(2026, 12, 17)));
        SoftDialog* dialog = own.findChild<SoftDialog*>();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(runUntil([&] { return field(dialog, "month")->width() > 0; }));
        for (const char* name : {"day", "month", "year"}) {
            QComboBox* box = field(dialog, name);
            for (const QString& text : items(box))
                EXPECT_TRUE(fitsWhole(box, text))
                    << scale << " " << name << ": " << text.toStdString() << " in " << box->width();
        }
        // Two long month names are measured by name as well, whatever the list holds.
        for (const QString& month : {QStringLiteral("septiembre"), QStringLiteral("diciembre")})
            EXPECT_TRUE(fitsWhole(field(dialog, "month"), month)) << scale << " " << month.toStdString();
        // Ends this round's picker before `picking` is assigned again and its page goes away.
        press(dialog, "cancel");
    }
    // Text scale and theme are shared by the whole program; left at 1.5 they would change the
    // sizes in later tests.
    setTextScale(1.0);
    applyTheme(buildTheme(Brightness::Light, false));
}

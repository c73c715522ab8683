/*
 * Tests the sheet for choosing a unit at two levels. The first cases call the function that builds
 * its rows and look at headings, check marks and search results without a window. The others open
 * the sheet in a real window and work it by mouse, keyboard and drag. The opening call's result is
 * held in a shared future, which becomes ready when the sheet closes: with the stored value of a
 * unit, with the user's own text, or with nothing when dismissed.
 */
#include "features/products/ui/unit_picker.h"

#include "app/ui/reduced_motion.h"
#include "app/ui/soft_dialog.h"
#include "core/async/shared_future.h"
#include "support/event_loop.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

QStringList texts(const QList<UnitSheetItem>& items) {
    QStringList list;
    for (const UnitSheetItem& item : items)
        list << item.text;
    return list;
}

QStringList checkedAt(const QList<UnitSheetItem>& items) {
    // Each checked row, with the heading it stands under.
    QStringList list;
    // Stays empty until a heading is met, so a checked row above the first heading would come out
    // as ": " and its text.
    QString heading;
    for (const UnitSheetItem& item : items) {
        if (item.kind == UnitSheetItem::Kind::Header)
            heading = item.text;
        else if (item.checked)
            list << heading + QStringLiteral(": ") + item.text;
    }
    return list;
}

TEST(UnitSheetItems, TheCurrentUnitIsMarkedWhereverItStands) {
    const QList<UnitSheetItem> items = unitSheetItems(QString(), QStringLiteral("lb"));
    // A common unit stands both in the short list at the top and in its own group, and both rows
    // carry the mark.
    EXPECT_EQ(checkedAt(items), QStringList({"Más usadas: Libra (lb)", "Peso: Libra (lb)"}));
    EXPECT_FALSE(texts(items).contains("Actual"));
    EXPECT_EQ(texts(items).mid(0, 8), QStringList({"Más usadas", "Unidad", "Libra (lb)", "Kilogramo (kg)",
                                                   "Litro (l)", "Caja", "Paquete", "Botella"}));
    QStringList headings;
    for (const UnitSheetItem& item : items)
        if (item.kind == UnitSheetItem::Kind::Header)
            headings << item.text;
    EXPECT_EQ(headings,
              QStringList({"Más usadas", "Conteo", "Peso", "Volumen", "Longitud", "Área", "Otros"}));
    // Seven headings, seven common units and the 73 of the catalogue make 87 rows. Common units
    // are repeated in their groups, not moved out of them.
    EXPECT_EQ(items.size(), 7 + 7 + 73);

    const QList<UnitSheetItem> own = unitSheetItems(QString(), QStringLiteral("saco de 50"));
    // A unit the catalogue doesn't know has no row to mark, so it gets a section of its own at the
    // top.
    EXPECT_EQ(texts(own).mid(0, 3), QStringList({"Actual", "saco de 50", "Más usadas"}));
    EXPECT_EQ(checkedAt(own), QStringList({"Actual: saco de 50"}));
}

TEST(UnitSheetItems, AQueryListsMatchesWithoutHeadings) {
    EXPECT_EQ(texts(unitSheetItems(QStringLiteral("kilo"), QStringLiteral("kg"))),
              QStringList({"Kilogramo (kg)", "Kilómetro (km)"}));
    EXPECT_TRUE(unitSheetItems(QStringLiteral("kilo"), QStringLiteral("kg"))[0].checked);
    // A search without hits still gives one row, which carries the message instead of a unit.
    EXPECT_EQ(texts(unitSheetItems(QStringLiteral("xyz"), QString())),
              QStringList({"Sin resultados. Escribe tu propia unidad abajo."}));
    EXPECT_EQ(unitSheetItems(QStringLiteral("   "), QString()).size(), 7 + 7 + 73) << "a blank query is none";
}

class UnitPickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The 800 px height is what the later numbers are worked out from, such as the sheet's 680
        // px and the bottom edge at 799.
        window.resize(480, 800);
        window.show();
    }

    // Starts the picker and runs the event loop until the sheet is a child of the window. The
    // answer goes to `chosen`, which a case reads later; the sheet is null if it didn't appear.
    UnitSheet* open(const QString& current) {
        chosen = SharedFuture<std::optional<QString>>::start(showUnitPicker(&window, current));
        UnitSheet* sheet = nullptr;
        runUntil([&] { return (sheet = window.findChild<UnitSheet*>()) != nullptr; });
        return sheet;
    }

    // Declared before the window, so motion is reduced before anything shows and stays so until
    // the window is destroyed.
    ScopedReduceMotion still{true};
    QWidget window;
    SharedFuture<std::optional<QString>> chosen;
};

TEST_F(UnitPickerTest, OpensAtEightyFivePercentAlongTheBottomAndGivesTheTappedUnit) {
    UnitSheet* sheet = open(QStringLiteral("unidad"));
    ASSERT_NE(sheet, nullptr);
    auto* dialog = window.findChild<SoftDialog*>();
    // 85 % of 800 px is 680 px. The height is waited for, since the sheet can exist before it is
    // laid out.
    ASSERT_TRUE(runUntil([&] { return dialog->content()->height() == 680; }));
    // QRect::bottom() is top + height - 1, so a sheet from 120 with 680 px ends at 799, the
    // window's last row.
    EXPECT_EQ(dialog->content()->geometry().bottom(), 799);
    EXPECT_EQ(window.focusWidget(), sheet->searchField());

    sheet->searchField()->setText(QStringLiteral("onza"));
    ASSERT_EQ(sheet->tiles().size(), 2);
    EXPECT_EQ(sheet->tiles()[0]->text(), "Onza (oz)");
    QTest::mouseClick(sheet->tiles()[0], Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return chosen.isReady(); }));
    // The tile shows "Onza (oz)", but the answer is the stored value, without the symbol.
    EXPECT_EQ(chosen.result(), QStringLiteral("onza"));
}

TEST_F(UnitPickerTest, TheKeyboardReachesAUnitAndChoosesIt) {
    UnitSheet* sheet = open(QStringLiteral("unidad"));
    sheet->searchField()->setText(QStringLiteral("cuadrado"));
    ASSERT_EQ(sheet->tiles().size(), 2);
    sheet->tiles()[0]->setFocus();
    QTest::keyClick(sheet->tiles()[0], Qt::Key_Return);
    ASSERT_TRUE(runUntil([&] { return chosen.isReady(); }));
    EXPECT_EQ(chosen.result(), QStringLiteral("m²"));
}

TEST_F(UnitPickerTest, TabGoesFromTheSearchThroughTheFoundUnitsToTheUsersOwn) {
    // Qt gives real keyboard focus inside the active window, and this case follows the Tab order,
    // so the window is activated before the sheet opens.
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    UnitSheet* sheet = open(QStringLiteral("unidad"));
    ASSERT_NE(sheet, nullptr);
    QTest::keyClicks(sheet->searchField(), QStringLiteral("kilo"));
    ASSERT_EQ(sheet->tiles().size(), 2);
    // The rows show at the next turn of the event loop, as they do for the user.
    QCoreApplication::processEvents();
    QTest::keyClick(sheet->searchField(), Qt::Key_Tab);
    EXPECT_EQ(window.focusWidget(), sheet->tiles()[0]);
    QTest::keyClick(window.focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(window.focusWidget(), sheet->tiles()[1]);
    QTest::keyClick(window.focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(window.focusWidget(), sheet->customField());
    // Back from the user's own field to the second unit found, so Return chooses the kilometre and
    // not the kilogram.
    QTest::keyClick(window.focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    QTest::keyClick(window.focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(runUntil([&] { return chosen.isReady(); }));
    EXPECT_EQ(chosen.result(), QStringLiteral("kilómetro"));
}

TEST_F(UnitPickerTest, AUnitOfTheUsersOwnIsTrimmedAndNeverBlank) {
    UnitSheet* sheet = open(QStringLiteral("unidad"));
    QTest::keyClicks(sheet->customField(), QStringLiteral("   "));
    EXPECT_FALSE(sheet->useButton()->isEnabled());
    // Return must not get round the disabled button: with blank text the sheet stays open and no
    // answer comes.
    QTest::keyClick(sheet->customField(), Qt::Key_Return);
    EXPECT_FALSE(chosen.isReady());

    sheet->customField()->setText(QStringLiteral("  saco de 50 libras largo  "));
    // The text set is 27 characters with its spaces; the field cuts it to its limit even when it
    // is set from code.
    EXPECT_EQ(sheet->customField()->text().size(), UnitSheet::kCustomMaxLength);
    sheet->customField()->setText(QStringLiteral("  saco de 50  "));
    EXPECT_TRUE(sheet->useButton()->isEnabled());
    QTest::mouseClick(sheet->useButton(), Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return chosen.isReady(); }));
    EXPECT_EQ(chosen.result(), QStringLiteral("saco de 50"));
}

TEST_F(UnitPickerTest, TheHandleDragsBetweenHalfAndNearlyAllAndClosesBelowHalf) {
    UnitSheet* sheet = open(QStringLiteral("kg"));
    sheet->dragTo(0.99);
    // Heights are fractions of the window, and a drag beyond the top limit is held at 0.95.
    EXPECT_DOUBLE_EQ(sheet->fraction(), 0.95);
    sheet->dragTo(0.6);
    // Letting go at 0.6, above the half, leaves the sheet where it is.
    sheet->endDrag();
    EXPECT_DOUBLE_EQ(sheet->fraction(), 0.6);
    EXPECT_FALSE(chosen.isReady());

    QWidget* handle = sheet->handle();
    const QPoint start = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, start);
    // Built by hand to say that the left button is held during the move: the button that caused
    // the event is none, the buttons down are the left one.
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(0, 200)),
                     handle->mapToGlobal(QPointF(start + QPoint(0, 200))), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(handle, &move);
    // 200 px is a quarter of the window, so from 0.6 the drag asks for 0.35. The sheet is drawn no
    // lower than 0.5, and the release then closes it.
    EXPECT_DOUBLE_EQ(sheet->fraction(), 0.5);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, start + QPoint(0, 200));
    ASSERT_TRUE(runUntil([&] { return chosen.isReady(); }));
    // Dismissing gives an empty optional, which tells it apart from a chosen text.
    EXPECT_EQ(chosen.result(), std::nullopt);
}

} // namespace

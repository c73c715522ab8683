/*
 * Checks the geometry, input handling and accessibility of the table widgets, and of the badge,
 * pill, column and header used around them. Columns are split by vrCellRects, and the row and
 * header tests then check that both land on the same edges. Input is sent straight to the widgets
 * as synthetic mouse, key and enter events, and the outcome is read from counters, colours or the
 * accessible interface. The tests share kColumns and the text scale, which has to be back at 1.0
 * after a test changes it.
 */
#include "app/theme/theme.h"
#include "app/theme/theme_font.h"
#include "app/ui/vr_page.h"
#include "app/ui/vr_table.h"

#include <QAccessible>
#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

using namespace verallo;

namespace {

// Plain text keeps a product name that looks like markup from being rendered as rich text, which
// QLabel would otherwise detect by itself. The label has no parent until it is handed to a row.
QLabel* cellText(const QString& text) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The values are the title, the flex share, an optional fixed width and whether the cell is
// end-aligned. In 520 pixels the price takes its fixed 120, and the other 400 are split 3 to 1
// into 300 and 100.
const std::vector<VrCol> kColumns = {
    {QStringLiteral("Producto"), 3, std::nullopt},
    {QStringLiteral("Precio"), 1, 120, true},
    {QStringLiteral("Stock"), 1, std::nullopt, true},
};

} // namespace

TEST(VrCellRects, FixedWidthsFirstThenFlexSharesOfTheRest) {
    struct Case {
        std::vector<VrCol> columns;
        qreal width;
        std::vector<qreal> widths;
    };
    // A fixed width overrides the flex share: in the third case the columns stay 80 and 40
    // although 280 of the 400 pixels are left over.
    const Case cases[] = {
        {kColumns, 520, {300, 120, 100}},
        {{{"a", 1, std::nullopt}, {"b", 1, std::nullopt}}, 200, {100, 100}},
        {{{"a", 1, 80}, {"b", 2, 40}}, 400, {80, 40}},
        // Fixed columns wider than the row leave nothing to share.
        {{{"a", 1, 300}, {"b", 1, std::nullopt}}, 200, {300, 0}},
    };
    for (const auto& c : cases) {
        const auto rects = vrCellRects(c.columns, QRectF(10, 0, c.width, 52));
        ASSERT_EQ(rects.size(), c.widths.size());
        // The running edge starts at the row's own left of 10, so the check also proves that the
        // cells follow each other without a gap or overlap.
        qreal x = 10;
        for (size_t i = 0; i < rects.size(); ++i) {
            EXPECT_DOUBLE_EQ(rects[i].width(), c.widths[i]);
            EXPECT_DOUBLE_EQ(rects[i].left(), x);
            x += c.widths[i];
        }
    }
}

// A wide window draws its texts 15 % bigger: a fixed column kept at its normal width cut "Inventario bajo"
// and a four-digit sale number.
TEST(VrCellRects, FixedWidthsGrowWithTheTextScale) {
    // The scale outlives the test, so the destructor puts it back on every way out; otherwise
    // later tests would measure enlarged columns.
    struct Restore {
        ~Restore() { setTextScale(1.0); }
    } restore;
    for (const double scale : {1.0, 1.15, 1.69}) {
        setTextScale(scale);
        const auto rects = vrCellRects(kColumns, QRectF(0, 0, 520, 52));
        // At 1.15 the price column grows from 120 to 138, which leaves 382 of the 520 pixels for
        // the two flex columns.
        EXPECT_DOUBLE_EQ(rects[1].width(), 120 * scale) << scale;
        EXPECT_DOUBLE_EQ(rects[0].width() + rects[2].width(), 520 - 120 * scale)
            << "the flex columns share the rest";
    }
    setTextScale(0.9);
    EXPECT_DOUBLE_EQ(vrCellRects(kColumns, QRectF(0, 0, 520, 52))[1].width(), 120) << "never narrower";
}

TEST(VrTable, HeaderWithATrailingWidthLinesUpWithRowsCarryingThatTrailingArea) {
    applyTheme(buildTheme(Brightness::Light, false));
    QWidget page;
    page.resize(900, 200);
    // The header has no trailing widget, only this reserved width. It must equal the width of the
    // row's trailing widget, or the flex columns of the two would be shared out from different
    // totals and the titles would drift from their cells.
    auto* header = new VrTableHeader(kColumns, 196, &page);
    header->setGeometry(0, 0, 900, VrTableHeader::kHeight);
    auto* trailing = new QWidget;
    trailing->setFixedSize(196, 36);
    auto* row = new VrTableRow({.columns = kColumns,
                                .cells = {cellText("Arroz"), cellText("120,00"), cellText("4")},
                                .trailing = trailing},
                               &page);
    row->setGeometry(0, 38, 900, 52);
    page.show();
    // The cell rectangles below depend on this width, so a layout that changed it would make the
    // comparison meaningless.
    ASSERT_EQ(row->width(), 900);
    const auto cells = row->cellRects();
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(header->labelRect(i).left(), cells[size_t(i)].left() + kVrCellPadding);
        EXPECT_DOUBLE_EQ(header->labelRect(i).right(), cells[size_t(i)].right() - kVrCellPadding);
    }
    EXPECT_EQ(row->height(), 52);
    // QRect::right() is one less than the true edge, so a widget that ends 10 pixels before the
    // row's 900 reports 889.
    EXPECT_EQ(trailing->geometry().right(), 900 - 10 - 1);
    // End-aligned cells sit at the end of their column.
    EXPECT_EQ(row->cell(1)->geometry().right(), int(cells[1].right() - kVrCellPadding) - 1);
    EXPECT_EQ(row->cell(0)->geometry().left(), int(cells[0].left() + kVrCellPadding));
}

TEST(VrTable, TappableRowsAreButtonsWithHighlightOthersAreNot) {
    int taps = 0;
    QWidget page;
    page.resize(600, 120);
    // The onTap callback is what makes a row a button: the row below has none, and it gets neither
    // the role nor a pressed state.
    auto* tappable = new VrTableRow({.columns = kColumns,
                                     .cells = {cellText("Arroz"), cellText("1"), cellText("2")},
                                     .onTap = [&] { ++taps; },
                                     .semanticLabel = QStringLiteral("Arroz, 120 CUP")},
                                    &page);
    tappable->setGeometry(0, 0, 600, 52);
    auto* plain = new VrTableRow({.columns = kColumns,
                                  .cells = {cellText("Frijol"), cellText("1"), cellText("2")},
                                  .selected = true,
                                  .semanticLabel = QStringLiteral("Frijol")},
                                 &page);
    plain->setGeometry(0, 52, 600, 52);
    page.show();

    // The role, name and state are asked for through Qt's accessibility layer, so the test sees
    // what a screen reader would be told.
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(tappable);
    QAccessibleInterface* b = QAccessible::queryAccessibleInterface(plain);
    EXPECT_EQ(a->role(), QAccessible::Button);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Arroz, 120 CUP"));
    EXPECT_FALSE(a->state().selected);
    EXPECT_NE(b->role(), QAccessible::Button);
    EXPECT_TRUE(b->state().selected);
    EXPECT_TRUE(a->actionInterface() && !a->actionInterface()->actionNames().isEmpty());

    // Press and release are sent separately because the pressed state and its highlight exist only
    // in between; the tap is counted by the time the release has been handled.
    QTest::mousePress(tappable, Qt::LeftButton, {}, {20, 20});
    EXPECT_TRUE(tappable->isPressed());
    EXPECT_NE(tappable->backgroundColor().alpha(), 0);
    QTest::mouseRelease(tappable, Qt::LeftButton, {}, {20, 20});
    EXPECT_EQ(taps, 1);

    QTest::mousePress(plain, Qt::LeftButton, {}, {20, 20});
    EXPECT_FALSE(plain->isPressed());
    // A hand-made enter event stands in for the pointer, so the result does not depend on where
    // the real cursor is.
    QEnterEvent enter({20, 20}, {20, 20}, {20, 20});
    QApplication::sendEvent(plain, &enter);
    // Only the selection tint, never a hover highlight.
    EXPECT_EQ(plain->backgroundColor(), withOpacity(AppColors::accent(), 0.08));
    // With the selection gone the background is fully transparent, even though the pointer has
    // entered the row and not left it.
    plain->setSelected(false);
    EXPECT_EQ(plain->backgroundColor().alpha(), 0);
}

TEST(VrTable, ATappableRowIsReachedByTabAndPressedByEnterOrSpace) {
    int taps = 0;
    QWidget page;
    page.resize(600, 120);
    auto* plain = new VrTableRow(
        {.columns = kColumns, .cells = {cellText("Frijol"), cellText("1"), cellText("2")}}, &page);
    auto* tappable = new VrTableRow({.columns = kColumns,
                                     .cells = {cellText("Arroz"), cellText("1"), cellText("2")},
                                     .onTap = [&] { ++taps; }},
                                    &page);
    plain->setGeometry(0, 0, 600, 52);
    tappable->setGeometry(0, 52, 600, 52);
    page.show();
    EXPECT_EQ(plain->focusPolicy(), Qt::NoFocus);
    // The policy is a set of flags, so the test looks for the Tab bit and leaves other ways of
    // taking focus open.
    EXPECT_TRUE(tappable->focusPolicy() & Qt::TabFocus);
    tappable->setFocus(Qt::TabFocusReason);
    QTest::keyClick(tappable, Qt::Key_Return);
    QTest::keyClick(tappable, Qt::Key_Space);
    EXPECT_EQ(taps, 2);
    // Ctrl+Enter belongs to the window's shortcuts, not to the row.
    QTest::keyClick(tappable, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(taps, 2);
}

TEST(VrTable, LongTablesPaintRowsFromAModelAndReportTaps) {
    // The model is declared before the card, so it is destroyed after it.
    QStandardItemModel model;
    for (int i = 0; i < 5000; ++i) {
        auto* item = new QStandardItem;
        // Each model row is a single item whose display data is a list with one string per table
        // column; the table's columns are not model columns.
        item->setData(QStringList{QStringLiteral("Producto %1").arg(i), QStringLiteral("1,00"), "3"},
                      Qt::DisplayRole);
        item->setData(i == 2, VrTableView::SelectedRole);
        model.appendRow(item);
    }
    auto* view = new VrTableView(kColumns);
    view->setModel(&model);
    VrTableCard card(new VrTableHeader(kColumns), view);
    card.resize(700, 400);
    card.show();
    // The pending layout has to run first, or the row rectangles would be measured against a view
    // that has not got its size yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(view->visualRect(model.index(1, 0)).height(), 52);
    QSignalSpy taps(view, &VrTableView::rowTapped);
    const QRect second = view->visualRect(model.index(1, 0));
    // Item views receive the mouse on their viewport, and visualRect() uses its coordinates, so
    // the click goes there and not to the view.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second.center());
    ASSERT_EQ(taps.count(), 1);
    // The signal carries the zero-based row number, so a tap on the second row gives 1.
    EXPECT_EQ(taps.first().first().toInt(), 1);
    EXPECT_EQ(card.header()->geometry().top(), 0);
}

TEST(VrBadge, ALongLabelIsCutWithAnEllipsisOnOneLine) {
    VrBadge badge(QStringLiteral("Pendiente de cobro desde hace tres semanas"), AppColors::warning());
    // At its hinted width the badge shows the whole label, which makes half of it certain to be
    // too narrow.
    const int natural = badge.sizeHint().width();
    badge.resize(natural, badge.sizeHint().height());
    EXPECT_EQ(badge.shownLabel(), badge.label());
    badge.resize(natural / 2, badge.sizeHint().height());
    EXPECT_TRUE(badge.shownLabel().endsWith(QStringLiteral("…")));
    EXPECT_EQ(badge.height(), badge.sizeHint().height());
}

TEST(VrPill, AnnouncedAsAButtonWithItsSelectedState) {
    int taps = 0;
    VrPill pill(QStringLiteral("Agotados"), true, [&] { ++taps; });
    pill.show();
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&pill);
    EXPECT_EQ(node->role(), QAccessible::Button);
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Agotados"));
    EXPECT_TRUE(node->state().selected);
    QTest::mouseClick(&pill, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
}

TEST(VrColumn, LimitsAndCentresFromSevenHundredSixtyPixels) {
    struct Case {
        int width;
        QRect child;
    };
    // At 759 the child fills the width. From 760 on it is held to 640 and centred: (760 - 640) / 2
    // gives a left edge of 60, and (1000 - 640) / 2 gives 180.
    const Case cases[] = {{759, {0, 0, 759, 300}}, {760, {60, 0, 640, 300}}, {1000, {180, 0, 640, 300}}};
    for (const auto& c : cases) {
        VrColumn column(new QWidget, 640);
        column.resize(c.width, 300);
        column.show();
        EXPECT_EQ(column.child()->geometry(), c.child) << c.width;
    }
}

TEST(VrHeader, SubtitleGivesWayWithAnEllipsis) {
    auto* action = new QWidget;
    action->setFixedSize(120, 36);
    VrHeader header(QStringLiteral("Productos"), QStringLiteral("1.240 productos en 18 categorías distintas"),
                    {action});
    header.resize(1000, 48);
    header.show();
    EXPECT_EQ(header.shownSubtitle(), header.subtitle());
    header.resize(330, 48);
    // The action keeps its 120 pixels, which leaves at most 210 for both texts. How much of that
    // the title needs depends on the font, so the subtitle may be cut or vanish altogether.
    EXPECT_TRUE(header.shownSubtitle().endsWith(QStringLiteral("…")) || header.shownSubtitle().isEmpty());
    // The action stays flush with the right edge: its last pixel column is 329 in a header 330
    // wide.
    EXPECT_EQ(action->geometry().right(), header.width() - 1);
}

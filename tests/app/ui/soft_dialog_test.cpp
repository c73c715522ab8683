/*
 * Opens soft dialogs over a plain window and follows them from the builder that makes their
 * content to the value they close with. The transition is either jumped with setCurrentTime or
 * removed by reduced motion, so that geometry, focus and pixels can be read at a known moment.
 * Closing has two stages: pop() marks the dialog as closing and delivers the result, and the
 * dialog object goes away later. Tests that need it gone watch a QPointer while the event loop
 * turns, or send the deferred deletion themselves.
 */
#include "app/theme/theme.h"
#include "app/ui/dialog_card.h"
#include "app/ui/key_button.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/soft_dialog.h"

#include "support/event_loop.h"

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace verallo;

namespace {

// The fixed size of 200 × 80 makes it easy to tell which points of a 600 × 400 window lie on the
// content and which on the barrier.
QWidget* content(SoftDialog&) {
    auto* label = new QLabel(QStringLiteral("¿Descartar los cambios?"));
    label->setTextFormat(Qt::PlainText);
    label->setFixedSize(200, 80);
    return label;
}

} // namespace

TEST(SoftDialog, FadesAndGrowsInOverTwoHundredMilliseconds) {
    QWidget window;
    window.resize(600, 400);
    window.show();
    auto* dialog = openSoftDialog(&window, content);
    EXPECT_EQ(dialog->transition()->duration(), 200);
    EXPECT_EQ(dialog->contentOpacity(), 0.0);
    EXPECT_DOUBLE_EQ(dialog->contentScale(), 0.92);
    dialog->transition()->setCurrentTime(200);
    EXPECT_DOUBLE_EQ(dialog->contentOpacity(), 1.0);
    EXPECT_DOUBLE_EQ(dialog->contentScale(), 1.0);
    // The dialog itself covers the whole window, barrier included; the content is what gets
    // centred.
    EXPECT_EQ(dialog->geometry(), window.rect());
    EXPECT_EQ(dialog->content()->geometry().center(), window.rect().center());
    dialog->pop();
    // pop() does not remove the dialog at once: it is still there, marked as closing, while it
    // fades.
    EXPECT_TRUE(dialog->isClosing());
}

TEST(SoftDialog, TheFieldTheBuilderFocusesKeepsTheFocus) {
    QWidget window;
    window.resize(600, 400);
    window.show();
    QLineEdit* field = nullptr;
    openSoftDialog(&window, [&field](SoftDialog&) -> QWidget* {
        auto* box = new QWidget;
        auto* column = new QVBoxLayout(box);
        column->addWidget(new QLineEdit);
        field = new QLineEdit;
        column->addWidget(field);
        // Focus is requested while the builder is still running, and on the second field, so a
        // dialog that simply focused its first field would fail.
        field->setFocus();
        return box;
    });
    // Asks the window and not the application, so the answer does not depend on the window being
    // active.
    EXPECT_EQ(window.focusWidget(), field);
}

TEST(SoftDialog, ASheetSitsOnTheBottomEdgeAtTheHeightItAsksForAndAPageFillsTheHost) {
    QWidget window;
    window.resize(600, 400);
    window.show();
    QWidget* sheet = nullptr;
    auto* dialog = openSoftDialog(&window, [&](SoftDialog&) {
        sheet = new QWidget;
        // Equal minimum and maximum sizes fix the size the sheet asks for; the later steps change
        // both to ask for another height.
        sheet->setMinimumSize(300, 100);
        sheet->setMaximumSize(300, 100);
        return sheet;
    });
    dialog->setPlacement(SoftDialog::Placement::Bottom);
    // Centred across and flush with the bottom: (600 - 300) / 2 = 150 and 400 - 100 = 300.
    EXPECT_EQ(dialog->content()->geometry(), QRect(150, 300, 300, 100));
    sheet->setMinimumSize(300, 250);
    sheet->setMaximumSize(300, 250);
    // A new size request reaches the dialog through the event loop, so the placement has to be
    // waited for.
    ASSERT_TRUE(test::runUntil([&] { return dialog->content()->height() == 250; }));
    // QRect::bottom() is top + height - 1, so a sheet on the edge of a 400 px window ends at 399.
    EXPECT_EQ(dialog->content()->geometry().bottom(), 399) << "it grows upwards";
    sheet->setMinimumSize(300, 900);
    sheet->setMaximumSize(300, 900);
    ASSERT_TRUE(test::runUntil([&] { return dialog->content()->height() == 400; })) << "never past the host";

    dialog->setPlacement(SoftDialog::Placement::Fill);
    EXPECT_EQ(dialog->content()->geometry(), window.rect());
    dialog->pop();
}

TEST(SoftDialog, TheBarrierClosesItOnlyWhenDismissible) {
    QWidget window;
    window.resize(600, 400);
    window.show();
    for (bool dismissible : {true, false}) {
        // The dialog deletes itself after closing; the QPointer turns null then, where a raw
        // pointer would dangle.
        QPointer<SoftDialog> dialog = openSoftDialog(&window, content, dismissible);
        dialog->transition()->setCurrentTime(200);
        auto* barrier = QAccessible::queryAccessibleInterface(dialog->barrier());
        // A barrier that does nothing is hidden from screen readers; one that closes the dialog is
        // offered as a button named after what it does.
        EXPECT_EQ(barrier->state().invisible, !dismissible);
        if (dismissible) {
            EXPECT_EQ(barrier->role(), QAccessible::Button);
            EXPECT_EQ(barrier->text(QAccessible::Name), QStringLiteral("Cerrar"));
        }
        // A click on the content must not fall through to the barrier behind it.
        QTest::mouseClick(dialog->content(), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_FALSE(dialog->isClosing());
        // The point (10, 10) is clear of the content, which is centred and starts at about (200,
        // 160).
        QTest::mouseClick(dialog->barrier(), Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_EQ(dialog->isClosing(), dismissible);
        // The barrier did not close this one, so it is popped here; otherwise the wait below would
        // never see it go.
        if (!dismissible)
            dialog->pop(42);
        EXPECT_TRUE(test::runUntil([&] { return dialog.isNull(); }));
    }
}

TEST(SoftDialog, ShowSoftDialogResumesWithThePoppedValue) {
    ScopedReduceMotion reduced(true);
    QWidget window;
    window.resize(600, 400);
    window.show();
    SoftDialog* opened = nullptr;
    // The builder has already run when the call returns, so opened is set before the task is
    // awaited.
    auto task = showSoftDialog(&window, [&](SoftDialog& dialog) {
        opened = &dialog;
        auto* button = new QPushButton(QStringLiteral("Sí"));
        QObject::connect(button, &QPushButton::clicked, &dialog,
                         [&dialog] { dialog.pop(QStringLiteral("si")); });
        return button;
    });
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->contentOpacity(), 1.0); // no transition under reduced motion
    QTest::mouseClick(opened->content()->findChild<QPushButton*>(), Qt::LeftButton);
    // The value given to pop() travels through the task as a QVariant.
    EXPECT_EQ(test::await(std::move(task)).toString(), QStringLiteral("si"));
}

TEST(SoftDialog, SheetStyleIsOutCubicForwardAndInCubicBack) {
    // The reverse run is shorter than the forward one, so a change to one duration does not carry
    // over to the other.
    EXPECT_EQ(kSoftSheet.durationMs, 320);
    EXPECT_EQ(kSoftSheet.reverseDurationMs, 200);
    EXPECT_EQ(kSoftSheet.curve.type(), QEasingCurve::OutCubic);
    EXPECT_EQ(kSoftSheet.reverseCurve.type(), QEasingCurve::InCubic);
}

namespace {

// A window with two fields of its own; the second holds the focus before a dialog opens.
struct KeyboardWindow {
    KeyboardWindow() {
        window.resize(600, 400);
        // Stands first in the tab order, so focus returning to the window's first field could not
        // pass for a proper return.
        new QLineEdit(&window);
        field = new QLineEdit(&window);
        window.show();
        // Keyboard focus belongs to the active window; without this, hasFocus() and
        // QApplication::focusWidget() would not report the field.
        QApplication::setActiveWindow(&window);
        field->setFocus();
    }
    QWidget window;
    QLineEdit* field = nullptr;
};

} // namespace

TEST(SoftDialog, TabGoesRoundItsButtonsOnlyAndEnterOrSpacePressesTheFocusedOne) {
    ScopedReduceMotion reduced(true);
    // Each key gets a new window and dialog, because pressing the button closes the dialog.
    for (const Qt::Key press : {Qt::Key_Return, Qt::Key_Space}) {
        SCOPED_TRACE(press == Qt::Key_Return ? "Enter" : "Space");
        KeyboardWindow w;
        ASSERT_TRUE(w.field->hasFocus());
        QPushButton* no = nullptr;
        QPushButton* yes = nullptr;
        KeyButton* later = nullptr;
        QPointer<SoftDialog> dialog = openSoftDialog(&w.window, [&](SoftDialog& d) {
            auto* box = new QWidget;
            auto* row = new QHBoxLayout(box);
            no = new QPushButton(QStringLiteral("No"));
            yes = new QPushButton(QStringLiteral("Sí"));
            later = new KeyButton({.label = QStringLiteral("Luego"), .onPressed = [&d] { d.pop(0); }});
            row->addWidget(no);
            row->addWidget(yes);
            row->addWidget(later);
            QObject::connect(no, &QPushButton::clicked, &d, [&d] { d.pop(-1); });
            QObject::connect(yes, &QPushButton::clicked, &d, [&d] { d.pop(1); });
            return box;
        });
        QVariant result;
        // Records the value the dialog closes with, so the test can tell which of the three
        // buttons was pressed: -1, 1 or 0.
        QObject::connect(dialog, &SoftDialog::closed, [&](const QVariant& value) { result = value; });
        // The fourth stop is the first button again: Tab wraps inside the dialog and passes over
        // the two fields of the window behind.
        QWidget* const stops[] = {no, yes, later, no};
        for (QWidget* expected : stops) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), expected);
        }
        // Backwards from the first button it wraps to the last, and one more step back reaches the
        // one to be pressed.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        EXPECT_EQ(QApplication::focusWidget(), later);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        ASSERT_EQ(QApplication::focusWidget(), yes);
        QTest::keyClick(yes, press);
        // The result is there as soon as the key is handled, with no turn of the event loop.
        EXPECT_EQ(result, QVariant(1));
        // The window's own field has the keys again.
        EXPECT_EQ(QApplication::focusWidget(), w.field);
        EXPECT_TRUE(test::runUntil([&] { return dialog.isNull(); }));
    }
}

TEST(SoftDialog, EscClosesItAndTheFocusGoesBackEvenWhenTheDialogIsGoneAtOnce) {
    // Without reduced motion the dialog is still fading when the focus is checked; with it, the
    // dialog may already be gone. The focus must be back at once in both cases.
    for (const bool still : {false, true}) {
        ScopedReduceMotion reduced(still);
        KeyboardWindow w;
        QPointer<SoftDialog> dialog = openSoftDialog(&w.window, content);
        EXPECT_NE(QApplication::focusWidget(), w.field);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // The QPointer is tested first, since the dialog may no longer exist to be asked.
        EXPECT_TRUE(dialog.isNull() || dialog->isClosing());
        EXPECT_EQ(QApplication::focusWidget(), w.field);
        EXPECT_TRUE(test::runUntil([&] { return dialog.isNull(); }));
        // Checked again after the deletion, because destroying a widget can move the focus once
        // more.
        EXPECT_EQ(QApplication::focusWidget(), w.field);
    }
}

namespace {

// Paints what the window's backing store holds by now, the way the window system is asked to repaint: only
// the regions marked dirty, not a fresh render of every widget.
void paintPending(QWidget& window) {
    // Delivers waiting layout and update events first, so that the regions they mark dirty are
    // part of this repaint.
    QCoreApplication::sendPostedEvents();
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(&window, &request);
}

// Reads the pixel from a grab of the window, not from a new render, so stale or missing areas show
// up. The colour comes back as text, which makes a failed comparison readable.
std::string shownAt(QWidget& window, QPoint at) {
    paintPending(window);
    return window.screen()->grabWindow(window.winId()).toImage().pixelColor(at).name().toStdString();
}

QWidget* filled(const QColor& colour, QWidget* parent = nullptr) {
    auto* widget = new QWidget(parent);
    // A plain QWidget paints no background by itself; with this flag it fills its area with the
    // palette's Window colour.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    return widget;
}

} // namespace

TEST(SoftDialog, AnOpaquePartOfTheContentIsDrawnOverTheScreenBehindAfterTheTransition) {
    const QColor behind(200, 0, 0), box(0, 0, 200);
    QWidget window;
    window.resize(600, 400);
    // Fills the window with red, so any place where the dialog fails to paint or clean up can be
    // told from its blue box.
    filled(behind, &window)->setGeometry(window.rect());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    paintPending(window);
    QWidget* total = nullptr;
    QLabel* figure = nullptr;
    QPointer<SoftDialog> dialog = openSoftDialog(&window, [&](SoftDialog&) {
        auto* card = new QWidget;
        auto* column = new QVBoxLayout(card);
        total = filled(box);
        total->setFixedSize(240, 100);
        figure = new QLabel(QStringLiteral("0 CUP"), total);
        figure->setGeometry(10, 10, 100, 20);
        column->addWidget(total);
        return card;
    });
    // The point lies inside the 240 × 100 box but away from the label at its upper left, so it
    // shows the box's own colour.
    const QPoint inside = total->mapTo(&window, QPoint(200, 80));
    // The frames of the transition, each painted as the window would be.
    for (int ms = 0; ms <= 200; ms += 20) {
        dialog->transition()->setCurrentTime(ms);
        paintPending(window);
        if (ms == 100)
            EXPECT_NE(shownAt(window, inside), behind.name().toStdString())
                << "the box half faded in, over the dimmed screen";
    }
    EXPECT_EQ(shownAt(window, inside), box.name().toStdString());
    // A part of the content that repaints itself leaves the rest of it in place.
    figure->setText(QStringLiteral("2.160 CUP"));
    EXPECT_EQ(shownAt(window, inside), box.name().toStdString());
    dialog->pop();
    dialog->transition()->setCurrentTime(200);
    // A deferred deletion normally waits for control to return to the event loop; sending it here
    // removes the dialog at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(dialog.isNull());
    // Once the dialog is gone, the place it covered must show the window's red again.
    EXPECT_EQ(shownAt(window, inside), behind.name().toStdString());
}

TEST(SoftDialog, GrowsWithItsContentWithinTheHostAndKeepsItsPlacement) {
    ScopedReduceMotion reduced(true);
    QWidget window;
    window.resize(600, 400);
    window.show();
    QLabel* error = nullptr;
    auto* dialog = openSoftDialog(&window, [&](SoftDialog&) {
        auto* card = new QWidget;
        card->setFixedWidth(300);
        auto* column = new QVBoxLayout(card);
        column->addWidget(new QLineEdit(QStringLiteral("1,,5")));
        error = new QLabel;
        error->setWordWrap(true);
        // Hidden at first, so the height measured below is that of the card without any message.
        error->hide();
        column->addWidget(error);
        return card;
    });
    const int before = dialog->content()->height();
    // Three repeats are too long for one line of the 300 px card, so the message wraps and the
    // card must grow.
    error->setText(
        QStringLiteral("Ese número no sirve. Escribe solo cifras, por ejemplo 2 o 1,5. ").repeated(3));
    error->show();
    ASSERT_TRUE(test::runUntil([&] { return dialog->content()->height() > before; }));
    EXPECT_TRUE(dialog->content()->rect().contains(error->geometry())) << "the message is seen whole";
    // A wrapped label can be laid out lower than its text needs; comparing it with the height for
    // its width catches cut lines.
    EXPECT_GE(error->height(), error->heightForWidth(error->width()));
    EXPECT_EQ(dialog->content()->geometry().center(), window.rect().center()) << "still centred";

    // Eighty repeats need far more than the window offers. The card stops at 400 - 48 = 352 px,
    // the height of the host less its margin.
    error->setText(QStringLiteral("Ese número no sirve. ").repeated(80));
    ASSERT_TRUE(test::runUntil([&] { return dialog->content()->height() == 400 - 48; }))
        << "never past the host's margin";
    dialog->pop();
}

TEST(SoftDialog, ACardAsksForItsWidthAndTakesLessInANarrowWindow) {
    ScopedReduceMotion reduced(true);
    // The card asks for 520 px: the wide window grants it, while the narrow one limits the card to
    // its own 420 px.
    for (const int windowWidth : {1000, 420}) {
        SCOPED_TRACE(windowWidth);
        QWidget window;
        window.resize(windowWidth, 800);
        window.show();
        QPointer<SoftDialog> dialog = openSoftDialog(&window, [](SoftDialog&) {
            QVBoxLayout* column = nullptr;
            auto* card = DialogCard::withColumn(520, column);
            auto* text = new QLabel(QStringLiteral("Total a cobrar ").repeated(20));
            // Wrapping lets the text trade width for height, so in the narrow window it needs more
            // lines and must be given the room for them.
            text->setWordWrap(true);
            column->addWidget(text);
            return card;
        });
        dialog->setPlacement(SoftDialog::Placement::Bottom);
        const QRect placed = dialog->content()->geometry();
        EXPECT_EQ(placed.width(), std::min(520, windowWidth));
        EXPECT_TRUE(window.rect().contains(placed));
        auto* text = dialog->content()->findChild<QLabel*>();
        EXPECT_GE(text->height(), text->heightForWidth(text->width())) << "the wrapped text is seen whole";
        dialog->pop();
        // Removes the closed dialog before the window goes out of scope at the end of this round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

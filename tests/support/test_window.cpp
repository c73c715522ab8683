/*
 * Keeps a shown window for screens under test and drives it as a user would, with mouse clicks on
 * its widgets and on the buttons of its dialogs. What appears later is awaited by running the
 * event loop until a condition holds; openWindow must come before the other calls on the window.
 */
#include "support/test_window.h"

#include "core/state/state.h"
#include "support/event_loop.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace verallo::test {

void TestWindow::openWindow(QSize size) {
    window = std::make_unique<QWidget>();
    // Given the window as parent, the layout installs itself there and is owned by it; show adds
    // screens to it.
    new QVBoxLayout(window.get());
    window->layout()->setContentsMargins(0, 0, 0, 0);
    window->resize(size);
    window->show();
}

void TestWindow::closeWindow() {
    window.reset();
    // Objects that called deleteLater would otherwise live on until an event loop next ran.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QList<SoftDialog*> openDialogs(const QWidget* window) {
    QList<SoftDialog*> open;
    // Direct children only: a dialog nested deeper inside a screen is not counted.
    for (SoftDialog* dialog : window->findChildren<SoftDialog*>(Qt::FindDirectChildrenOnly))
        if (!dialog->isClosing())
            open << dialog;
    return open;
}

SoftDialog* topDialog(const QWidget* window) {
    const QList<SoftDialog*> open = openDialogs(window);
    return open.isEmpty() ? nullptr : open.back();
}

QList<SoftDialog*> TestWindow::dialogs() const {
    return openDialogs(window.get());
}

bool TestWindow::answer(const char* button) {
    QPushButton* pressed = nullptr;
    // The top dialog is looked up afresh on each pass, as it may open, close or be covered while
    // the loop runs.
    if (!runUntil([&] {
            const QList<SoftDialog*> open = dialogs();
            pressed = open.isEmpty() ? nullptr : open.back()->findChild<QPushButton*>(QLatin1String(button));
            return pressed != nullptr;
        }))
        return false;
    QTest::mouseClick(pressed, Qt::LeftButton);
    return true;
}

MessageBar* TestWindow::bar() const {
    MessageBarManager* bars = MessageBarManager::forContext(window.get());
    return bars ? bars->current() : nullptr;
}

void TestWindow::click(QWidget* target) {
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
}

bool TestWindow::until(const std::function<bool()>& ready) {
    return runUntil([&] {
        // Flushed before the condition is asked, so ready sees screens rebuilt on the latest
        // state.
        if (m_screens)
            m_screens->flush();
        return ready();
    });
}

bool TestWindow::barSays(const QString& text) {
    return until([&] { return bar() && bar()->text() == text; });
}

} // namespace verallo::test

#pragma once

#include "app/messages/message_bar.h"
#include "app/ui/soft_dialog.h"

#include <QLayout>
#include <QList>
#include <QSize>
#include <QWidget>

#include <functional>

#include <memory>

namespace verallo {
class ProviderContainer;
}

namespace verallo::test {

// The soft dialogs open over `window` (not closing), newest last.
QList<SoftDialog*> openDialogs(const QWidget* window);
// The newest of them, or null.
SoftDialog* topDialog(const QWidget* window);

// A shown window that screens under test go in, and what tests ask of it: the dialogs over it, their
// buttons, its message bar. Fixtures take it beside their own base.
class TestWindow {
protected:
    std::unique_ptr<QWidget> window;

    // A shown window of `size` with a column layout.
    void openWindow(QSize size);
    // Closes it and deletes what waited for deletion.
    void closeWindow();

    template <typename W> W* show(W* widget) {
        window->layout()->addWidget(widget);
        return widget;
    }

    // The soft dialogs open over the window, newest last.
    QList<SoftDialog*> dialogs() const;
    template <typename T> T* dialogContent() const {
        for (SoftDialog* dialog : dialogs())
            if (auto* content = dialog->findChild<T*>())
                return content;
        return nullptr;
    }
    // Presses the button named `button` of the dialog on top ("confirm" or "decline") once there is one.
    bool answer(const char* button);
    // The message bar shown now over the window, or null.
    MessageBar* bar() const;
    // A left click at the middle of `target`.
    static void click(QWidget* target);

    // The container of the screens shown: until flushes its rebuilds.
    void followContainer(ProviderContainer* container) { m_screens = container; }
    // Runs the loop, the followed container's rebuilds included, until `ready` holds.
    bool until(const std::function<bool()>& ready);
    // Until the message bar over the window says `text`.
    bool barSays(const QString& text);

private:
    ProviderContainer* m_screens = nullptr;
};

} // namespace verallo::test

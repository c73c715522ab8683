#pragma once

#include "app/messages/message_bar.h"
#include "app/ui/soft_dialog.h"

#include <QLayout>
#include <QList>
#include <QSize>
#include <QWidget>

#include <memory>

namespace verallo::test {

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
};

} // namespace verallo::test

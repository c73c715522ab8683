#include "app/ui/enter_presses_buttons.h"

#include "app/theme/focus_ring.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace verallo {

namespace {

class EnterPressesButtons : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (!isEnterKey(key) || !isPressKey(key))
            return false;
        // Check boxes and radio buttons keep Enter for the dialog's default button; Space ticks them.
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || !(qobject_cast<QPushButton*>(button) || qobject_cast<QToolButton*>(button)))
            return false;
        if (!button->hasFocus() || !button->isEnabled() || !button->isVisible())
            return false;
        button->click();
        return true;
    }
};

} // namespace

void pressFocusedButtonsWithEnter() {
    // Owned by the application, so gone with it; a later application gets its own.
    static QPointer<EnterPressesButtons> installed;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || installed)
        return;
    installed = new EnterPressesButtons(app);
    app->installEventFilter(installed);
}

} // namespace verallo

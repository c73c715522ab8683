/*
 * Decides what going back means for a given screen, and recognises the key and mouse events that
 * ask for it.
 */
#include "app/router/way_back.h"

#include "app/router/router.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace verallo {

void goBackFrom(QWidget* screen, Router* router) {
    if (!router)
        router = Router::showing(screen);
    if (!router)
        return;
    // pop() closes whichever page is on top, so a screen that is not the shown one must take the
    // other way.
    if (router->currentScreen() == screen && router->canPop())
        router->pop();
    else
        router->go(QStringLiteral("/inicio"));
}

bool isBackRequest(const QEvent* event) {
    switch (event->type()) {
    // Both press and release count, not just the press.
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const int key = static_cast<const QKeyEvent*>(event)->key();
        return key == Qt::Key_Escape || key == Qt::Key_Back;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return static_cast<const QMouseEvent*>(event)->button() == Qt::BackButton;
    default:
        return false;
    }
}

} // namespace verallo

#include "features/more/ui/themed_body.h"

#include "app/theme/app_colors.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVBoxLayout>

namespace verallo {

namespace {

std::pair<bool, bool> currentTheme() {
    return {themeIsDark(), themeIsHighContrast()};
}

// The controls of `content` that Tab stops at, in the order it does.
QList<QWidget*> tabStops(QWidget* content) {
    QList<QWidget*> stops;
    QWidget* each = content;
    do {
        if (each != content && content->isAncestorOf(each) && (each->focusPolicy() & Qt::TabFocus) &&
            each->isEnabled() && each->isVisibleTo(content))
            stops << each;
        each = each->nextInFocusChain();
    } while (each && each != content);
    return stops;
}

} // namespace

ThemedBody::ThemedBody(std::function<QWidget*()> build, QWidget* parent)
    : QWidget(parent), m_build(std::move(build)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    rebuild();
}

void ThemedBody::rebuild() {
    // The window's own focus: tests drive windows that are never active.
    QPointer<QWidget> focused = window()->focusWidget();
    const bool focusInside = focused && isAncestorOf(focused);
    // Where the focus stood among the old content's stops: the new content, made by the same code, has the
    // same stops, and a keyboard user who just changed the theme keeps their place.
    const qsizetype focusedStop = focusInside && m_content ? tabStops(m_content).indexOf(focused.data()) : -1;
    QWidget* next = m_build();
    layout()->addWidget(next);
    if (QWidget* old = m_content.data()) {
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    m_content = next;
    // A layout shows and places what it is given only at a later turn (and the scroll area sizes the body
    // after that): without this the window would paint a frame with the new content hidden or squeezed into
    // the old size, a blink on every keystroke of the search.
    next->show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    m_theme = currentTheme();
    // A widget that moved into the new content keeps the focus it had; else its twin there takes it.
    if (focusInside && focused && isAncestorOf(focused)) {
        focused->setFocus(Qt::OtherFocusReason);
    } else if (focusedStop >= 0) {
        const QList<QWidget*> stops = tabStops(next);
        if (focusedStop < stops.size())
            stops[focusedStop]->setFocus(Qt::TabFocusReason);
    }
}

void ThemedBody::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A theme change reaches widgets as a palette change; other palette changes leave the colours as
    // they are.
    const bool paletteEvent =
        event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::PaletteChange;
    if (!paletteEvent || m_pending || m_theme == currentTheme())
        return;
    // Every widget hears the change in one pass; the content is replaced after it.
    m_pending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_pending = false;
            rebuild();
        },
        Qt::QueuedConnection);
}

} // namespace verallo

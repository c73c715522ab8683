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
    // A widget that moved into the new content keeps the focus it had.
    if (focusInside && focused && isAncestorOf(focused))
        focused->setFocus(Qt::OtherFocusReason);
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

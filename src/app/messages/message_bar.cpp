/*
 * Shows short messages at the bottom of a page, one at a time. Each page gets one manager, found
 * or made through forContext, which queues messages, creates a MessageBar for the front one and
 * places it. A bar only reports by signal that it was dismissed or its action pressed; the manager
 * closes it, and closing brings up the next. m_current being null means that nothing is on screen,
 * and enqueue relies on this to decide whether to show at once.
 */
#include "app/messages/message_bar.h"

#include "app/errors/friendly_error.h"
#include "app/theme/painting.h"
#include "app/theme/theme.h"
#include "app/ui/plain_label.h"
#include "app/ui/soft_dialog.h"

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace verallo {

namespace {

const char* const kManagerName = "verallo_messageBarManager";
constexpr int kPadH = 16;
constexpr int kPadV = 14;

AppTheme currentTheme() {
    return buildTheme(themeIsDark() ? Brightness::Dark : Brightness::Light, themeIsHighContrast());
}

} // namespace

// An action takes precedence over the error flag: such a bar gets the action's button and no
// "Cerrar". A bar with neither has no button and can still be swiped away.
MessageBar::MessageBar(const QString& text, bool error, QWidget* parent, std::optional<MessageAction> action)
    : QWidget(parent), m_text(text), m_error(error) {
    installKitAccessibility();
    const AppTheme theme = currentTheme();
    auto* row = new QHBoxLayout(this);
    const bool hasButton = error || action;
    row->setContentsMargins(kPadH, kPadV, hasButton ? 8 : kPadH, kPadV);
    row->setSpacing(8);
    m_label = plainLabel(text, {.font = theme.text.bodyMedium.font, .color = theme.snackBarText}, this);
    row->addWidget(m_label, 1);
    if (!hasButton)
        return;
    auto* button = new QPushButton(action ? action->label : QStringLiteral("Cerrar"), this);
    button->setProperty("variant", QStringLiteral("text"));
    button->setCursor(Qt::PointingHandCursor);
    // On the dark bar the action reads in the bar's text colour, not the page's accent.
    button->setStyleSheet(QStringLiteral("color: %1;").arg(theme.snackBarText.name()));
    row->addWidget(button, 0, Qt::AlignVCenter);
    if (action) {
        m_action = button;
        connect(button, &QPushButton::clicked, this, &MessageBar::actionPressed);
    } else {
        m_close = button;
        connect(button, &QPushButton::clicked, this, &MessageBar::dismissed);
    }
}

int MessageBar::heightFor(int width) const {
    return layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width)
                                         : layout()->sizeHint().height();
}

void MessageBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(currentTheme().snackBarBackground);
    painter.drawPath(roundedPath(QRectF(rect()), kSoftCorners));
}

void MessageBar::mousePressEvent(QMouseEvent* event) {
    m_pressX = int(event->position().x());
    // Accepted so that the press does not pass on to the page underneath, as QWidget does with
    // mouse events it ignores.
    event->accept();
}

void MessageBar::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
}

void MessageBar::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // Either direction counts: pressed at x = 200, a release at 120 or 280 dismisses the bar, one
    // at 121 does not. The press position is an optional, so a press at 0 is a press too. The bar
    // is still alive after the signal, because the manager deletes it with deleteLater.
    if (m_pressX && std::abs(int(event->position().x()) - *m_pressX) >= kSwipeDistance)
        emit dismissed();
    m_pressX.reset();
}

// Being a child of the page, the manager is deleted with it; the event filter lets it follow the
// page's size.
MessageBarManager::MessageBarManager(QWidget* page) : QObject(page), m_page(page) {
    setObjectName(QLatin1String(kManagerName));
    page->installEventFilter(this);
}

MessageBarManager* MessageBarManager::forContext(QWidget* context) {
    QWidget* page = context ? dialogHostFor(context) : nullptr;
    if (!page)
        return nullptr;
    // Found by type among the page's direct children, where the constructor puts it, so that later
    // calls share one queue.
    for (QObject* child : page->children())
        if (auto* manager = qobject_cast<MessageBarManager*>(child))
            return manager;
    return new MessageBarManager(page);
}

void MessageBarManager::enqueue(const QString& text, bool error) {
    // Without a duration, showNext takes the display time from the text's length and the error
    // flag.
    m_queue.push_back({text, error, std::nullopt, std::nullopt});
    if (!m_current)
        showNext();
}

void MessageBarManager::enqueue(const QString& text, std::chrono::milliseconds duration,
                                std::optional<MessageAction> action) {
    m_queue.push_back({text, false, duration, std::move(action)});
    if (!m_current)
        showNext();
}

void MessageBarManager::closeCurrent() {
    // Cancelled first, or the timer of the closed bar would later close the one that follows it
    // early.
    m_autoClose.cancel();
    if (m_current) {
        m_current->hide();
        // Not deleted at once, since this often runs inside a signal that the bar itself is
        // emitting.
        m_current->deleteLater();
        m_current = nullptr;
    }
    showNext();
}

void MessageBarManager::clear() {
    // Emptied before closing, because closeCurrent would otherwise bring up the next waiting bar.
    m_queue.clear();
    closeCurrent();
}

void MessageBarManager::showNext() {
    if (m_queue.empty() || !m_page)
        return;
    // Copied, since pop_front destroys the entry.
    const Pending next = m_queue.front();
    m_queue.pop_front();
    m_current = new MessageBar(next.text, next.error, m_page, next.action);
    connect(m_current, &MessageBar::dismissed, this, &MessageBarManager::closeCurrent);
    if (next.action)
        connect(m_current, &MessageBar::actionPressed, this, [this, run = next.action->onPressed] {
            // The bar closes before the callback runs, so a message queued by the callback comes
            // after those already waiting.
            closeCurrent();
            if (run)
                run();
        });
    place();
    m_current->show();
    m_current->raise();
    QAccessibleEvent shown(m_current.data(), QAccessible::Alert);
    QAccessible::updateAccessibility(&shown);
    // A bar with an action waits for the user, unless the offer is timed.
    std::optional<std::chrono::milliseconds> after;
    // A plain text of 80 characters stays 6 s, an error has no timer, an untimed action ignores
    // its duration, and a timed action with 5 s closes after 5 s.
    if (!next.action || next.action->timed)
        after = next.duration ? next.duration : messageAutoCloseAfter(next.text, next.error);
    if (after)
        m_autoClose = appClock().singleShot(*after, [this] { closeCurrent(); });
}

void MessageBarManager::place() {
    if (!m_current || !m_page)
        return;
    // A page 400 wide gives 400 - 32 = 368; one 1000 wide is held to 560 and centred at x = 220. A
    // page narrower than both margins gives 0, not a negative width.
    const int width = std::max(0, std::min(m_page->width() - 2 * MessageBar::kMargin, MessageBar::kMaxWidth));
    const int height = m_current->heightFor(width);
    int bottom = m_page->height() - MessageBar::kMargin;
    // The ancestor check comes before mapTo, which needs the page to be a parent of the widget. On
    // a page 600 high with the widget's top at 500, the bar's lower edge moves from 584 to 492.
    if (m_keepClear && m_keepClear->isVisible() && m_page->isAncestorOf(m_keepClear))
        bottom =
            std::min(bottom, m_keepClear->mapTo(m_page.data(), QPoint(0, 0)).y() - MessageBar::kMargin / 2);
    m_current->setGeometry((m_page->width() - width) / 2, std::max(0, bottom - height), width, height);
}

// Replaces the widget kept clear before; null just lets the bars return to the bottom edge.
void MessageBarManager::keepClear(QWidget* widget) {
    if (m_keepClear)
        m_keepClear->removeEventFilter(this);
    m_keepClear = widget;
    if (widget) {
        widget->installEventFilter(this);
        // Gone without a hide first (its page closed): the bar goes back down.
        connect(widget, &QObject::destroyed, this,
                [this] { QTimer::singleShot(0, this, [this] { place(); }); });
    }
    place();
}

bool MessageBarManager::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_page && event->type() == QEvent::Resize)
        place();
    if (m_keepClear && watched == m_keepClear.data()) {
        const QEvent::Type type = event->type();
        if (type == QEvent::Show || type == QEvent::Hide || type == QEvent::Move || type == QEvent::Resize)
            place();
    }
    // The events are only observed and go on to their widgets.
    return QObject::eventFilter(watched, event);
}

// Without a page there is nothing to clear, and the call does nothing; both showMessage functions
// treat a null manager the same way.
void clearMessages(QWidget* context) {
    if (auto* manager = MessageBarManager::forContext(context))
        manager->clear();
}

void showMessage(QWidget* context, const QString& text, bool error) {
    if (auto* manager = MessageBarManager::forContext(context))
        manager->enqueue(text, error);
}

void showMessage(QWidget* context, const QString& text, std::chrono::milliseconds duration,
                 std::optional<MessageAction> action) {
    if (auto* manager = MessageBarManager::forContext(context))
        manager->enqueue(text, duration, std::move(action));
}

} // namespace verallo

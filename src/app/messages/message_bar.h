#pragma once

#include "app/ui/accessible_node.h"
#include "core/time/clock.h"

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace verallo {

// The button of a message bar that offers a way out ("Usar sistema"): pressing it closes the bar, then runs
// `onPressed`. A bar with an action waits for the user, unless the action is `timed`: an offer that lasts
// only the bar's display time (an undo that expires).
struct MessageAction {
    QString label;
    std::function<void()> onPressed;
    bool timed = false;
};

// A short text at the bottom of a page. An error bar carries a "Cerrar" action and stays until it is closed;
// any other bar closes itself after its display time. A bar with an action carries that button instead and
// stays until the action is pressed. A bar swiped sideways closes too.
class MessageBar : public QWidget, public AccessibleNode {
    Q_OBJECT
public:
    static constexpr int kMargin = 16;
    static constexpr int kMaxWidth = 560;
    // A drag sideways of this many pixels swipes the bar away.
    static constexpr int kSwipeDistance = 80;

    MessageBar(const QString& text, bool error, QWidget* parent = nullptr,
               std::optional<MessageAction> action = std::nullopt);

    QString text() const { return m_text; }
    bool isError() const { return m_error; }
    // The action of an error bar, else null.
    QPushButton* closeButton() const { return m_close; }
    // The button of the bar's own action, else null.
    QPushButton* actionButton() const { return m_action; }

    // The height of the bar when it is `width` wide.
    int heightFor(int width) const;

    QAccessible::Role accessibleNodeRole() const override { return QAccessible::AlertMessage; }
    QString accessibleNodeLabel() const override { return m_text; }

signals:
    // The user closed the bar, by its action or by swiping it away.
    void dismissed();
    // The user pressed the bar's own action.
    void actionPressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_text;
    bool m_error;
    QLabel* m_label = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_action = nullptr;
    std::optional<int> m_pressX;
};

// Shows the message bars of one page one after another, each after the one on screen closes.
class MessageBarManager : public QObject {
    Q_OBJECT
public:
    // The manager of the page that holds `context` (the nearest dialog host or window), made on first use.
    // Null without a context.
    static MessageBarManager* forContext(QWidget* context);

    void enqueue(const QString& text, bool error);
    // A bar shown for `duration`, or, with an action, until the action is pressed or the bar swiped away.
    void enqueue(const QString& text, std::chrono::milliseconds duration,
                 std::optional<MessageAction> action);
    // Closes the bar on screen; the next one in the queue follows.
    void closeCurrent();
    // Closes the bar on screen and drops those waiting: what they said belongs to a step the user has left.
    void clear();

    // While `widget` is shown, the bars stand above it instead of over it: a bar of its own that sits at the
    // bottom of the page (a sale's undo bar) stays in view and within reach.
    void keepClear(QWidget* widget);

    MessageBar* current() const { return m_current; }
    int queued() const { return int(m_queue.size()); }
    QWidget* page() const { return m_page; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit MessageBarManager(QWidget* page);
    void showNext();
    void place();

    struct Pending {
        QString text;
        bool error;
        std::optional<std::chrono::milliseconds> duration;
        std::optional<MessageAction> action;
    };
    QPointer<QWidget> m_page;
    QPointer<MessageBar> m_current;
    QPointer<QWidget> m_keepClear;
    std::deque<Pending> m_queue;
    CancelHandle m_autoClose;
};

// Shows `text` in a message bar of the page that holds `context`, after any bar already shown there. Does not
// wait for the bar to close.
void showMessage(QWidget* context, const QString& text, bool error = false);

// Takes away the message bars of the page that holds `context`, the one on screen and those waiting: a
// screen that moves to its next step calls it, so that a message of one step does not carry onto the next.
void clearMessages(QWidget* context);

// Shows `text` for `duration` in a message bar of the page that holds `context`; with an action, the bar
// carries it and stays until the action is pressed or the bar is swiped away (a timed action: at most
// `duration`).
void showMessage(QWidget* context, const QString& text, std::chrono::milliseconds duration,
                 std::optional<MessageAction> action);

} // namespace verallo

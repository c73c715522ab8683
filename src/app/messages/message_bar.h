#pragma once

#include "app/ui/accessible_node.h"
#include "core/time/clock.h"

#include <QPointer>
#include <QWidget>

#include <deque>
#include <optional>

class QLabel;
class QPushButton;

namespace verallo {

// A short text at the bottom of a page. An error bar carries a "Cerrar" action and stays until it is closed;
// any other bar closes itself after its display time. A bar swiped sideways closes too.
class MessageBar : public QWidget, public AccessibleNode {
    Q_OBJECT
public:
    static constexpr int kMargin = 16;
    static constexpr int kMaxWidth = 560;
    // A drag sideways of this many pixels swipes the bar away.
    static constexpr int kSwipeDistance = 80;

    MessageBar(const QString& text, bool error, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    bool isError() const { return m_error; }
    // The action of an error bar, else null.
    QPushButton* closeButton() const { return m_close; }

    // The height of the bar when it is `width` wide.
    int heightFor(int width) const;

    QAccessible::Role accessibleNodeRole() const override { return QAccessible::AlertMessage; }
    QString accessibleNodeLabel() const override { return m_text; }

signals:
    // The user closed the bar, by its action or by swiping it away.
    void dismissed();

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
    // Closes the bar on screen; the next one in the queue follows.
    void closeCurrent();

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
    };
    QPointer<QWidget> m_page;
    QPointer<MessageBar> m_current;
    std::deque<Pending> m_queue;
    TimerHandle m_autoClose;
};

// Shows `text` in a message bar of the page that holds `context`, after any bar already shown there. Does not
// wait for the bar to close.
void showMessage(QWidget* context, const QString& text, bool error = false);

} // namespace verallo

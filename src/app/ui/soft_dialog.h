#pragma once

#include "core/async/shared_future.h"

#include "app/ui/accessible_node.h"

#include <QCoroTask>
#include <QEasingCurve>
#include <QPointer>
#include <QVariant>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

class QPushButton;
class QVBoxLayout;

namespace verallo {

// The animation style of every bottom sheet.
struct SheetAnimationStyle {
    QEasingCurve curve;
    int durationMs;
    QEasingCurve reverseCurve;
    int reverseDurationMs;
};
inline const SheetAnimationStyle kSoftSheet{QEasingCurve(QEasingCurve::OutCubic), 320,
                                            QEasingCurve(QEasingCurve::InCubic), 200};

class SoftDialogContentEffect;

// A modal dialog over the whole window of its context: a dimming barrier and the content, which fades in
// while growing from 0.92 to full size. The keyboard stays inside while it is open: Tab and Shift+Tab go
// round the content's controls, Enter or Space presses the focused button, and Esc closes it when the
// barrier may. When it closes, the focus goes back to where it was before it opened.
class SoftDialog : public QWidget, public AccessibleNode {
    Q_OBJECT
public:
    static constexpr int kTransitionMs = 200;
    static constexpr qreal kStartScale = 0.92;
    using Builder = std::function<QWidget*(SoftDialog& dialog)>;

    SoftDialog(QWidget* context, const Builder& builder, bool barrierDismissible = true);
    ~SoftDialog() override;

    // Where the content sits: centred at its size (dialogs), along the bottom edge at the height it asks for
    // (sheets), or over the whole host (full-screen pages).
    enum class Placement { Centre, Bottom, Fill };
    void setPlacement(Placement placement);
    Placement placement() const { return m_placement; }

    // Closes the dialog with `value`; the reverse transition runs and the dialog deletes itself.
    void pop(const QVariant& value = {});

    // The value the dialog closed with; an invalid QVariant when it was dismissed or destroyed unclosed.
    // Await this rather than the closed signal: a signal awaiter is never resumed when the dialog is
    // deleted first.
    SharedFuture<QVariant> result() const { return m_result.future(); }

    // The frame holding what the builder gave.
    QWidget* content() const { return m_content; }
    bool barrierDismissible() const { return m_barrierDismissible; }
    bool isClosing() const { return m_closing; }
    // 0 (hidden) to 1 (fully shown), before the curve.
    qreal progress() const { return m_progress; }
    qreal contentOpacity() const;
    qreal contentScale() const;
    QVariantAnimation* transition() { return &m_transition; }

    // The dimming layer behind the content, which closes the dialog when tapped if it may.
    QWidget* barrier() const { return m_barrier; }

    QAccessible::Role accessibleNodeRole() const override { return QAccessible::Dialog; }
    QString accessibleNodeLabel() const override { return {}; }

signals:
    void closed(const QVariant& value);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void place();
    // The size the content takes within `room`.
    QSize contentSize(const QSize& room) const;
    void setProgress(qreal progress);
    // Puts the fading and scaling effect on the content, or takes it off.
    void setTransitionEffect(bool on);
    void returnFocus();

    Promise<QVariant> m_result;

    QPointer<QWidget> m_host;
    QPointer<QWidget> m_context;
    QPointer<QWidget> m_focusBefore;
    QPointer<QWidget> m_content;
    SoftDialogContentEffect* m_effect = nullptr;
    QVariantAnimation m_transition;
    QWidget* m_barrier = nullptr;
    QWidget* m_layer = nullptr;
    qreal m_progress = 0;
    bool m_barrierDismissible;
    bool m_closing = false;
    Placement m_placement = Placement::Centre;

    friend class SoftDialogContentEffect;
};

// Ends a dialog's column with its two buttons: `cancelLabel` as a text button ("cancel") that closes `dialog`
// without a value, then `acceptLabel` filled, the default, named `acceptName`. Gives the accept button, for
// the caller's own action.
QPushButton* addDialogButtons(QVBoxLayout* column, SoftDialog& dialog, const QString& cancelLabel,
                              const QString& acceptLabel,
                              const QString& acceptName = QStringLiteral("accept"));

// Soft dialogs cover the nearest ancestor of their context marked as a dialog host, or else its window.
void markAsDialogHost(QWidget* widget);
QWidget* dialogHostFor(QWidget* context);

// Opens a soft dialog above `context` and gives it back at once (the caller may await its closed signal).
SoftDialog* openSoftDialog(QWidget* context, const SoftDialog::Builder& builder,
                           bool barrierDismissible = true);

// Opens a soft dialog and resumes with the value it was closed with (an invalid QVariant when dismissed).
QCoro::Task<QVariant> showSoftDialog(QWidget* context, SoftDialog::Builder builder,
                                     bool barrierDismissible = true);

} // namespace verallo

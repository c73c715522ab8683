#pragma once

#include "app/theme/theme.h"
#include "app/ui/accessible_node.h"

#include <QVariantAnimation>
#include <QWidget>

namespace verallo {

// The small "¿Qué significa?" line under a figure: a tap (or Space or Enter) unfolds it into its one-sentence
// explanation, another folds it again. The change of height takes 200 ms, linear, anchored at the top left
// (at once under reduced motion). It starts folded every time it is made and remembers nothing.
class HelpNote : public QWidget, public AccessibleNode {
    Q_OBJECT
public:
    static constexpr int kResizeMs = 200;
    static inline const QString kPrompt = QStringLiteral("¿Qué significa?");

    explicit HelpNote(QString text, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    bool isOpen() const { return m_open; }
    void toggle();

    // The height drawn now, between the folded and the unfolded height while the change runs.
    int shownHeight(int width) const;
    QVariantAnimation* animation() { return &m_animation; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QAccessible::Role accessibleNodeRole() const override { return QAccessible::Button; }
    QString accessibleNodeLabel() const override { return m_open ? m_text : kPrompt; }
    std::optional<bool> accessibleNodeExpanded() const override { return m_open; }
    bool accessibleNodePress() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    TextStyle style() const;
    qreal lineHeight() const;
    int foldedHeight() const;
    int openHeight(int width) const;
    int heightFor(bool open, int width) const;

    QString m_text;
    bool m_open = false;
    QVariantAnimation m_animation;
    // The fold the change runs from; the animation goes from 0 to 1 towards the other one.
    bool m_from = false;
    qreal m_progress = 1;
};

} // namespace verallo

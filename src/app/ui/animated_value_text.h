#pragma once

#include "app/theme/theme.h"
#include "app/ui/accessible_node.h"

#include <QVariantAnimation>
#include <QWidget>

namespace verallo {

// A one-line value that, when it changes, fades the old text out while the new one rises into place.
class AnimatedValueText : public QWidget, public AccessibleNode {
    Q_OBJECT
public:
    static constexpr int kChangeMs = 280;

    AnimatedValueText(QString text, TextStyle style, Qt::Alignment alignment = Qt::AlignLeft,
                      QWidget* parent = nullptr);

    // Does nothing when `text` is the one shown.
    void setText(const QString& text);
    QString text() const { return m_text; }
    // The text fading out during a change; empty when none.
    QString outgoingText() const { return m_changing ? m_previous : QString(); }
    // Another style (a figure turning red when it falls below 0); the text stays.
    void setStyle(const TextStyle& style);
    const TextStyle& style() const { return m_style; }
    // When wider than the room it gets, the text is drawn smaller to fit (never larger), at its alignment.
    void setScaleDownToFit(bool fit);
    // The factor the text is drawn at in the current width.
    qreal fitScale() const;
    bool isChanging() const { return m_changing; }
    QVariantAnimation* animation() { return &m_animation; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QAccessible::Role accessibleNodeRole() const override { return QAccessible::StaticText; }
    QString accessibleNodeLabel() const override { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal textWidth(const QString& text) const;
    qreal lineHeight() const;

    QString m_text;
    QString m_previous;
    TextStyle m_style;
    Qt::Alignment m_alignment;
    QVariantAnimation m_animation;
    qreal m_progress = 1;
    bool m_changing = false;
    bool m_fit = false;
};

} // namespace verallo

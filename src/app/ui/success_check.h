#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace verallo {

// A check mark in the success colour that pops into place once, when first shown.
class SuccessCheck : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPopMs = 420;

    explicit SuccessCheck(int size = 64, QWidget* parent = nullptr);

    // The scale at the progress `t` (0..1): an overshoot held to at most 1.2.
    static qreal scaleAt(qreal t);
    qreal scale() const { return m_scale; }
    QVariantAnimation* animation() { return &m_animation; }

    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int m_size;
    QVariantAnimation m_animation;
    qreal m_scale = 0;
    bool m_played = false;
};

} // namespace verallo

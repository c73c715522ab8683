#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace verallo {

// The count's progress: a bar 6 high with round ends that moves to its new share in 280 ms (at once when
// motion is reduced). Colours are read at paint time.
class StockCountProgressBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMoveMs = 280;

    explicit StockCountProgressBar(QWidget* parent = nullptr);

    // `share` from 0 to 1.
    void setShare(qreal share);
    qreal share() const { return m_target; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVariantAnimation m_move;
    qreal m_shown = 0;
    qreal m_target = 0;
};

} // namespace verallo

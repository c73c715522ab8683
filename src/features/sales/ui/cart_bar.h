#pragma once

#include "core/money/decimal.h"
#include "core/time/clock.h"

#include <QWidget>

#include <functional>

class QLabel;
class QVariantAnimation;

namespace verallo {

class KeyButton;
class RollingNumber;
class Shake;
class TransformEffect;

// The cart bar of the narrow new-sale layout: the article count and the total (tapping them opens the
// checkout) beside "Cobrar"; while the shift gate blocks selling, "Para vender, primero inicia tu turno."
// beside "Iniciar turno". The button shakes when the shake count changes; 300 ms after the article count
// grows the bar bounces (never under reduced motion).
class CartBar : public QWidget {
    Q_OBJECT
public:
    static constexpr Millis kBounceDelay{300};
    static constexpr int kBounceMs = 360;

    CartBar(std::function<void()> onOpenCheckout, std::function<void()> onMain, QWidget* parent = nullptr);

    // The figures of the moment; a grown count starts the delayed bounce.
    void setState(const Decimal& articleCount, const Decimal& totalAmount, bool shiftGated, int shakeTick);

    const Decimal& articleCount() const { return m_count; }
    bool shiftGated() const { return m_gated; }
    KeyButton* mainButton() const { return m_main; }
    Shake* shake() const { return m_shake; }
    QWidget* detailArea() const { return m_detail; }
    QString countText() const;
    QString totalText() const;
    QString gateText() const;
    // A bounce is running, or waiting for its delay.
    bool isBouncing() const;
    qreal scale() const;
    // The bar's scale `t` (0 to 1) into the bounce.
    static qreal scaleAt(qreal t);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_onOpenCheckout;
    std::function<void()> m_onMain;
    Decimal m_count;
    bool m_gated = false;
    bool m_first = true;
    QWidget* m_detail = nullptr;
    QWidget* m_gate = nullptr;
    QLabel* m_gateText = nullptr;
    RollingNumber* m_countNumber = nullptr;
    QLabel* m_countUnit = nullptr;
    RollingNumber* m_total = nullptr;
    KeyButton* m_main = nullptr;
    Shake* m_shake = nullptr;
    TransformEffect* m_effect = nullptr;
    QVariantAnimation* m_bounce = nullptr;
    CancelHandle m_delay;
    bool m_waiting = false;
};

} // namespace verallo

/*
 * Builds both faces of the cart bar once and lets setState switch between them, so a change of the
 * shift gate shows one part, hides the other and gives the button a new spec. The bar reads no
 * cart: its owner passes in the figures, and clicks go back through two callbacks. A grown count
 * starts a delay on the app clock, then an animation that scales the bar through a graphics
 * effect, which leaves the layout's geometry alone.
 */
#include "features/sales/ui/cart_bar.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/theme/vr_icons.h"
#include "app/ui/key_button.h"
#include "app/ui/key_card.h"
#include "app/ui/plain_label.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/rolling_number.h"
#include "app/ui/shake.h"
#include "app/ui/transform_effect.h"
#include "core/money/money.h"
#include "features/sales/ui/sale_parts.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace verallo {

namespace {

// Only exactly 1 takes the singular; 0 and fractions such as 0.5 take the plural.
QString unitOf(const Decimal& count) {
    return count == Decimal(1) ? QStringLiteral("artículo") : QStringLiteral("artículos");
}

} // namespace

CartBar::CartBar(std::function<void()> onOpenCheckout, std::function<void()> onMain, QWidget* parent)
    : QWidget(parent), m_onOpenCheckout(std::move(onOpenCheckout)), m_onMain(std::move(onMain)) {
    setObjectName(QStringLiteral("cartBar"));
    const AppTextTheme text = appTextTheme();

    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    m_detail = new QWidget;
    m_detail->setObjectName(QStringLiteral("cartDetail"));
    m_detail->setMinimumHeight(56);
    m_detail->setCursor(Qt::PointingHandCursor);
    m_detail->installEventFilter(this);
    auto* lines = new QVBoxLayout(m_detail);
    lines->setContentsMargins(4, 4, 4, 4);
    lines->setSpacing(0);
    auto* first = new QHBoxLayout;
    first->setSpacing(0);
    auto* cartIcon = new QLabel(VrIcons::cart.text());
    setTextStyle(cartIcon, VrIcons::font(16), AppColors::secondaryLabel());
    first->addWidget(cartIcon);
    first->addSpacing(6);
    m_countNumber =
        new RollingNumber(QStringLiteral("0"), withSecondaryColor(withWeight(text.bodySmall, 600)));
    first->addWidget(m_countNumber);
    m_countUnit = plainLabel(QString(), withSecondaryColor(withWeight(text.bodySmall, 600)));
    first->addWidget(m_countUnit);
    QLabel* more = plainLabel(QStringLiteral(" · ver detalle"), withSecondaryColor(text.bodySmall));
    // With its width hint ignored, this text gives way when the bar is narrow, instead of forcing
    // the bar wider or squeezing the count.
    more->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    first->addWidget(more, 1);
    lines->addLayout(first);
    auto* second = new QHBoxLayout;
    second->setSpacing(0);
    second->addWidget(
        plainLabel(QStringLiteral("Total "), withSecondaryColor(withWeight(text.bodyMedium, 600))), 0,
        Qt::AlignBottom);
    TextStyle totalStyle = withWeight(text.titleLarge, 800);
    totalStyle.color = AppColors::accent();
    m_total = new RollingNumber(Money::cup(Decimal(0)), totalStyle);
    m_total->setObjectName(QStringLiteral("cartTotal"));
    second->addWidget(m_total, 0, Qt::AlignBottom);
    second->addStretch(1);
    lines->addLayout(second);
    row->addWidget(m_detail, 1);

    // The gate text and the detail area share the same stretch in the row, and setState keeps just
    // one of them visible.
    m_gate = new QWidget;
    auto* gate = new QHBoxLayout(m_gate);
    gate->setContentsMargins(0, 0, 0, 0);
    m_gateText =
        plainLabel(QStringLiteral("Para vender, primero inicia tu turno."), withWeight(text.bodyMedium, 600));
    m_gateText->setWordWrap(true);
    gate->addWidget(m_gateText, 1);
    row->addWidget(m_gate, 1);

    m_main = new KeyButton({.label = QStringLiteral("Cobrar"), .onPressed = m_onMain});
    m_main->setObjectName(QStringLiteral("charge"));
    m_shake = new Shake(m_main);
    row->addWidget(m_shake, 0, Qt::AlignVCenter);

    auto* card = new KeyCard(content, {}, QMargins(12, 8, 8, 8), QMargins(12, 4, 12, 12));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(card);

    m_effect = new TransformEffect(this);
    setGraphicsEffect(m_effect);
    // Fills in the texts, the visible part and the button before the first real figures arrive.
    // This call also uses up m_first, so a later count above 0 counts as growth.
    setState(Decimal(0), Decimal(0), false, 0);
}

// Rises to 1.05 in the first 35 % of the bounce, 126 of the 360 ms, then springs back to 1,
// dipping below it on the way because the elastic curve overshoots. At t = 0.175 the rise is half
// done in time: OutCubic gives 0.875 and the scale is 1.04375. Both ends return exactly 1, so the
// bar rests unscaled.
qreal CartBar::scaleAt(qreal t) {
    constexpr qreal kRise = 0.35;
    if (t <= 0 || t >= 1)
        return 1.0;
    if (t < kRise)
        return 1.0 + 0.05 * QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t / kRise);
    return 1.05 - 0.05 * QEasingCurve(QEasingCurve::OutElastic).valueForProgress((t - kRise) / (1 - kRise));
}

qreal CartBar::scale() const {
    return m_effect->scale();
}

bool CartBar::isBouncing() const {
    return m_waiting || (m_bounce && m_bounce->state() == QAbstractAnimation::Running);
}

void CartBar::setState(const Decimal& articleCount, const Decimal& totalAmount, bool shiftGated,
                       int shakeTick) {
    // Compared before m_count is overwritten below; an equal or smaller count starts no bounce.
    const bool grew = !m_first && articleCount > m_count;
    m_first = false;
    m_count = articleCount;
    m_gated = shiftGated;
    m_detail->setVisible(!shiftGated);
    m_gate->setVisible(shiftGated);
    m_countNumber->setText(Money::qty(articleCount));
    m_countUnit->setText(QLatin1Char(' ') + unitOf(articleCount));
    m_total->setText(Money::cup(totalAmount));
    if (shiftGated)
        m_main->setSpec({.label = QStringLiteral("Iniciar turno"), .onPressed = m_onMain});
    else
        m_main->setSpec({.label = QStringLiteral("Cobrar"),
                         .onPressed = m_onMain,
                         .icon = VrIcons::pointOfSale,
                         .variant = KeyVariant::Success});
    m_shake->setTrigger(shakeTick);
    if (!grew || reduceMotion())
        return;
    const QPointer<CartBar> self(this);
    m_waiting = true;
    m_delay = appClock().singleShot(kBounceDelay, [self] {
        if (!self)
            return;
        self->m_waiting = false;
        // The bar may have been hidden during the delay; the bounce is then dropped, not kept for
        // later.
        if (!self->isVisible())
            return;
        if (!self->m_bounce) {
            self->m_bounce = new QVariantAnimation(self);
            self->m_bounce->setDuration(kBounceMs);
            self->m_bounce->setStartValue(0.0);
            self->m_bounce->setEndValue(1.0);
            connect(self->m_bounce, &QVariantAnimation::valueChanged, self,
                    [bar = self.data()](const QVariant& t) { bar->m_effect->setScale(scaleAt(t.toReal())); });
        }
        // The animation is made once and reused. start() does nothing on a running animation, so
        // it is stopped first to make the bounce begin again from 0.
        self->m_bounce->stop();
        self->m_bounce->start();
    });
}

QString CartBar::countText() const {
    return m_countNumber->text() + m_countUnit->text();
}

QString CartBar::totalText() const {
    return m_total->text();
}

// isHidden() tells whether the gate part itself was hidden, so the answer holds even while the bar
// is not on screen.
QString CartBar::gateText() const {
    return m_gate->isHidden() ? QString() : m_gateText->text();
}

// A click counts on release and only inside the area, so dragging out before letting go cancels
// it. Releases of other buttons are consumed too, without opening anything.
bool CartBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_detail && event->type() == QEvent::MouseButtonRelease) {
        auto* release = static_cast<QMouseEvent*>(event);
        if (release->button() == Qt::LeftButton && m_detail->rect().contains(release->position().toPoint()) &&
            m_onOpenCheckout)
            m_onOpenCheckout();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace verallo

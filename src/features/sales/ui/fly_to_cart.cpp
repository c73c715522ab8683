/*
 * Draws the flight on a transparent child widget laid over the window's whole rectangle, so points
 * in window coordinates, such as those from centerOf, are painted without conversion. The
 * animation's 0 to 1 value is eased into one progress number, and each repaint derives position,
 * size, opacity and letter size from it. The widget deletes itself after the run, so the pointer
 * from flyToCart must not be used past the end without a guard.
 */
#include "features/sales/ui/fly_to_cart.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/easing.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace verallo {

FlyingDot::FlyingDot(QPointF from, QString text, QPointF to, QWidget* window)
    : QWidget(window), m_from(from), m_to(to), m_letter(letterOf(text)),
      m_animation(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("flyingDot"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(window->rect());
    m_animation->setDuration(kDurationMs);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_t = easeInOutCubic(value.toReal());
        update();
    });
    // Deletion waits for the event loop, because the animation emitting this signal is itself a
    // child of the widget.
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        hide();
        deleteLater();
    });
    show();
    raise();
    m_animation->start();
}

QString FlyingDot::letterOf(const QString& text) {
    if (text.isEmpty())
        return QStringLiteral("·");
    // A character outside the basic plane takes two UTF-16 units; cutting after the first would
    // leave half a surrogate pair.
    const int length = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    return text.left(length).toUpper();
}

QPointF FlyingDot::centreAt(QPointF from, QPointF to, qreal t) {
    const QPointF straight = from + (to - from) * t;
    // Screen y grows downwards, so subtracting lifts the dot. The sine is 0 at both ends and 1 at
    // t = 0.5, where the dot is the full 70 px above the straight line.
    return straight - QPointF(0, kRise * std::sin(M_PI * t));
}

void FlyingDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(1 - 0.25 * m_t);
    const QPointF centre = centreAt(m_from, m_to, m_t);
    const qreal radius = 20 * (1 - 0.65 * m_t);
    const QColor accent = AppColors::accent();
    painter.setPen(Qt::NoPen);
    // The glow: the accent at 35 % fading outwards.
    QRadialGradient glow(centre, radius + 8);
    QColor halo = accent;
    halo.setAlphaF(0.35);
    // The solid disc covers the gradient up to its own edge, so the fade starts there: with radius
    // 20 that is 20 / 28, about 0.71 of the way out.
    glow.setColorAt(radius / (radius + 8), halo);
    halo.setAlphaF(0);
    glow.setColorAt(1, halo);
    painter.setBrush(glow);
    painter.drawEllipse(centre, radius + 8, radius + 8);
    painter.setBrush(accent);
    painter.drawEllipse(centre, radius, radius);
    QFont font = appTextTheme().bodyMedium.font.current();
    font.setWeight(QFont::Black);
    font.setPixelSize(std::max(1, qRound(18 * (1 - 0.5 * m_t))));
    painter.setFont(font);
    painter.setPen(QColor(AppColors::onAccent()));
    painter.drawText(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius),
                     Qt::AlignCenter, m_letter);
}

FlyingDot* flyToCart(QWidget* context, QPointF from, const QString& text, QPointF to) {
    QWidget* window = context ? context->window() : nullptr;
    if (!window)
        return nullptr;
    return new FlyingDot(from, text, to, window);
}

std::optional<QPointF> centerOf(const QWidget* widget) {
    if (!widget || !widget->isVisible() || widget->width() <= 0 || widget->height() <= 0)
        return std::nullopt;
    return QPointF(widget->mapTo(widget->window(), widget->rect().center()));
}

} // namespace verallo

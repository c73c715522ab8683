/*
 * Paints a single line of text and cross-fades it when the value changes. setText() keeps the old
 * string beside the new one and runs a progress from 0 to 1; the paint code derives both opacities
 * and the rise of the new text from that progress. Outside a change just the current text is
 * drawn. Size hints follow the current text and style, which is why the setters call
 * updateGeometry() as well as update().
 */
#include "app/ui/animated_value_text.h"

#include "app/theme/theme_changes.h"

#include "app/ui/easing.h"
#include "app/ui/reduced_motion.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace verallo {

AnimatedValueText::AnimatedValueText(QString text, TextStyle style, Qt::Alignment alignment, QWidget* parent)
    : QWidget(parent), m_text(std::move(text)), m_style(std::move(style)), m_alignment(alignment) {
    installKitAccessibility();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    followTheme(this, [this] {
        // The style is resolved again for the new theme; it may differ in size as well as colour,
        // so the layout is told too.
        m_style = m_style.current();
        updateGeometry();
        update();
    });
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toReal();
        update();
    });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        m_changing = false;
        m_progress = 1;
        update();
    });
}

void AnimatedValueText::setText(const QString& text) {
    if (text == m_text)
        return;
    // A change during a running change fades out the latest text and drops the older one at once;
    // the progress starts over.
    m_previous = m_text;
    m_text = text;
    m_animation.stop();
    const int ms = motionDur(kChangeMs);
    // With a duration of 0 the new text is drawn in full on the next paint and no animation
    // starts.
    m_changing = ms > 0;
    m_progress = m_changing ? 0 : 1;
    if (m_changing) {
        m_animation.setDuration(ms);
        m_animation.start();
    }
    updateGeometry();
    update();
}

void AnimatedValueText::setStyle(const TextStyle& style) {
    m_style = style;
    updateGeometry();
    update();
}

void AnimatedValueText::setScaleDownToFit(bool fit) {
    m_fit = fit;
    updateGeometry();
    update();
}

qreal AnimatedValueText::textWidth(const QString& text) const {
    return QFontMetricsF(m_style.font).horizontalAdvance(text);
}

qreal AnimatedValueText::lineHeight() const {
    // A positive style height is a multiple of the font's pixel size: 1.5 at 20 px gives 30.
    // Otherwise the font's own height is used.
    return m_style.height > 0 ? m_style.height * m_style.font.pixelSize()
                              : QFontMetricsF(m_style.font).height();
}

qreal AnimatedValueText::fitScale() const {
    // During a change the wider of the two texts sets the scale, so both fit and are drawn at one
    // size. In 100 px, a widest text of 125 px gives 0.8.
    const qreal widest = std::max(textWidth(m_text), m_changing ? textWidth(m_previous) : 0.0);
    if (!m_fit || widest <= width() || widest <= 0)
        return 1;
    return width() / widest;
}

QSize AnimatedValueText::sizeHint() const {
    return {int(std::ceil(textWidth(m_text))), int(std::ceil(lineHeight()))};
}

QSize AnimatedValueText::minimumSizeHint() const {
    // A minimum width of 0 lets a layout squeeze the widget below its text, which is what makes
    // the scaling take effect.
    return m_fit ? QSize(0, int(std::ceil(lineHeight()))) : sizeHint();
}

void AnimatedValueText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(m_style.font);
    painter.setPen(m_style.color);
    const qreal s = fitScale();
    const qreal h = height();
    if (s != 1) {
        // Anchored at the side of the alignment, and centred vertically in the line.
        qreal ax = 0;
        if (m_alignment & Qt::AlignRight)
            ax = width();
        else if (m_alignment & Qt::AlignHCenter)
            ax = width() / 2.0;
        painter.translate(ax, h / 2);
        painter.scale(s, s);
        painter.translate(-ax, -h / 2);
    }
    // The painter is already scaled, so the text box is widened by the inverse to cover the widget
    // again. At 100 px and scale 0.8 it is 125 wide; right-aligned it starts at -25, which the
    // transform about the right edge maps back to 0.
    const qreal w = s != 1 ? width() / s : width();
    const qreal x = (m_alignment & Qt::AlignRight)     ? width() - w
                    : (m_alignment & Qt::AlignHCenter) ? (width() - w) / 2
                                                       : 0;
    const int flags = int(m_alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine;
    if (!m_changing) {
        painter.drawText(QRectF(x, 0, w, h), flags, m_text);
        return;
    }
    // The old text eases out slowly at first while the new one comes in quickly, so the line is
    // not blank in between. The new text starts a quarter of the height lower, 6 px in a 24 px
    // line, and ends at 0.
    painter.setOpacity(1 - easeInCubic(m_progress));
    painter.drawText(QRectF(x, 0, w, h), flags, m_previous);
    const qreal in = easeOutCubic(m_progress);
    painter.setOpacity(in);
    painter.drawText(QRectF(x, (1 - in) * h / 4, w, h), flags, m_text);
}

} // namespace verallo

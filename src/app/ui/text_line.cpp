/*
 * Paints a single line of text and shortens it to the current width at paint time, while the size
 * hint asks for room for the whole text. Text and theme changes update both geometry and picture;
 * a colour change repaints without a new layout.
 */
#include "app/ui/text_line.h"

#include "app/theme/painting.h"
#include "app/theme/theme_changes.h"

#include <QFontMetrics>
#include <QPainter>

namespace verallo {

TextLine::TextLine(QString text, ThemeFont font, ThemeColor color, QWidget* parent)
    : QWidget(parent), m_text(std::move(text)), m_font(std::move(font)), m_color(std::move(color)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(m_text);
    // Clicks pass through to the widget beneath, so a line inside a clickable row does not block
    // it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    followTheme(this, [this] {
        m_font = m_font.current();
        m_color = m_color.current();
        updateGeometry();
        update();
    });
}

void TextLine::setText(const QString& text) {
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void TextLine::setColor(const ThemeColor& color) {
    m_color = color;
    update();
}

QString TextLine::shownText() const {
    return elidedText(QFontMetrics(m_font), m_text, width());
}

QSize TextLine::sizeHint() const {
    const QFontMetrics metrics(m_font);
    // The extra pixel leaves slack, so the text is not cut at its preferred width.
    return {metrics.horizontalAdvance(m_text) + 1, metrics.height()};
}

QSize TextLine::minimumSizeHint() const {
    const QFontMetrics metrics(m_font);
    // The line may shrink until just the ellipsis fits.
    return {metrics.horizontalAdvance(QStringLiteral("…")) + 1, metrics.height()};
}

void TextLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(m_font);
    painter.setPen(m_color);
    painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, shownText());
}

} // namespace verallo

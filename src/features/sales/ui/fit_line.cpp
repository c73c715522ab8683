/*
 * Ties the widget's height to the full-size theme font and fits the text only when painting, so
 * new text or another width leaves the height alone.
 */
#include "features/sales/ui/fit_line.h"

#include "app/theme/theme_changes.h"

#include <QPainter>

namespace verallo {

FitLine::FitLine(TextStyle style, QWidget* parent) : QWidget(parent), m_style(std::move(style)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const auto size = [this] { setFixedHeight(QFontMetrics(m_style.font.current()).height() + 4); };
    size();
    followTheme(this, [this, size] {
        size();
        update();
    });
}

void FitLine::setText(const QString& text) {
    m_text = text;
    setAccessibleName(text);
    update();
}

void FitLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font = m_style.font.current();
    const qreal natural = QFontMetricsF(font).horizontalAdvance(m_text);
    // The size scales by available over natural width, rounded down: 32 px text needing 400 px
    // gets 24 px in a 300 px widget. The floor is 10 px, below which long text no longer fits.
    if (natural > width() && natural > 0)
        font.setPixelSize(std::max(10, int(font.pixelSize() * width() / natural)));
    painter.setFont(font);
    painter.setPen(m_style.color.current());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, m_text);
}

} // namespace verallo

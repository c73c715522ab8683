#include "app/ui/text_block.h"

#include "app/theme/painting.h"
#include "app/theme/theme_changes.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace verallo {

TextBlock::TextBlock(QString text, TextStyle style, int maxLines, Qt::Alignment alignment, QWidget* parent)
    : QWidget(parent), m_text(std::move(text)), m_style(std::move(style)), m_maxLines(maxLines),
      m_alignment(alignment) {
    setAccessibleName(m_text);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    followTheme(this, [this] { setStyle(m_style.current()); });
}

void TextBlock::setText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void TextBlock::setStyle(const TextStyle& style) {
    m_style = style;
    updateGeometry();
    update();
}

qreal TextBlock::lineHeight() const {
    const QFontMetricsF metrics(m_style.font);
    return m_style.height > 0 ? m_style.height * m_style.font.pixelSize() : metrics.height();
}

QStringList wrappedLines(const QString& text, const QFont& font, qreal width, int maxLines) {
    QStringList lines;
    const QFontMetricsF metrics(font);
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (qsizetype p = 0; p < paragraphs.size(); ++p) {
        const QString& paragraph = paragraphs[p];
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max<qreal>(1, width));
            if (maxLines > 0 && lines.size() == maxLines - 1) {
                // The last line allowed takes everything that is left, cut with an ellipsis.
                QString rest = paragraph.mid(line.textStart());
                for (qsizetype q = p + 1; q < paragraphs.size(); ++q)
                    rest += QLatin1Char(' ') + paragraphs[q];
                lines.append(elidedText(metrics, rest.trimmed(), width));
                layout.endLayout();
                return lines;
            }
            lines.append(paragraph.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
        if (paragraph.isEmpty())
            lines.append(QString());
    }
    return lines;
}

QStringList TextBlock::linesFor(int width) const {
    return wrappedLines(m_text, m_style.font, std::max(1, width), m_maxLines);
}

int TextBlock::heightForWidth(int width) const {
    return int(std::ceil(linesFor(width).size() * lineHeight()));
}

QSize TextBlock::sizeHint() const {
    const QFontMetricsF metrics(m_style.font);
    qreal widest = 0;
    for (const QString& paragraph : m_text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(paragraph));
    const int width = int(std::ceil(std::min<qreal>(widest, 320)));
    return {width, heightForWidth(width)};
}

QSize TextBlock::minimumSizeHint() const {
    return {16, int(std::ceil(lineHeight()))};
}

void TextBlock::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(m_style.font);
    painter.setPen(m_style.color);
    const qreal h = lineHeight();
    qreal y = 0;
    const Qt::Alignment horizontal = m_alignment & Qt::AlignHorizontal_Mask;
    for (const QString& line : linesFor(width())) {
        painter.drawText(QRectF(0, y, width(), h), int(horizontal | Qt::AlignVCenter) | Qt::TextSingleLine,
                         line);
        y += h;
    }
}

} // namespace verallo

/*
 * Measures, wraps and paints plain text, with one cached line breaking behind all three. The size
 * hints and paintEvent take their lines from linesFor, so the height given to a layout matches
 * what is drawn at that width. ShapedText holds one QTextLayout per paragraph and breaks it again
 * for a new width, without shaping the text anew. A change of text or style has to pass through
 * forgetMeasures before the geometry is updated, or old lines would be measured and painted.
 */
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
    // A theme change goes through setStyle, which also drops the measures, since the new style may
    // bring another font.
    followTheme(this, [this] { setStyle(m_style.current()); });
}

void TextBlock::setText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    forgetMeasures();
    setAccessibleName(text);
    updateGeometry();
    update();
}

void TextBlock::setStyle(const TextStyle& style) {
    m_style = style;
    forgetMeasures();
    updateGeometry();
    update();
}

qreal TextBlock::lineHeight() const {
    const QFontMetricsF metrics(m_style.font);
    // The style's height is a multiple of the font's pixel size: 1.5 at 14 pixels gives 21. It
    // therefore needs a font sized in pixels. Zero or less falls back to the font's own height.
    return m_style.height > 0 ? m_style.height * m_style.font.pixelSize() : metrics.height();
}

ShapedText::ShapedText(const QString& text, const QFont& font)
    : m_font(font), m_paragraphs(text.split(QLatin1Char('\n'))) {
    QTextOption option;
    // Breaks between words where possible, and inside a word that is wider than the line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const QString& paragraph : m_paragraphs) {
        auto layout = std::make_unique<QTextLayout>(paragraph, font);
        layout->setTextOption(option);
        m_layouts.push_back(std::move(layout));
    }
}

ShapedText::~ShapedText() = default;

// Although const, this lays out the shared QTextLayout objects again, so two calls on one object
// must not overlap.
QStringList ShapedText::lines(qreal width, int maxLines) const {
    QStringList lines;
    const QFontMetricsF metrics(m_font);
    for (qsizetype p = 0; p < m_paragraphs.size(); ++p) {
        const QString& paragraph = m_paragraphs[p];
        // Laid out again at this width; the glyphs shaped the first time stay with the layout.
        QTextLayout& layout = *m_layouts[size_t(p)];
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // A width of zero or less is raised to 1 for the layout.
            line.setLineWidth(std::max<qreal>(1, width));
            // With a limit of 3, this is reached once two lines are stored. With a limit of 0 the
            // text runs to its end.
            if (maxLines > 0 && lines.size() == maxLines - 1) {
                // The last line allowed takes everything that is left, cut with an ellipsis.
                QString rest = paragraph.mid(line.textStart());
                // Later paragraphs are joined on with spaces, so the ellipsis also stands for
                // them: "a" and "b" under a limit of 1 become "a b", cut if too wide.
                for (qsizetype q = p + 1; q < m_paragraphs.size(); ++q)
                    rest += QLatin1Char(' ') + m_paragraphs[q];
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

QStringList wrappedLines(const QString& text, const QFont& font, qreal width, int maxLines) {
    return ShapedText(text, font).lines(width, maxLines);
}

QStringList TextBlock::linesFor(int width) const {
    width = std::max(1, width);
    // Few widths are kept, so a plain scan finds them.
    for (const auto& [at, lines] : m_linesAt)
        if (at == width)
            return lines;
    if (!m_shaped)
        m_shaped = std::make_unique<ShapedText>(m_text, m_style.font);
    constexpr size_t kWidthsKept = 4;
    // The oldest entry makes room: after 100, 200, 300 and 400, asking for 500 drops 100.
    if (m_linesAt.size() == kWidthsKept)
        m_linesAt.erase(m_linesAt.begin());
    m_linesAt.emplace_back(width, m_shaped->lines(width, m_maxLines));
    return m_linesAt.back().second;
}

int TextBlock::heightForWidth(int width) const {
    // Rounded up so that the last line is not clipped: three lines of 20.3 need 61 pixels.
    return int(std::ceil(linesFor(width).size() * lineHeight()));
}

QSize TextBlock::sizeHint() const {
    if (!m_sizeHint) {
        const QFontMetricsF metrics(m_style.font);
        qreal widest = 0;
        for (const QString& paragraph : m_text.split(QLatin1Char('\n')))
            widest = std::max(widest, metrics.horizontalAdvance(paragraph));
        // Prefers the widest paragraph unwrapped, up to 320 pixels; a paragraph 500 wide is
        // measured as wrapped at 320.
        const int width = int(std::ceil(std::min<qreal>(widest, 320)));
        m_sizeHint = QSize(width, heightForWidth(width));
    }
    return *m_sizeHint;
}

void TextBlock::forgetMeasures() {
    m_shaped.reset();
    m_linesAt.clear();
    m_sizeHint.reset();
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
        // Lines are already broken, so each is drawn as a single line, centred vertically in its
        // own band of the line height.
        painter.drawText(QRectF(0, y, width(), h), int(horizontal | Qt::AlignVCenter) | Qt::TextSingleLine,
                         line);
        y += h;
    }
}

} // namespace verallo

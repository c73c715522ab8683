/*
 * Paints a text and, when it changes, slides the old characters out and the new ones in, cell by
 * cell. Both setText and the first showEvent start this through roll(), which fixes the direction
 * and the cells; the animation then only moves m_progress from 0 to 1 and asks for repaints.
 * Before the first show, a change only records which text to roll from. Outside a roll, painting
 * and sizing use the plain text and ignore the cells.
 */
#include "app/ui/rolling_number.h"

#include "app/theme/theme_changes.h"

#include "app/ui/easing.h"
#include "app/ui/reduced_motion.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <cmath>

namespace verallo {

namespace {

// Dropping leading zeros lets the length rank numbers of any size without overflow: "1.050,00"
// gives "105000", "007" gives "7", and a text without digits counts as "0".
QString significantDigits(const QString& text) {
    QString digits;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    while (digits.size() > 1 && digits.front() == QLatin1Char('0'))
        digits.remove(0, 1);
    return digits.isEmpty() ? QStringLiteral("0") : digits;
}

} // namespace

RollingNumber::RollingNumber(QString text, TextStyle style, std::optional<QString> startText, QWidget* parent)
    : QWidget(parent), m_text(std::move(text)), m_style(std::move(style)), m_startText(std::move(startText)) {
    installKitAccessibility();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    followTheme(this, [this] {
        m_style = m_style.current();
        updateGeometry();
        update();
    });
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setDuration(kRollMs);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toReal();
        update();
    });
    // The size is asked for again because sizeHint may have been wider during the roll, when it
    // made room for the old characters.
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        m_rolling = false;
        m_progress = 1;
        updateGeometry();
        update();
    });
}

QStringList RollingNumber::graphemes(const QString& text) {
    QStringList parts;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // The finder starts at position 0, so the first boundary it returns already ends the first
    // character; -1 means there are no more.
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        if (end > start)
            parts.append(text.mid(start, end - start));
        start = end;
    }
    return parts;
}

int RollingNumber::compareDigits(const QString& text, const QString& other) {
    const QString a = significantDigits(text), b = significantDigits(other);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    // Digit strings of equal length sort as text just as they do as numbers.
    const int order = a.compare(b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

QList<RollingNumber::Cell> RollingNumber::cellsFor(const QString& from, const QString& to) {
    const QStringList a = graphemes(from), b = graphemes(to);
    const qsizetype count = std::max(a.size(), b.size());
    QList<Cell> cells;
    for (qsizetype i = 0; i < count; ++i) {
        // The shorter text gets negative indexes at the front, which become empty strings: "95" to
        // "120" gives the cells ""/"1", "9"/"2" and "5"/"0", units above units.
        const qsizetype ia = i - (count - a.size()), ib = i - (count - b.size());
        cells.append(Cell{ia >= 0 ? a[ia] : QString(), ib >= 0 ? b[ib] : QString()});
    }
    return cells;
}

void RollingNumber::setText(const QString& text) {
    if (text == m_text)
        return;
    const QString previous = m_text;
    m_text = text;
    // While not yet shown, the earliest text is kept: built with "1", then set to "2" and "3", it
    // rolls from "1" to "3" when it appears.
    if (m_shown)
        roll(previous);
    else
        m_startText = m_startText.value_or(previous);
    updateGeometry();
    update();
}

void RollingNumber::setAlignment(Qt::Alignment alignment) {
    m_alignment = alignment;
    update();
}

void RollingNumber::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_shown)
        return;
    // Set once and never cleared, so showing the widget again after a hide does not repeat the
    // first roll.
    m_shown = true;
    if (m_startText && *m_startText != m_text)
        roll(*m_startText);
    m_startText.reset();
}

void RollingNumber::roll(const QString& from) {
    // Stopping midway does not emit finished, so the handler cannot end the roll that starts here.
    m_animation.stop();
    // Equal digits count as up, as when only a currency sign changes.
    m_direction = compareDigits(m_text, from) >= 0 ? 1 : -1;
    m_cells = cellsFor(from, m_text);
    const int ms = motionDur(kRollMs);
    // Under reduced motion the new text stands at once, though direction and cells are already
    // updated.
    if (ms <= 0) {
        m_rolling = false;
        m_progress = 1;
        return;
    }
    m_rolling = true;
    m_progress = 0;
    m_animation.setDuration(ms);
    m_animation.start();
}

qreal RollingNumber::cellWidth(const Cell& cell) const {
    const QFontMetricsF metrics(m_style.font);
    return std::max(metrics.horizontalAdvance(cell.from), metrics.horizontalAdvance(cell.to));
}

QSize RollingNumber::sizeHint() const {
    const QFontMetricsF metrics(m_style.font);
    qreal width = metrics.horizontalAdvance(m_text);
    if (m_rolling) {
        qreal cells = 0;
        for (const auto& cell : m_cells)
            cells += cellWidth(cell);
        // Each cell is as wide as the wider of its two characters, so the sum can exceed the width
        // of the new text.
        width = std::max(width, cells);
    }
    // The style's height is a factor of the pixel size; zero or less falls back to the font's own
    // height.
    const qreal height = m_style.height > 0 ? m_style.height * m_style.font.pixelSize() : metrics.height();
    return {int(std::ceil(width)), int(std::ceil(height))};
}

void RollingNumber::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(m_style.font);
    painter.setPen(m_style.color);
    if (!m_rolling) {
        painter.drawText(QRectF(rect()), int(m_alignment) | Qt::TextSingleLine, m_text);
        return;
    }
    qreal total = 0;
    for (const auto& cell : m_cells)
        total += cellWidth(cell);
    qreal x = 0;
    if (m_alignment & Qt::AlignRight)
        x = width() - total;
    else if (m_alignment & Qt::AlignHCenter)
        x = (width() - total) / 2;
    const qreal h = height();
    const qreal e = easeOutCubic(m_progress);
    // With direction 1 and e at 0.5, the old character is half a height above its place and the
    // new one half a height below, both at half opacity. Direction -1 mirrors this.
    const qreal d = m_direction;
    for (const auto& cell : m_cells) {
        const qreal w = cellWidth(cell);
        const QRectF box(x, 0, w, h);
        if (!cell.rolls()) {
            painter.drawText(box, Qt::AlignCenter, cell.to);
        } else {
            // Clip and opacity belong to this cell alone; without the restore they would carry
            // over to the next ones.
            painter.save();
            painter.setClipRect(box);
            painter.setOpacity(1 - e);
            painter.drawText(box.translated(0, -d * e * h), Qt::AlignCenter, cell.from);
            painter.setOpacity(e);
            painter.drawText(box.translated(0, d * (1 - e) * h), Qt::AlignCenter, cell.to);
            painter.restore();
        }
        x += w;
    }
}

} // namespace verallo

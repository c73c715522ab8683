/*
 * Draws a row of bars with a headline above and labels below, and tracks which bar is selected.
 * setData replaces the numbers and makes the first selection; clicks and arrow keys then move it
 * through select, which drops an index outside the data. Changes to data, selection or dimming
 * store state and ask for a repaint, and paintEvent works out the geometry afresh from the
 * widget's current size.
 */
#include "features/platform_admin/ui/usage_chart.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/accessible_node.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace verallo {

namespace {

constexpr int kHeadline = 28;
constexpr int kLabels = 20;

} // namespace

UsageChart::UsageChart(int height, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("chart"));
    setFixedHeight(height);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleRole(this, QAccessible::Chart);
}

void UsageChart::setData(QList<double> values, QStringList labels, Caption caption) {
    m_values = std::move(values);
    m_labels = std::move(labels);
    m_caption = std::move(caption);
    m_selected = -1;
    double highest = 0;
    // The first value is taken whatever its size, and the strict comparison keeps the earlier of
    // equal peaks: 3, 7, 7 selects index 1. An empty list leaves -1.
    for (int i = 0; i < m_values.size(); ++i)
        if (m_selected < 0 || m_values[i] > highest) {
            highest = m_values[i];
            m_selected = i;
        }
    update();
}

void UsageChart::setDimmed(bool dimmed) {
    if (dimmed == m_dimmed)
        return;
    m_dimmed = dimmed;
    update();
}

void UsageChart::setSpokenLabel(const QString& label) {
    setAccessibleName(label);
}

void UsageChart::select(int index) {
    if (index < 0 || index >= m_values.size() || index == m_selected)
        return;
    m_selected = index;
    update();
}

QString UsageChart::headline() const {
    // An empty list passes this test too, so a chart without data shows the same text as one full
    // of zeros.
    if (std::all_of(m_values.begin(), m_values.end(), [](double value) { return value == 0; }))
        return QString::fromUtf8("Sin ventas en este período");
    return m_caption && m_selected >= 0 ? m_caption(m_selected) : QString();
}

QRectF UsageChart::barsArea() const {
    return QRectF(0, kHeadline, width(), height() - kHeadline - kLabels);
}

void UsageChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_dimmed)
        painter.setOpacity(0.5);
    const AppTextTheme text = appTextTheme();
    const TextStyle headStyle = withWeight(text.bodyMedium.current(), 600);
    painter.setFont(headStyle.font);
    painter.setPen(headStyle.color);
    painter.drawText(QRectF(0, 0, width(), kHeadline), Qt::AlignLeft | Qt::AlignVCenter, headline());
    if (m_values.isEmpty())
        return;
    const QRectF area = barsArea();
    // The floor of 1 prevents a division by zero when all values are 0. It also means that a peak
    // of 0.5 fills only half the height.
    const double highest = std::max(1.0, *std::max_element(m_values.begin(), m_values.end()));
    const qreal slot = area.width() / m_values.size();
    // A quarter of the slot, at most 4 pixels: 90 values across 360 pixels give slots of 4, a gap
    // of 1 and bars 3 wide.
    const qreal gap = std::min<qreal>(4, slot * 0.25);
    const TextStyle labelStyle = withSecondaryColor(text.bodySmall).current();
    for (int i = 0; i < m_values.size(); ++i) {
        // A day with 0 still gets a bar 2 pixels high, so its place stays visible.
        const qreal barHeight = std::max<qreal>(2, area.height() * (m_values[i] / highest));
        const QRectF bar(area.left() + slot * i + gap / 2, area.bottom() - barHeight, slot - gap, barHeight);
        QColor colour = AppColors::accent().current();
        if (i != m_selected)
            colour.setAlphaF(0.45);
        QPainterPath path;
        path.addRoundedRect(bar, std::min<qreal>(4, bar.width() / 2), std::min<qreal>(4, bar.width() / 2));
        painter.fillPath(path, colour);
        if (i < m_labels.size() && !m_labels[i].isEmpty()) {
            painter.setFont(labelStyle.font);
            painter.setPen(labelStyle.color);
            painter.drawText(QRectF(area.left() + slot * i, area.bottom(), slot, kLabels), Qt::AlignCenter,
                             m_labels[i]);
        }
    }
    if (hasFocus()) {
        // Full opacity again, so that a dimmed chart does not fade the focus ring.
        painter.setOpacity(1);
        painter.setPen(QPen(AppColors::accent().current(), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    }
}

void UsageChart::mousePressEvent(QMouseEvent* event) {
    if (m_values.isEmpty())
        return;
    // Must match the slot width in paintEvent, where the bars also span the full width. Only x
    // counts, so a click on the headline or a label selects the bar in that column; the clamp
    // covers a position right at the edge.
    const qreal slot = width() / qreal(m_values.size());
    select(std::clamp(int(event->position().x() / slot), 0, int(m_values.size()) - 1));
}

void UsageChart::keyPressEvent(QKeyEvent* event) {
    // No wrapping at the ends: Left on bar 0 asks for -1, which select ignores.
    if (event->key() == Qt::Key_Left)
        select(m_selected - 1);
    else if (event->key() == Qt::Key_Right)
        select(m_selected + 1);
    else
        QWidget::keyPressEvent(event);
}

void UsageChart::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        update();
}

} // namespace verallo

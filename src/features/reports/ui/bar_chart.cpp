/*
 * Draws a bar chart whose bars grow to their new heights, with a header describing one bar and a
 * row of labels below. The functions in the bar_chart namespace hold the geometry and colour rules
 * without any widget state, and painting and mouse hits share the same slot widths. setData stores
 * the starting and target fractions of the plot height and starts m_clock, whose ticks only update
 * m_elapsed and ask for a repaint; barRect works out the present height from that. Taps and arrow
 * keys both end in select, which refreshes the header.
 */
#include "features/reports/ui/bar_chart.h"

#include "app/theme/app_colors.h"
#include "app/theme/painting.h"
#include "app/theme/theme.h"
#include "app/ui/animated_value_text.h"
#include "app/ui/easing.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/text_block.h"

#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStaticText>

#include <algorithm>

namespace verallo {

namespace bar_chart {

qreal gap(int count) {
    return count > 20 ? 3 : 8;
}

qreal slotWidth(qreal width, int count) {
    if (count <= 0)
        return 2;
    // Seven bars in 320 pixels get (320 - 8 * 6) / 7, about 38.9 each; two would get 156 and are
    // held to 40. The floor of 2 keeps bars visible when the gaps alone would use up the width.
    return std::clamp((width - gap(count) * (count - 1)) / count, 2.0, 40.0);
}

qreal slotLeft(qreal width, int count, int index) {
    if (count <= 1)
        return 0;
    const qreal slot = slotWidth(width, count);
    // The space left is shared out anew from the clamped slot, so the last bar ends at the right
    // edge: two 40-pixel bars in 320 start at 0 and 280.
    const qreal between = (width - slot * count) / (count - 1);
    return index * (slot + between);
}

std::optional<int> slotAt(qreal x, qreal width, int count) {
    if (count <= 0 || x < 0)
        return std::nullopt;
    const qreal slot = slotWidth(width, count);
    // This must match the spacing of slotLeft, or a tap would pick another bar than the one drawn
    // there. With two bars in 320 pixels the step is 280: x = 300 is 20 pixels into slot 1, while
    // x = 100 falls in the gap and gives none.
    const qreal step = count > 1 ? slot + (width - slot * count) / (count - 1) : slot;
    const int index = step > 0 ? int(x / step) : 0;
    if (index >= count || x - index * step > slot)
        return std::nullopt;
    return index;
}

namespace {

// Starting from 0 means that a list without a positive value, or an empty one, gives 0, which the
// callers check before they divide by it or look it up.
double largest(const QList<double>& values) {
    double max = 0;
    for (double value : values)
        max = std::max(max, value);
    return max;
}

} // namespace

std::optional<int> shownIndex(const QList<double>& values, std::optional<int> selected) {
    if (selected && *selected >= 0 && *selected < values.size())
        return selected;
    const double max = largest(values);
    if (max <= 0)
        return std::nullopt;
    // Of equal highest bars the leftmost is shown: 3, 9, 9 gives index 1.
    return int(values.indexOf(max));
}

qreal targetFraction(double value, const QList<double>& values) {
    const double max = largest(values);
    if (max <= 0)
        return 0;
    return std::clamp(value / max, 0.0, 1.0);
}

qreal barHeight(qreal fraction, double value) {
    // A small positive value keeps at least 4 pixels, so that it stands apart from the 2-pixel
    // stub of a zero or negative one.
    return std::clamp<qreal>(fraction * kPlotHeight, value > 0 ? 4 : 2, kPlotHeight);
}

int growMs(int index) {
    // Bars further right take longer rather than start later; from kStaggerCap on they take the
    // same time, so the growth of a long chart stays bounded.
    return kGrowMs + kStaggerMs * std::min(index, kStaggerCap);
}

qreal radius(qreal slot) {
    return slot > 10 ? 6 : 2;
}

Tone toneOf(double value, int index, std::optional<int> shown) {
    // Zero is tested first, so an empty bar keeps the track colour even when it is the selected
    // one.
    if (value == 0)
        return Tone::Track;
    return shown == index ? Tone::Shown : Tone::Other;
}

} // namespace bar_chart

namespace {

TextStyle headerStyle() {
    TextStyle style = withColor(withWeight(appTextTheme().bodySmall, 600), AppColors::label());
    style.font = ThemeFont(style.font, 14);
    return style;
}

QFont labelFont() {
    return ThemeFont(appTextTheme().bodySmall.font, 13).current();
}

} // namespace

BarChart::BarChart(QList<double> values, QStringList labels, LabelFor labelFor, QString accessibleName,
                   QWidget* parent)
    : QWidget(parent), m_accessibleName(std::move(accessibleName)),
      m_header(new AnimatedValueText(QString(), headerStyle(), Qt::AlignLeft, this)),
      m_empty(new TextBlock(QStringLiteral("Sin ventas en este período"),
                            withSecondaryColor(appTextTheme().bodySmall), 1, Qt::AlignLeft, this)) {
    setObjectName(QStringLiteral("barChart"));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(m_accessibleName);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Of the extra 8 pixels, 4 are the space that plotRect leaves under the header; the rest goes
    // to the label area below the plot.
    setFixedHeight(bar_chart::kHeaderHeight + bar_chart::kPlotHeight + bar_chart::kLabelsHeight + 8);
    m_header->setObjectName(QStringLiteral("chartHeader"));
    m_empty->setObjectName(QStringLiteral("chartEmpty"));
    m_clock.setStartValue(0);
    connect(&m_clock, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_elapsed = value.toInt();
        update();
    });
    setData(std::move(values), std::move(labels), std::move(labelFor));
}

void BarChart::setData(QList<double> values, QStringList labels, LabelFor labelFor) {
    if (values.size() != m_values.size())
        m_selected.reset();
    // Read before the members below are replaced: animatedFraction still works on the old m_from,
    // m_to and m_elapsed, so data arriving in mid-growth moves each bar on from the height it has
    // now. Bars without a predecessor grow from 0.
    QList<qreal> from;
    for (qsizetype i = 0; i < values.size(); ++i)
        from << (i < m_values.size() ? animatedFraction(int(i)) : 0);
    m_values = std::move(values);
    m_labels = std::move(labels);
    // paintEvent rebuilds the layouts only when the font or the number of labels differs, so
    // without this an equal number of new texts would still be drawn as the old ones.
    m_laidOut.clear();
    m_labelFor = std::move(labelFor);
    m_from = std::move(from);
    m_to.clear();
    for (double value : m_values)
        m_to << bar_chart::targetFraction(value, m_values);
    showHeader();
    startGrowing();
}

void BarChart::startGrowing() {
    m_clock.stop();
    const int ms = motionDur(bar_chart::growMs(int(m_values.size()) - 1));
    if (ms <= 0 || m_values.isEmpty()) {
        // With no animation to run, the elapsed time is set to the longest growth a bar can have,
        // so animatedFraction gives the target heights at once.
        m_elapsed = bar_chart::growMs(bar_chart::kStaggerCap);
        update();
        return;
    }
    m_elapsed = 0;
    // End value and duration are the same number, so the clock's value reads as milliseconds run,
    // which animatedFraction divides by each bar's own duration.
    m_clock.setEndValue(ms);
    m_clock.setDuration(ms);
    m_clock.start();
}

qreal BarChart::animatedFraction(int index) const {
    if (index < 0 || index >= m_to.size())
        return 0;
    // Reduced motion leaves no time to grow: every bar stands at its height at once.
    const int duration = motionDur(bar_chart::growMs(index));
    const qreal progress = duration <= 0 ? 1 : std::clamp(qreal(m_elapsed) / duration, 0.0, 1.0);
    return m_from[index] + (m_to[index] - m_from[index]) * easeOutCubic(progress);
}

void BarChart::select(int index) {
    if (index < 0 || index >= m_values.size() || m_selected == index)
        return;
    m_selected = index;
    showHeader();
    update();
}

QString BarChart::headerText() const {
    const std::optional<int> index = shown();
    if (!index)
        return m_empty->text();
    return m_labelFor ? m_labelFor(*index) : QString();
}

void BarChart::showHeader() {
    const std::optional<int> index = shown();
    m_empty->setVisible(!index);
    m_header->setVisible(index.has_value());
    if (index)
        m_header->setText(headerText());
}

QRectF BarChart::plotRect() const {
    return QRectF(0, bar_chart::kHeaderHeight + 4, width(), bar_chart::kPlotHeight);
}

QRectF BarChart::barRect(int index) const {
    const QRectF plot = plotRect();
    const int count = int(m_values.size());
    const qreal slot = bar_chart::slotWidth(plot.width(), count);
    const qreal height = bar_chart::barHeight(animatedFraction(index), m_values.value(index));
    return QRectF(plot.left() + bar_chart::slotLeft(plot.width(), count, index), plot.bottom() - height, slot,
                  height);
}

QSize BarChart::sizeHint() const {
    return QSize(320, height());
}

QSize BarChart::minimumSizeHint() const {
    return QSize(120, height());
}

QString BarChart::accessibleNodeLabel() const {
    if (!m_spokenLabel.isEmpty())
        return m_spokenLabel;
    return m_accessibleName + QStringLiteral(": ") + headerText();
}

void BarChart::setSpokenLabel(const QString& label) {
    m_spokenLabel = label;
    setAccessibleName(label.isEmpty() ? m_accessibleName : label);
}

void BarChart::setDimmed(bool dimmed) {
    if (dimmed == m_dimmed)
        return;
    m_dimmed = dimmed;
    // The header is a child of its own: an effect dims it with the bars.
    if (dimmed) {
        // The widget owns its effect and deletes it when another one or null is set, so it needs
        // no freeing here.
        auto* effect = new QGraphicsOpacityEffect(this);
        effect->setOpacity(0.5);
        setGraphicsEffect(effect);
    } else {
        setGraphicsEffect(nullptr);
    }
}

void BarChart::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_header->setGeometry(0, 0, width(), bar_chart::kHeaderHeight);
    m_empty->setGeometry(0, 4, width(), bar_chart::kHeaderHeight);
}

void BarChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int count = int(m_values.size());
    const std::optional<int> shownBar = shown();
    const QColor track = AppColors::track();
    const QColor highlighted = AppColors::accent2();
    const QColor other = withOpacity(QColor(AppColors::accent()), 0.45);
    const qreal slot = bar_chart::slotWidth(plotRect().width(), count);
    const qreal r = bar_chart::radius(slot);
    // Bars a few pixels wide gain nothing from smoothing but its cost, a year of them at every frame.
    painter.setRenderHint(QPainter::Antialiasing, slot > 4);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const QColor* fill = &other;
        switch (bar_chart::toneOf(m_values[i], i, shownBar)) {
        case bar_chart::Tone::Track:
            fill = &track;
            break;
        case bar_chart::Tone::Shown:
            fill = &highlighted;
            break;
        case bar_chart::Tone::Other:
            break;
        }
        const QRectF bar = barRect(i);
        // Half the height is the most a corner can take: a 2-pixel stub gets 1 instead of 6.
        const qreal corner = std::min(r, bar.height() / 2);
        painter.setBrush(*fill);
        painter.drawRoundedRect(bar, corner, corner);
    }
    if (m_labels.isEmpty())
        return;
    // Each label has its share of the width; a wide one runs over its neighbours' space rather than being
    // cut.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(labelFont());
    painter.setPen(QColor(AppColors::secondaryLabel()));
    // The width is divided by the number of labels, not of bars, and empty labels still hold their
    // place. With 3 labels in 300 pixels, a 40-pixel text at index 1 starts at 100 + 30 = 130.
    const qreal share = qreal(width()) / m_labels.size();
    const qreal top = plotRect().bottom() + 6;
    const QFont font = painter.font();
    // Laid out once per text and font, not at every frame of the bars' growth.
    if (m_laidOutFont != font || m_laidOut.size() != m_labels.size()) {
        m_laidOutFont = font;
        m_laidOut.clear();
        for (const QString& label : m_labels) {
            QStaticText text(label);
            text.setTextFormat(Qt::PlainText);
            text.prepare(QTransform(), font);
            m_laidOut << text;
        }
    }
    for (qsizetype i = 0; i < m_labels.size(); ++i) {
        if (m_labels[i].isEmpty())
            continue;
        const QStaticText& text = m_laidOut[i];
        painter.drawStaticText(QPointF(share * i + (share - text.size().width()) / 2, top), text);
    }
}

void BarChart::mousePressEvent(QMouseEvent* event) {
    const QRectF plot = plotRect();
    const QPointF at = event->position();
    // The whole height of a slot takes the tap, the empty part above the bar too.
    if (at.y() >= plot.top() && at.y() <= plot.bottom()) {
        if (const std::optional<int> index =
                bar_chart::slotAt(at.x() - plot.left(), plot.width(), int(m_values.size())))
            select(*index);
    }
    // The base class ignores the press, so it also travels on to the parent widget, even when a
    // bar was selected.
    QWidget::mousePressEvent(event);
}

void BarChart::keyPressEvent(QKeyEvent* event) {
    if (m_values.isEmpty() || (event->key() != Qt::Key_Left && event->key() != Qt::Key_Right)) {
        QWidget::keyPressEvent(event);
        return;
    }
    // With no bar shown, Left starts just past the last bar and Right just before the first, so
    // one step lands on the last or the first. The clamp below stops at the ends instead of
    // wrapping round.
    const int from = shown().value_or(event->key() == Qt::Key_Left ? int(m_values.size()) : -1);
    const int step = event->key() == Qt::Key_Left ? -1 : 1;
    select(std::clamp(from + step, 0, int(m_values.size()) - 1));
}

} // namespace verallo

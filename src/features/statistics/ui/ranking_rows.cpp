/*
 * Draws a ranking as rows of label, amount and bar. RankingRows turns its entries into rows once,
 * in its constructor, and asks rankingFraction for the share that each RankingBar gets. A bar
 * holds its final share in m_fraction and the share on screen in m_shown; the grow animation moves
 * the second towards the first and repaints at each step. That animation waits for the first show
 * event, so a bar built inside something hidden still grows when it is seen.
 */
#include "features/statistics/ui/ranking_rows.h"

#include "app/theme/painting.h"
#include "app/theme/theme.h"
#include "app/ui/easing.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/text_block.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace verallo {

RankingBar::RankingBar(qreal fraction, ThemeColor color, QWidget* parent, int height)
    : QWidget(parent), m_fraction(std::clamp<qreal>(fraction, 0, 1)), m_color(std::move(color)) {
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_grow.setStartValue(0.0);
    m_grow.setEndValue(m_fraction);
    m_grow.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_grow, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_shown = value.toReal();
        update();
    });
}

void RankingBar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Later shows keep the share already drawn instead of growing from empty again.
    if (m_played)
        return;
    m_played = true;
    const int ms = motionDur(kGrowMs);
    // Without a duration the animation is not started, so the final share has to be set here or
    // the bar would stay empty.
    if (ms <= 0) {
        m_shown = m_fraction;
        update();
        return;
    }
    m_grow.setDuration(ms);
    m_grow.start();
}

void RankingBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect());
    const qreal radius = track.height() / 2;
    painter.fillPath(roundedPath(track, {radius, radius, radius, radius}), AppColors::track());
    if (m_shown <= 0)
        return;
    const QRectF filled(track.left(), track.top(), track.width() * m_shown, track.height());
    painter.fillPath(roundedPath(filled, {radius, radius, radius, radius}), m_color.current());
}

qreal rankingFraction(double value, const QList<RankingEntry>& entries) {
    double scale = 0;
    bool any = false;
    for (qsizetype i = 0; i < std::min<qsizetype>(entries.size(), RankingRows::kShown); ++i) {
        // The first value is taken as it is, so the scale is a real maximum even when the values
        // are negative.
        scale = any ? std::max(scale, entries[i].value) : entries[i].value;
        any = true;
    }
    if (!any)
        scale = 1;
    // This also keeps the division below away from zero.
    if (scale <= 0)
        return 0;
    // With 200 as the largest, 50 gives 0.25; a negative value gives 0.
    return std::clamp(value / scale, 0.0, 1.0);
}

RankingRows::RankingRows(QList<RankingEntry> entries, std::optional<ThemeColor> color, QWidget* parent)
    : QWidget(parent), m_entries(std::move(entries)) {
    setObjectName(QStringLiteral("rankingRows"));
    const AppTextTheme text = appTextTheme();
    const ThemeColor fill = color.value_or(AppColors::accent());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    for (qsizetype i = 0; i < std::min<qsizetype>(m_entries.size(), kShown); ++i) {
        const RankingEntry& entry = m_entries[i];
        auto* row = new QVBoxLayout;
        row->setSpacing(6);
        auto* line = new QHBoxLayout;
        line->setSpacing(12);
        line->addWidget(new TextBlock(entry.label, text.bodyMedium, 2), 1);
        line->addWidget(new TextBlock(entry.amount, withWeight(text.bodyMedium, 600), 1, Qt::AlignRight), 0,
                        Qt::AlignTop);
        row->addLayout(line);
        auto* bar = new RankingBar(rankingFraction(entry.value, m_entries), fill);
        m_bars << bar;
        row->addWidget(bar);
        column->addLayout(row);
    }
}

} // namespace verallo

/*
 * Draws a two-layer bar and animates its fill: setShare moves the target, the animation feeds
 * m_shown, and paintEvent draws from m_shown alone.
 */
#include "features/inventory/ui/stock_count_progress_bar.h"

#include "app/theme/app_colors.h"
#include "app/ui/reduced_motion.h"

#include <QPainter>

namespace verallo {

StockCountProgressBar::StockCountProgressBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("countProgress"));
    setFixedHeight(6);
    connect(&m_move, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_shown = value.toReal();
        update();
    });
}

void StockCountProgressBar::setShare(qreal share) {
    share = std::clamp(share, 0.0, 1.0);
    // One is added to both sides because qFuzzyCompare is unreliable when a value is 0; an
    // unchanged share leaves a running move alone.
    if (qFuzzyCompare(share + 1, m_target + 1))
        return;
    m_target = share;
    m_move.stop();
    const int ms = motionDur(kMoveMs);
    if (ms <= 0) {
        m_shown = share;
        update();
        return;
    }
    // The move starts from what is on screen, so a new share that arrives halfway continues
    // without a jump.
    m_move.setStartValue(m_shown);
    m_move.setEndValue(share);
    m_move.setDuration(ms);
    m_move.start();
}

void StockCountProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF whole = rect();
    painter.setBrush(QColor(AppColors::track()));
    painter.drawRoundedRect(whole, 3, 3);
    if (m_shown <= 0)
        return;
    painter.setBrush(QColor(AppColors::accent()));
    painter.drawRoundedRect(QRectF(0, 0, whole.width() * m_shown, whole.height()), 3, 3);
}

} // namespace verallo

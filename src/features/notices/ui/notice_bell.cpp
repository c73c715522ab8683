#include "features/notices/ui/notice_bell.h"

#include "app/router/open_location.h"
#include "app/theme/app_colors.h"
#include "app/theme/fonts.h"
#include "app/ui/accessible_node.h"
#include "app/ui/icon_button.h"
#include "app/ui/reduced_motion.h"
#include "features/notices/data/notice_center.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace verallo {

namespace {

constexpr VrIcon kBell{0xE00F};
constexpr int kBellSize = 48;
constexpr int kIconSize = 24;
constexpr int kBadgeTop = 5;
constexpr int kBadgeRight = 3;
constexpr qreal kBadgeFontPx = 10.5;

// Tabular figures are Inter's default: counts do not shift as they change.
QFont badgeFont() {
    QFont font = appFont(kInterFamily, 11, 700);
    font.setPixelSize(qRound(kBadgeFontPx * font.pixelSize() / 11.0));
    return font;
}

} // namespace

NoticeBadge::NoticeBadge(int count, QWidget* parent)
    : QWidget(parent), m_text(textFor(count)), m_pop(new PopIn(this, 0.4, kPopMs)) {
    setObjectName(QStringLiteral("noticeBadge"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The bell says the count itself.
    hideFromAccessibility(this);
    resize(sizeHint());
    m_pop->play();
}

QString NoticeBadge::textFor(int count) {
    return count < 100 ? QString::number(count) : QStringLiteral("99+");
}

QSize NoticeBadge::sizeHint() const {
    const QFontMetricsF metrics(badgeFont());
    return QSize(std::max(18, qCeil(metrics.horizontalAdvance(m_text) + 10)), 18);
}

void NoticeBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_pop->apply(painter, QRectF(rect()));
    const QRectF pill = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    painter.setPen(QPen(QColor(AppColors::background()), 1.5));
    painter.setBrush(QColor(AppColors::accent()));
    painter.drawRoundedRect(pill, 9, 9);
    painter.setPen(QColor(AppColors::onAccent()));
    painter.setFont(badgeFont());
    painter.drawText(pill, Qt::AlignCenter, m_text);
}

NoticeBell::NoticeBell(ProviderContainer& container, QWidget* parent)
    : QToolButton(parent), m_watch(container, this, [this] { refresh(); }) {
    setObjectName(QStringLiteral("noticeBell"));
    setToolTip(QStringLiteral("Notificaciones"));
    setAccessibleName(QStringLiteral("Notificaciones"));
    setCursor(Qt::PointingHandCursor);
    setAutoRaise(true);
    setFixedSize(kBellSize, kBellSize);
    connect(this, &QToolButton::clicked, this,
            [this] { openLocation(m_watch.container(), kNoticesLocation); });
    m_watch.listen(unreadNoticesProvider,
                   [this](const std::optional<int>& previous, int next) { heard(previous, next); });
    refresh();
}

qreal NoticeBell::shakeAngleAt(qreal v) {
    return std::sin(4 * std::numbers::pi * v) * 0.32 * (1 - v);
}

void NoticeBell::refresh() {
    const int count = m_watch.watch(unreadNoticesProvider);
    setAccessibleDescription(count >= 1 ? QString::number(count) + QStringLiteral(" sin leer") : QString());
    if (count == m_count && (count == 0) == (m_badge == nullptr))
        return;
    m_count = count;
    if (m_badge) {
        m_badge->hide();
        m_badge->deleteLater();
        m_badge = nullptr;
    }
    if (count >= 1) {
        m_badge = new NoticeBadge(count, this);
        m_badge->move(width() - kBadgeRight - m_badge->width(), kBadgeTop);
        m_badge->show();
    }
    update();
}

void NoticeBell::heard(const std::optional<int>& previous, int next) {
    if (!previous || next <= *previous || reduceMotion())
        return;
    if (!m_shake) {
        m_shake = new QVariantAnimation(this);
        m_shake->setStartValue(0.0);
        m_shake->setEndValue(1.0);
        connect(m_shake, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_angle = shakeAngleAt(value.toReal());
            update();
        });
        connect(m_shake, &QVariantAnimation::finished, this, [this] {
            m_angle = 0;
            update();
        });
    }
    m_shake->stop();
    m_shake->setDuration(kShakeMs);
    m_shake->start();
}

void NoticeBell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintIconButtonChrome(painter, *this);
    // The bell swings from a point near its top, on its vertical axis.
    const QRectF box(rect());
    const QPointF pivot(box.center().x(), box.center().y() - 0.7 * box.height() / 2);
    painter.translate(pivot);
    painter.rotate(m_angle * 180 / std::numbers::pi);
    painter.translate(-pivot);
    painter.setPen(QColor(m_count == 0 ? AppColors::secondaryLabel() : AppColors::label()));
    painter.setFont(VrIcons::font(kIconSize));
    painter.drawText(box, Qt::AlignCenter, kBell.text());
}

} // namespace verallo

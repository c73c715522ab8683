/*
 * Words and shows the warning about saved data and unsent sales. setState() stores the values, and
 * refresh() derives the icon, the sentence, the accessible name and whether the banner is hidden.
 * The wording lives in free functions that receive the current time, which the widget takes from
 * the app clock. The labels keep the phrase made at the last refresh(), while text() words it
 * again on each call.
 */
#include "app/ui/offline_banner.h"

#include "app/theme/theme_changes.h"

#include "app/theme/app_colors.h"
#include "app/theme/fonts.h"
#include "app/theme/theme.h"
#include "core/money/money.h"
#include "core/time/clock.h"
#include "core/time/spanish_dates.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace verallo {

QString offlineWhenPhrase(const QDateTime& savedAt, const QDateTime& now) {
    // Converted before the date is taken, as one instant can fall on different days in UTC and in
    // local time.
    const QDateTime at = savedAt.toLocalTime();
    const QString time = at.toString(QStringLiteral("HH:mm"));
    if (at.date() == now.toLocalTime().date())
        return QStringLiteral("a las ") + time;
    // The first arg() fills %1 and the second fills %2 and %3 in one pass. A copy from the 3rd at
    // 09:05, seen on a later day, reads "el 3 de", the short month, "a las 09:05".
    return QStringLiteral("el %1 de %2 a las %3")
        .arg(at.date().day())
        .arg(spanishShortMonthName(at.date().month()), time);
}

QString offlineBannerText(const std::optional<QDateTime>& savedAt, int pendingCount,
                          const std::optional<Decimal>& pendingTotal, const QDateTime& now) {
    QStringList parts;
    if (savedAt)
        parts << QStringLiteral("Sin conexión · datos guardados ") + offlineWhenPhrase(*savedAt, now);
    // The total depends on the count: with 0 pending it is left out even when given. A count of 3
    // with a total gives "incluye 3 ventas PENDIENTES de enviar (", the amount, ", aún sin
    // confirmar)".
    if (pendingCount > 0) {
        QString pending = pendingCount == 1
                              ? QStringLiteral("incluye 1 venta PENDIENTE de enviar")
                              : QStringLiteral("incluye %1 ventas PENDIENTES de enviar").arg(pendingCount);
        if (pendingTotal)
            pending +=
                QStringLiteral(" (") + Money::cup(*pendingTotal) + QStringLiteral(", aún sin confirmar)");
        parts << pending;
    }
    // With no parts the result is empty, which refresh() takes as the sign to hide.
    return parts.join(QStringLiteral(" · "));
}

OfflineBanner::OfflineBanner(std::optional<QDateTime> savedAt, int pendingCount,
                             std::optional<Decimal> pendingTotal, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    // The bottom margin is 10 + 12 = 22 because paintEvent() leaves the lowest 12 unpainted, so
    // the text keeps 10 of padding inside the tinted area.
    row->setContentsMargins(14, 10, 14, 10 + kBottomGap);
    row->setSpacing(10);
    m_icon = new QLabel(this);
    m_icon->setTextFormat(Qt::PlainText);
    setTextStyle(m_icon, VrIcons::font(18), iconColor());
    m_icon->setAlignment(Qt::AlignCenter);
    m_text = new QLabel(this);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    row->addWidget(m_text, 1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setState(std::move(savedAt), pendingCount, std::move(pendingTotal));
}

void OfflineBanner::setState(std::optional<QDateTime> savedAt, int pendingCount,
                             std::optional<Decimal> pendingTotal) {
    m_savedAt = std::move(savedAt);
    // A negative count is stored as 0 and so adds no pending part.
    m_pendingCount = std::max(0, pendingCount);
    m_pendingTotal = std::move(pendingTotal);
    refresh();
}

QString OfflineBanner::text() const {
    return offlineBannerText(m_savedAt, m_pendingCount, m_pendingTotal, appClock().now());
}

char32_t OfflineBanner::iconCodePoint() const {
    // Saved data takes precedence: when both parts are shown, the icon is the saved one.
    return m_savedAt ? kSavedIcon : kPendingIcon;
}

ThemeColor OfflineBanner::backgroundColor() {
    return AppColors::softWarning();
}

ThemeColor OfflineBanner::iconColor() {
    return AppColors::warning();
}

ThemeColor OfflineBanner::textColor() {
    return AppColors::label();
}

void OfflineBanner::refresh() {
    const QString shown = text();
    m_icon->setText(VrIcon{iconCodePoint()}.text());
    m_text->setText(shown);
    setTextStyle(m_text, appTextTheme().bodySmall.font, textColor());
    setAccessibleName(shown);
    // Shown again only inside a parent: a banner of its own would become a window.
    if (shown.isEmpty()) {
        hide();
        // Remembers that the banner hid itself for lack of text. Without the flag, a new text
        // would also bring back a banner that its owner had hidden.
        m_hiddenForNothing = true;
    } else if (m_hiddenForNothing) {
        m_hiddenForNothing = false;
        if (parentWidget())
            show();
    }
    update();
}

void OfflineBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(backgroundColor());
    painter.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, -kBottomGap), kRadius, kRadius);
}

} // namespace verallo

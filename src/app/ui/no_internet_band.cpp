/*
 * Paints a warning band with an icon and a wrapped sentence, and shows or hides itself as the
 * offline state changes. The height given to the layout and the painting both take the text's
 * place from textRect(), so the wrapped lines fit the height that was asked for.
 */
#include "app/ui/no_internet_band.h"

#include "app/theme/app_colors.h"
#include "app/theme/fonts.h"
#include "app/theme/theme.h"
#include "app/ui/offline_banner.h"
#include "core/sync/sync_service.h"

#include <QPainter>

#include <cmath>

namespace verallo {

namespace {

constexpr VrIcon kWarning{0xE08F};
constexpr int kPadding = 12;
constexpr int kIcon = 18;
constexpr int kBottomGap = 12;

QFont bandFont() {
    return appTextTheme().bodySmall.font;
}

} // namespace

NoInternetBand::NoInternetBand(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("noInternetBand"));
    setAccessibleName(kText);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Hidden explicitly when the start is online, so showing the page does not reveal it. When the
    // start is offline it is left alone and appears together with its parent.
    if (!syncOffline().value())
        hide();
    m_listening = syncOffline().listen([this](bool offline) {
        // Shown only inside a page: a band of its own would become a window.
        if (!offline)
            hide();
        else if (parentWidget())
            show();
    });
}

QRectF NoInternetBand::textRect(int width) const {
    // The text starts at 12 + 18 + 10 = 40, so a band 320 wide leaves it 320 - 40 - 12 = 268. The
    // floor of 1 keeps the width positive in a very narrow band, and the height of 10000 leaves
    // room for the text to wrap by width alone.
    const qreal left = kPadding + kIcon + 10;
    const qreal textWidth = std::max<qreal>(1, width - left - kPadding);
    const QRectF bounds =
        QFontMetricsF(bandFont()).boundingRect(QRectF(0, 0, textWidth, 10000), Qt::TextWordWrap, kText);
    return QRectF(left, kPadding, textWidth, bounds.height());
}

int NoInternetBand::heightForWidth(int width) const {
    // The icon sets the least height: text 15 high gives 18 + 24 + 12 = 54, text 32 high gives 68.
    return int(std::ceil(std::max<qreal>(kIcon, textRect(width).height()))) + 2 * kPadding + kBottomGap;
}

QSize NoInternetBand::sizeHint() const {
    return {320, heightForWidth(320)};
}

void NoInternetBand::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(OfflineBanner::backgroundColor());
    // The gap at the bottom belongs to the widget but stays unpainted, which separates the band
    // from what follows.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, -kBottomGap), OfflineBanner::kRadius,
                            OfflineBanner::kRadius);
    painter.setPen(AppColors::warning());
    painter.setFont(VrIcons::font(kIcon));
    painter.drawText(QRectF(kPadding, kPadding, kIcon, kIcon), Qt::AlignCenter, kWarning.text());
    painter.setPen(OfflineBanner::textColor());
    painter.setFont(bandFont());
    painter.drawText(textRect(width()), Qt::TextWordWrap, kText);
}

} // namespace verallo

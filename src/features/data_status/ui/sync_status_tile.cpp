/*
 * Sums up the unsent sales in a title, a subtitle and an icon, and opens the outbox screen when
 * tapped. refresh takes the counts and the last sync time from the watched providers, and the
 * texts and the painting are derived from them. One order of urgency rules the texts: waiting, to
 * review, refused, then all saved. The subtitle can wrap, so the height is worked out again after
 * a change of data or width, with the same measures the painting uses.
 */
#include "features/data_status/ui/sync_status_tile.h"

#include "app/router/open_location.h"
#include "app/theme/app_colors.h"
#include "app/theme/fonts.h"
#include "app/theme/painting.h"
#include "app/theme/theme.h"
#include "core/time/clock.h"
#include "features/data_status/data/data_status_providers.h"
#include "features/data_status/data/outbox_texts.h"
#include "features/products/data/products_providers.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace verallo {

namespace {

constexpr VrIcon kChevron{0xE01A};

constexpr VrIcon kReviewIcon{0xE08F};
constexpr int kMinHeight = 68;
constexpr int kPadding = 12;
// The icon square starts at 16 and is 32 wide, which leaves 12 before the text. On the right, the
// chevron's cell starts 36 from the edge, so text ending at 40 stays 4 clear of it.
constexpr qreal kTextLeft = 60;
constexpr qreal kTextRightGap = 40;

QFont titleFont() {
    return withWeight(appTextTheme().bodyLarge, 600).font;
}

QFont subtitleFont() {
    return appTextTheme().bodySmall.font;
}

} // namespace

SyncStatusTile::SyncStatusTile(ProviderContainer& container, QWidget* parent)
    : FoldHeader(
          12, [this] { open(); }, parent),
      m_watch(container, this, [this] { refresh(); }) {
    setObjectName(QStringLiteral("syncStatusTile"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kMinHeight);
    // The watches are made inside refresh, so this first call is what subscribes the tile to later
    // changes.
    refresh();
}

// A tile 320 wide leaves 320 - 60 - 40 = 220 for the text. Below a width of 100 the result would
// be zero or negative, hence the floor of 1. The 10000 is just ample room, so that the width alone
// decides the wrapping.
qreal SyncStatusTile::subtitleHeight(int width) const {
    const qreal textWidth = std::max<qreal>(1, width - kTextLeft - kTextRightGap);
    return QFontMetricsF(subtitleFont())
        .boundingRect(QRectF(0, 0, textWidth, 10000), Qt::TextWordWrap, subtitle())
        .height();
}

void SyncStatusTile::fitHeight() {
    // The subtitle wraps rather than cut the time of the last sync off on a narrow page.
    const qreal block = QFontMetricsF(titleFont()).height() + 2 + subtitleHeight(width());
    // A title of 20 and a subtitle of 32 make 54 with the gap, so the tile is 54 + 24 = 78 high.
    // With a one-line subtitle of 16 the sum is 62 and the minimum of 68 holds.
    setFixedHeight(std::max(kMinHeight, int(std::ceil(block)) + 2 * kPadding));
}

void SyncStatusTile::resizeEvent(QResizeEvent* event) {
    FoldHeader::resizeEvent(event);
    // Changing the height here causes another resize, but the width is the same, so the next call
    // gets the same height and it ends there.
    fitHeight();
}

void SyncStatusTile::refresh() {
    const auto ops = m_watch.watch(unsyncedOpsProvider).valueOrNull().value_or(QList<OutboxOp>{});
    m_count = countUnsentSales(ops);
    // The stream's value is itself optional: no value yet and a stored time that is absent both
    // become none.
    m_lastSync = m_watch.watch(lastSyncProvider).valueOrNull().value_or(std::nullopt);
    // Must follow the new counts and time, since title() and subtitle() read them.
    setAccessibleName(title());
    setAccessibleLabel(title() + QStringLiteral(". ") + subtitle());
    fitHeight();
    // Asked for explicitly, because new texts can leave the height as it was and then no resize
    // would repaint the tile.
    update();
}

// Only the most urgent group is told: with 2 waiting and 1 to review it reads "Tienes 2 ventas
// esperando internet", and the review shows once nothing waits.
QString SyncStatusTile::title() const {
    const int waiting = m_count.waiting;
    const int review = m_count.toReview;
    if (waiting > 0)
        return QStringLiteral("Tienes %1 %2 internet")
            .arg(waiting)
            .arg(waiting == 1 ? QStringLiteral("venta esperando") : QStringLiteral("ventas esperando"));
    if (review > 0)
        return QStringLiteral("Tienes %1 %2")
            .arg(review)
            .arg(review == 1 ? QStringLiteral("venta por revisar") : QStringLiteral("ventas por revisar"));
    if (const int refused = m_count.refused; refused > 0)
        return refused == 1 ? QStringLiteral("1 venta no se pudo enviar")
                            : QStringLiteral("%1 ventas no se pudieron enviar").arg(refused);
    return QStringLiteral("Tus datos están guardados");
}

// Tests the groups in the same order as title(); a different order would put one group's
// explanation under another's count.
QString SyncStatusTile::subtitle() const {
    const int waiting = m_count.waiting;
    const int review = m_count.toReview;
    if (waiting > 0)
        return QStringLiteral("Se %1 cuando vuelva la conexión")
            .arg(waiting == 1 ? QStringLiteral("enviará sola") : QStringLiteral("enviarán solas"));
    if (review > 0)
        return review == 1 ? QStringLiteral("No se pudo enviar: toca para revisarla")
                           : QStringLiteral("No se pudieron enviar: toca para revisarlas");
    if (m_count.refused > 0)
        return m_count.refused == 1 ? QStringLiteral("El servidor la rechazó: toca para verla")
                                    : QStringLiteral("El servidor las rechazó: toca para verlas");
    if (!m_lastSync)
        return QStringLiteral("Todo guardado en la nube");
    // The clock is read at each call, so a repaint after midnight shows the date instead of "hoy"
    // even without new data.
    return QStringLiteral("Todo guardado en la nube · última vez: ") +
           lastSyncWhen(*m_lastSync, appClock().now());
}

void SyncStatusTile::open() {
    openLocation(m_watch.container(), kOutboxLocation);
}

QSize SyncStatusTile::sizeHint() const {
    return {320, kMinHeight};
}

void SyncStatusTile::paintEvent(QPaintEvent* event) {
    // The base paints first, so that the icon and the texts lie over it.
    FoldHeader::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool saved = allSaved();
    const QColor tone = saved ? AppColors::success() : AppColors::warning();
    // Drawn like the rows' tinted squares, in the tone of the state.
    const QRectF square(16, (height() - 32) / 2.0, 32, 32);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(tone, themeIsDark() ? 0.16 : 0.10));
    painter.drawRoundedRect(square, 9, 9);
    painter.setPen(tone);
    painter.setFont(VrIcons::font(18));
    // Sales to review and refused ones share an icon; waiting ones have their own and come first,
    // as in the texts.
    const VrIcon icon = saved ? kSavedIcon : m_count.waiting > 0 ? kWaitingIcon : kReviewIcon;
    painter.drawText(square, Qt::AlignCenter, icon.text());

    const qreal left = kTextLeft;
    const qreal right = width() - kTextRightGap;
    const QFontMetricsF titleMetrics(titleFont());
    const qreal subtitleTall = subtitleHeight(width());
    const qreal block = titleMetrics.height() + 2 + subtitleTall;
    // Centres both texts as one block: 78 high with a block of 54 starts at 12, and the minimum of
    // 68 with a block of 38 starts at 15.
    const qreal top = (height() - block) / 2;
    painter.setFont(titleFont());
    painter.setPen(AppColors::label());
    // The title is cut to one line because the height counts a single line for it; the subtitle
    // below wraps instead.
    painter.drawText(QRectF(left, top, right - left, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     elidedText(titleMetrics, title(), right - left));
    painter.setFont(subtitleFont());
    painter.setPen(AppColors::secondaryLabel());
    painter.drawText(QRectF(left, top + titleMetrics.height() + 2, right - left, subtitleTall),
                     Qt::AlignLeft | Qt::TextWordWrap, subtitle());
    painter.setFont(VrIcons::font(20));
    painter.drawText(QRectF(width() - 36, 0, 24, height()), Qt::AlignCenter, kChevron.text());
}

} // namespace verallo

#include "features/data_status/ui/sync_status_tile.h"

#include "app/router/open_location.h"
#include "app/theme/app_colors.h"
#include "app/theme/fonts.h"
#include "app/theme/theme.h"
#include "core/time/clock.h"
#include "features/data_status/data/data_status_providers.h"
#include "features/data_status/data/outbox_texts.h"
#include "features/products/data/products_providers.h"

#include <QPainter>

namespace verallo {

namespace {

constexpr VrIcon kChevron{0xE01A};

} // namespace

SyncStatusTile::SyncStatusTile(ProviderContainer& container, QWidget* parent)
    : FoldHeader(
          12, [this] { open(); }, parent),
      m_watch(container, this, [this] { refresh(); }) {
    setObjectName(QStringLiteral("syncStatusTile"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
    refresh();
}

void SyncStatusTile::refresh() {
    const auto ops = m_watch.watch(unsyncedOpsProvider).valueOrNull().value_or(QList<OutboxOp>{});
    m_count = countUnsentSales(ops);
    m_lastSync = m_watch.watch(lastSyncProvider).valueOrNull().value_or(std::nullopt);
    setAccessibleName(title());
    setAccessibleLabel(title() + QStringLiteral(". ") + subtitle());
    update();
}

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
    return QStringLiteral("Tus datos están guardados");
}

QString SyncStatusTile::subtitle() const {
    const int waiting = m_count.waiting;
    const int review = m_count.toReview;
    if (waiting > 0)
        return QStringLiteral("Se %1 cuando vuelva la conexión")
            .arg(waiting == 1 ? QStringLiteral("enviará sola") : QStringLiteral("enviarán solas"));
    if (review > 0)
        return review == 1 ? QStringLiteral("No se pudo enviar: toca para revisarla")
                           : QStringLiteral("No se pudieron enviar: toca para revisarlas");
    if (!m_lastSync)
        return QStringLiteral("Todo guardado en la nube");
    return QStringLiteral("Todo guardado en la nube · última vez: ") +
           lastSyncWhen(*m_lastSync, appClock().now());
}

void SyncStatusTile::open() {
    openLocation(m_watch.container(), kOutboxLocation);
}

QSize SyncStatusTile::sizeHint() const {
    return {320, 68};
}

void SyncStatusTile::paintEvent(QPaintEvent* event) {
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
    painter.drawText(square, Qt::AlignCenter, (saved ? kSavedIcon : kWaitingIcon).text());

    const qreal left = square.right() + 12;
    const qreal right = width() - 40;
    const auto text = appTextTheme();
    const QFont titleFont = withWeight(text.bodyLarge, 600).font;
    const QFont subtitleFont = text.bodySmall.font;
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF subtitleMetrics(subtitleFont);
    const qreal block = titleMetrics.height() + 2 + subtitleMetrics.height();
    const qreal top = (height() - block) / 2;
    painter.setFont(titleFont);
    painter.setPen(AppColors::label());
    painter.drawText(QRectF(left, top, right - left, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(title(), Qt::ElideRight, right - left));
    painter.setFont(subtitleFont);
    painter.setPen(AppColors::secondaryLabel());
    painter.drawText(QRectF(left, top + titleMetrics.height() + 2, right - left, subtitleMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     subtitleMetrics.elidedText(subtitle(), Qt::ElideRight, right - left));
    painter.setFont(VrIcons::font(20));
    painter.drawText(QRectF(width() - 36, 0, 24, height()), Qt::AlignCenter, kChevron.text());
}

} // namespace verallo

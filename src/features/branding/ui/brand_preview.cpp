/*
 * Paints one brand image so that it fills a circle or a rounded box, or an icon when no picture is
 * at hand. setAddress asks the cache for the picture at the preview's width, picture() looks it up
 * again at each paint, and the cache's finished signal triggers the repaint, so no image is held
 * here. The cache may be null, which leaves the icon.
 */
#include "features/branding/ui/brand_preview.h"

#include "app/theme/app_colors.h"
#include "app/theme/painting.h"
#include "app/ui/accessible_node.h"
#include "features/products/data/product_image_cache.h"

#include <QPainter>
#include <QPainterPath>

namespace verallo {

namespace {

constexpr VrIcon kPlaceholder{0xE3F4};
constexpr qreal kRadius = 12;

} // namespace

BrandPreview::BrandPreview(QSize size, bool round, std::shared_ptr<ProductImageCache> cache, QWidget* parent)
    : QWidget(parent), m_size(size), m_round(round), m_cache(std::move(cache)) {
    setFixedSize(size);
    hideFromAccessibility(this);
    if (m_cache)
        connect(m_cache.get(), &ProductImageCache::finished, this, [this](const QString& address) {
            if (m_address == address)
                update();
        });
}

void BrandPreview::setAddress(const std::optional<QString>& address) {
    // The screen sets the address on every refresh, so an unchanged one neither asks the cache
    // again nor repaints.
    if (address == m_address)
        return;
    m_address = address;
    if (m_address && m_cache && m_cache->accepts(*m_address))
        m_cache->request(*m_address, m_size.width());
    update();
}

QImage BrandPreview::picture() const {
    if (!m_address || !m_cache || !m_cache->accepts(*m_address))
        return QImage();
    return m_cache->image(*m_address, m_size.width());
}

bool BrandPreview::showsPicture() const {
    return !picture().isNull();
}

void BrandPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(rect());
    QPainterPath shape;
    if (m_round)
        shape.addEllipse(box);
    else
        shape.addRoundedRect(box, kRadius, kRadius);
    painter.setClipPath(shape);
    const QImage image = picture();
    if (image.isNull()) {
        painter.fillPath(shape, AppColors::fill());
        painter.setPen(AppColors::secondaryLabel());
        painter.setFont(VrIcons::font(28));
        painter.drawText(box, Qt::AlignCenter, kPlaceholder.text());
        return;
    }
    // Covers the box, cut evenly on the longer side.
    const QSizeF scaled = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    // A square image in a 140 by 70 box scales to 140 by 140 and starts at y = 35 - 70 = -35; the
    // clip path cuts the 35 pixels above and below.
    const QRectF target(box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2,
                        scaled.width(), scaled.height());
    painter.drawImage(target, image);
}

} // namespace verallo

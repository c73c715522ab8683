#include "features/products/ui/product_thumb.h"

#include "app/theme/app_colors.h"
#include "app/theme/fonts.h"
#include "app/theme/painting.h"
#include "app/ui/reduced_motion.h"
#include "features/products/data/product_image_cache.h"

#include <QPainter>
#include <QTextBoundaryFinder>

namespace verallo {

QColor brandTint(const QString& name) {
    static const QColor tints[] = {QColor(0x2E, 0xC4, 0xB6), QColor(0xFF, 0x86, 0x76),
                                   QColor(0xFF, 0xC9, 0x3C)};
    quint64 sum = 0;
    for (const QChar unit : name)
        sum += unit.unicode();
    return tints[sum % 3];
}

QString productInitial(const QString& name) {
    if (name.isEmpty())
        return QStringLiteral("?");
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = graphemes.toNextBoundary();
    return name.left(end > 0 ? end : 1).toUpper();
}

void paintThumb(QPainter& painter, const QRectF& box, qreal radius, const ThumbLetter& letter,
                const QImage& image, qreal imageOpacity) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPainterPath shape = roundedPath(box, {radius, radius, radius, radius});
    painter.setClipPath(shape);
    painter.fillPath(shape, letter.background);
    const bool covered = !image.isNull() && imageOpacity >= 1;
    if (!covered) {
        painter.setFont(appFont(kInterFamily, std::max(1, qRound(letter.size)), 700));
        painter.setPen(letter.color);
        painter.drawText(box, Qt::AlignCenter, letter.text);
    }
    if (!image.isNull()) {
        // Cover the square: the picture's shorter side fills it, the rest is cut away around the centre.
        const QSizeF source = image.size();
        const qreal scale = std::max(box.width() / source.width(), box.height() / source.height());
        const QSizeF shown(box.width() / scale, box.height() / scale);
        const QRectF crop((source.width() - shown.width()) / 2, (source.height() - shown.height()) / 2,
                          shown.width(), shown.height());
        painter.setOpacity(painter.opacity() * std::clamp(imageOpacity, 0.0, 1.0));
        painter.drawImage(box, image, crop);
    }
    painter.restore();
}

void paintProductThumb(QPainter& painter, const QRectF& box, qreal radius, const QString& name,
                       const QImage& image, qreal imageOpacity) {
    paintThumb(painter, box, radius,
               ThumbLetter{productInitial(name), withOpacity(brandTint(name), 0.22), AppColors::label(),
                           0.42 * box.width()},
               image, imageOpacity);
}

// --- ThumbFades

ThumbFades::ThumbFades(QWidget* view, std::shared_ptr<ProductImageCache> cache)
    : QObject(view), m_view(view), m_cache(std::move(cache)) {
    m_elapsed.start();
    m_ticker.setStartValue(0.0);
    m_ticker.setEndValue(1.0);
    m_ticker.setDuration(kFadeMs);
    connect(&m_ticker, &QVariantAnimation::valueChanged, this, [this] {
        if (m_view)
            m_view->update();
    });
    if (m_cache)
        connect(m_cache.get(), &ProductImageCache::finished, this, [this](const QString& address) {
            if (motionDur(kFadeMs) > 0) {
                m_arrivedAt.insert(address, m_elapsed.elapsed());
                m_ticker.stop();
                m_ticker.start();
            }
            if (m_view)
                m_view->update();
        });
}

QImage ThumbFades::photo(const QString& address, int side, qreal* opacity) {
    *opacity = 1;
    if (!m_cache || address.isEmpty())
        return {};
    const int width = thumbDecodeWidth(side);
    const QImage image = m_cache->image(address, width);
    if (image.isNull()) {
        m_cache->request(address, width);
        return {};
    }
    if (auto it = m_arrivedAt.constFind(address); it != m_arrivedAt.constEnd()) {
        const qreal progress = qreal(m_elapsed.elapsed() - *it) / kFadeMs;
        if (progress >= 1)
            m_arrivedAt.erase(it);
        else
            *opacity = std::max(0.0, progress);
    }
    return image;
}

// --- ProductThumb

ProductThumb::ProductThumb(QString name, std::optional<QString> address, std::optional<QByteArray> bytes,
                           int side, qreal radius, std::shared_ptr<ProductImageCache> cache, QWidget* parent)
    : QWidget(parent), m_name(std::move(name)), m_address(std::move(address)), m_side(side), m_radius(radius),
      m_cache(std::move(cache)) {
    setFixedSize(side, side);
    if (m_cache)
        m_fades = std::make_unique<ThumbFades>(this, m_cache);
    setBytes(bytes);
    setAccessibleName(m_name);
}

void ProductThumb::setName(const QString& name) {
    m_name = name;
    setAccessibleName(name);
    update();
}

void ProductThumb::setAddress(const std::optional<QString>& address) {
    m_address = address;
    update();
}

void ProductThumb::setBytes(const std::optional<QByteArray>& bytes) {
    m_bytesImage =
        bytes && !bytes->isEmpty() ? ProductImageCache::decode(*bytes, thumbDecodeWidth(m_side)) : QImage();
    update();
}

void ProductThumb::setContentOpacity(qreal opacity) {
    m_opacity = opacity;
    update();
}

QImage ProductThumb::currentPhoto(qreal* opacity) const {
    *opacity = 1;
    if (!m_bytesImage.isNull())
        return m_bytesImage;
    if (!m_fades || !m_address || m_address->isEmpty())
        return {};
    return m_fades->photo(*m_address, m_side, opacity);
}

bool ProductThumb::showsPhoto() const {
    qreal opacity = 1;
    return !currentPhoto(&opacity).isNull();
}

void ProductThumb::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setOpacity(m_opacity);
    qreal photoOpacity = 1;
    const QImage photo = currentPhoto(&photoOpacity);
    paintProductThumb(painter, QRectF(rect()), m_radius, m_name, photo, photoOpacity);
}

} // namespace verallo

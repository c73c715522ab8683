#include "app/theme/painting.h"

#include <QCache>
#include <QDataStream>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QIODevice>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace verallo {

namespace {

// The standard deviation matching a CSS-like blur radius.
qreal sigmaForBlur(qreal blur) {
    return blur > 0 ? blur * 0.57735 + 0.5 : 0;
}

// One horizontal pass of a box blur of half-width r over every row of `pixels` (w × h, 4 channels).
void boxBlurRows(std::vector<quint32>& pixels, int w, int h, int r, std::vector<quint32>& scratch) {
    if (r <= 0)
        return;
    const int window = 2 * r + 1;
    scratch.resize(size_t(w));
    for (int y = 0; y < h; ++y) {
        quint32* row = pixels.data() + size_t(y) * size_t(w);
        int sum[4] = {0, 0, 0, 0};
        auto add = [&](int x, int sign) {
            if (x < 0 || x >= w)
                return;
            const quint32 p = row[x];
            sum[0] += sign * int((p >> 24) & 0xFF);
            sum[1] += sign * int((p >> 16) & 0xFF);
            sum[2] += sign * int((p >> 8) & 0xFF);
            sum[3] += sign * int(p & 0xFF);
        };
        for (int x = -r; x <= r; ++x)
            add(x, 1);
        for (int x = 0; x < w; ++x) {
            scratch[size_t(x)] = (quint32(sum[0] / window) << 24) | (quint32(sum[1] / window) << 16) |
                                 (quint32(sum[2] / window) << 8) | quint32(sum[3] / window);
            add(x - r, -1);
            add(x + r + 1, 1);
        }
        std::copy(scratch.begin(), scratch.end(), row);
    }
}

// A blurred shadow is the dearest thing the kit paints, and the same ones come back frame after frame (a
// list scrolled, an animation, a layout redone) and card after card (twenty cards of one size): each is
// kept by what it is made of. Painting happens on one thread at a time per cache.
constexpr qsizetype kShadowCacheBytes = 24 * 1024 * 1024;

QCache<QByteArray, QImage>& shadowCache() {
    thread_local QCache<QByteArray, QImage> cache(kShadowCacheBytes);
    return cache;
}

void transpose(const std::vector<quint32>& in, std::vector<quint32>& out, int w, int h) {
    out.resize(in.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out[size_t(x) * size_t(h) + size_t(y)] = in[size_t(y) * size_t(w) + size_t(x)];
}

ElisionWatcher& elisionWatcher() {
    static ElisionWatcher watcher;
    return watcher;
}

QString toldIfCut(const QString& text, QString shown) {
    if (shown != text && elisionWatcher())
        elisionWatcher()(text, shown);
    return shown;
}

} // namespace

QPainterPath roundedPath(const QRectF& rect, const CornerRadii& radii) {
    const qreal limit = std::min(rect.width(), rect.height()) / 2;
    auto cap = [limit](qreal r) { return std::clamp(r, 0.0, std::max(0.0, limit)); };
    const qreal tl = cap(radii.topLeft), tr = cap(radii.topRight);
    const qreal bl = cap(radii.bottomLeft), br = cap(radii.bottomRight);
    QPainterPath path;
    path.moveTo(rect.left() + tl, rect.top());
    path.lineTo(rect.right() - tr, rect.top());
    if (tr > 0)
        path.arcTo(QRectF(rect.right() - 2 * tr, rect.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(rect.right(), rect.bottom() - br);
    if (br > 0)
        path.arcTo(QRectF(rect.right() - 2 * br, rect.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(rect.left() + bl, rect.bottom());
    if (bl > 0)
        path.arcTo(QRectF(rect.left(), rect.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(rect.left(), rect.top() + tl);
    if (tl > 0)
        path.arcTo(QRectF(rect.left(), rect.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

QMarginsF shadowExtent(const ShadowList& shadows) {
    QMarginsF extent;
    for (const auto& s : shadows) {
        const qreal reach = 3 * sigmaForBlur(s.blur) + s.spread;
        extent.setLeft(std::max(extent.left(), reach - s.offset.x()));
        extent.setRight(std::max(extent.right(), reach + s.offset.x()));
        extent.setTop(std::max(extent.top(), reach - s.offset.y()));
        extent.setBottom(std::max(extent.bottom(), reach + s.offset.y()));
    }
    return extent;
}

void blurImage(QImage& image, qreal sigma) {
    if (sigma <= 0 || image.isNull())
        return;
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width(), h = image.height();
    // Three box passes approximate a gaussian; the box width follows from the wanted deviation.
    const int r = std::max(1, int(std::lround((std::sqrt(4.0 * sigma * sigma + 1.0) - 1.0) / 2.0)));
    std::vector<quint32> pixels(size_t(w) * size_t(h)), turned, scratch;
    for (int y = 0; y < h; ++y)
        std::copy_n(reinterpret_cast<const quint32*>(image.constScanLine(y)), w,
                    pixels.data() + size_t(y) * w);
    for (int pass = 0; pass < 3; ++pass)
        boxBlurRows(pixels, w, h, r, scratch);
    transpose(pixels, turned, w, h);
    for (int pass = 0; pass < 3; ++pass)
        boxBlurRows(turned, h, w, r, scratch);
    transpose(turned, pixels, h, w);
    for (int y = 0; y < h; ++y)
        std::copy_n(pixels.data() + size_t(y) * w, w, reinterpret_cast<quint32*>(image.scanLine(y)));
}

namespace {

// The scale from the painter's units to its device's pixels.
qreal deviceScale(const QPainter& painter) {
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    return dpr * std::sqrt(std::abs(painter.worldTransform().determinant()));
}

// The reach of a shadow's blur beyond its grown shape.
qreal shadowReach(const BoxShadow& s) {
    return 3 * sigmaForBlur(s.blur) + 1;
}

// Where the picture of `s` for `shape` stands (before its offset).
QRectF shadowArea(const QRectF& bounds, const BoxShadow& s) {
    const qreal reach = shadowReach(s);
    return bounds.adjusted(-s.spread - reach, -s.spread - reach, s.spread + reach, s.spread + reach);
}

// The blurred picture of `s` for `shape`, over shadowArea(shape's bounds) at `scale` pixels per unit.
QImage shadowPicture(const QPainterPath& shape, const BoxShadow& s, qreal scale) {
    const QRectF area = shadowArea(shape.boundingRect(), s);
    // The picture is made in the shadow's own frame, so where the shape stands does not change it.
    const QPainterPath placed = shape.translated(-area.topLeft());
    QByteArray key;
    {
        QDataStream out(&key, QIODevice::WriteOnly);
        out << placed << s.color << s.blur << s.spread << scale << area.size();
    }
    if (const QImage* kept = shadowCache().object(key))
        return *kept;
    QImage image((area.size() * scale).toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        QPainterPath grown = placed;
        if (s.spread > 0) {
            QPainterPathStroker stroker;
            stroker.setWidth(2 * s.spread);
            grown = (placed + stroker.createStroke(placed)).simplified();
        }
        p.fillPath(grown, s.color);
    }
    blurImage(image, sigmaForBlur(s.blur) * scale);
    image.setDevicePixelRatio(scale);
    const qsizetype bytes = std::max<qsizetype>(1, image.sizeInBytes());
    if (bytes <= kShadowCacheBytes / 4)
        shadowCache().insert(key, new QImage(image), bytes);
    return image;
}

// `model` made `extra` pixels wider and taller by repeating its column `cx` and its row `cy`.
QImage stretched(const QImage& model, int cx, int cy, QSize extra) {
    QImage out(model.size() + extra, QImage::Format_ARGB32_Premultiplied);
    const int w = model.width();
    for (int y = 0; y < out.height(); ++y) {
        const int from = y < cy ? y : (y <= cy + extra.height() ? cy : y - extra.height());
        const auto* in = reinterpret_cast<const quint32*>(model.constScanLine(from));
        auto* row = reinterpret_cast<quint32*>(out.scanLine(y));
        std::copy_n(in, cx, row);
        std::fill_n(row + cx, extra.width() + 1, in[cx]);
        std::copy_n(in + cx + 1, w - cx - 1, row + cx + 1 + extra.width());
    }
    out.setDevicePixelRatio(model.devicePixelRatio());
    return out;
}

} // namespace

void paintShadows(QPainter& painter, const QPainterPath& shape, const ShadowList& shadows) {
    if (shadows.isEmpty())
        return;
    const qreal scale = deviceScale(painter);
    for (const auto& s : shadows) {
        if (s.color.alpha() == 0)
            continue;
        painter.drawImage(shadowArea(shape.boundingRect(), s).topLeft() + s.offset,
                          shadowPicture(shape, s, scale));
    }
}

void paintShadows(QPainter& painter, const QRectF& box, const CornerRadii& radii, const ShadowList& shadows) {
    if (shadows.isEmpty())
        return;
    const qreal scale = deviceScale(painter);
    // The radii as the full box has them: the smaller box below must not cap them otherwise.
    const qreal limit = std::max(0.0, std::min(box.width(), box.height()) / 2);
    const auto cap = [limit](qreal r) { return std::clamp(r, 0.0, limit); };
    const CornerRadii capped{cap(radii.topLeft), cap(radii.topRight), cap(radii.bottomLeft),
                             cap(radii.bottomRight)};
    const qreal largest = std::max({capped.topLeft, capped.topRight, capped.bottomLeft, capped.bottomRight});
    for (const auto& s : shadows) {
        if (s.color.alpha() == 0)
            continue;
        const QPointF at = shadowArea(box, s).topLeft() + s.offset;
        // Along a rounded box's straight sides its shadow does not change: it is blurred once for a box just
        // large enough to hold its corners and their blur, whatever the box's size, and its middle column and
        // row are repeated. The box grows by whole pixels, so the corners land exactly where they would.
        const qreal least = 2 * (largest + s.spread + shadowReach(s)) + 4;
        const QSize extra(box.width() > least ? int(std::floor((box.width() - least) * scale)) : 0,
                          box.height() > least ? int(std::floor((box.height() - least) * scale)) : 0);
        const QRectF small(box.topLeft(), box.size() - QSizeF(extra) / scale);
        const QImage model = shadowPicture(roundedPath(small, capped), s, scale);
        if (extra.width() == 0 && extra.height() == 0) {
            painter.drawImage(at, model);
            continue;
        }
        painter.drawImage(at, stretched(model, model.width() / 2, model.height() / 2, extra));
    }
}

QFont fontFitting(QFont font, const QString& text, qreal width, int smallestPx) {
    while (font.pixelSize() > smallestPx && QFontMetricsF(font).horizontalAdvance(text) > width)
        font.setPixelSize(font.pixelSize() - 1);
    return font;
}

QString elidedText(const QFontMetricsF& metrics, const QString& text, qreal width) {
    return toldIfCut(text, metrics.elidedText(text, Qt::ElideRight, width));
}

QString elidedText(const QFontMetrics& metrics, const QString& text, int width) {
    return toldIfCut(text, metrics.elidedText(text, Qt::ElideRight, width));
}

ElisionWatcher setElisionWatcher(ElisionWatcher watcher) {
    return std::exchange(elisionWatcher(), std::move(watcher));
}

} // namespace verallo

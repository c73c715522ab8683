#include "app/theme/painting.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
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

void transpose(const std::vector<quint32>& in, std::vector<quint32>& out, int w, int h) {
    out.resize(in.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out[size_t(x) * size_t(h) + size_t(y)] = in[size_t(y) * size_t(w) + size_t(x)];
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

void paintShadows(QPainter& painter, const QPainterPath& shape, const ShadowList& shadows) {
    if (shadows.isEmpty())
        return;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const qreal scale = dpr * std::sqrt(std::abs(painter.worldTransform().determinant()));
    for (const auto& s : shadows) {
        if (s.color.alpha() == 0)
            continue;
        const qreal sigma = sigmaForBlur(s.blur);
        const qreal reach = 3 * sigma + 1;
        const QRectF box = shape.boundingRect().adjusted(-s.spread, -s.spread, s.spread, s.spread);
        const QRectF area = box.adjusted(-reach, -reach, reach, reach);
        QImage image((area.size() * scale).toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(scale, scale);
            p.translate(-area.topLeft());
            QPainterPath grown = shape;
            if (s.spread > 0) {
                QPainterPathStroker stroker;
                stroker.setWidth(2 * s.spread);
                grown = (shape + stroker.createStroke(shape)).simplified();
            }
            p.fillPath(grown, s.color);
        }
        blurImage(image, sigma * scale);
        image.setDevicePixelRatio(scale);
        painter.drawImage(area.topLeft() + s.offset, image);
    }
}

} // namespace verallo

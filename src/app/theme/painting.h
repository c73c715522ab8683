#pragma once

#include "app/theme/app_colors.h"

#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <functional>

class QFontMetrics;
class QFontMetricsF;
class QPainter;

namespace verallo {

// Corner radii of a rounded rectangle, each corner on its own (logical pixels).
struct CornerRadii {
    qreal topLeft = 0;
    qreal topRight = 0;
    qreal bottomLeft = 0;
    qreal bottomRight = 0;
    bool operator==(const CornerRadii&) const = default;
};

// The soft corner shape of buttons, snack bars and banners.
inline constexpr CornerRadii kSoftCorners{20, 18, 18, 12};

// A rounded rectangle with a radius per corner (each radius capped at half the shorter side).
QPainterPath roundedPath(const QRectF& rect, const CornerRadii& radii);

// How far shadows reach beyond the box they belong to, per side.
QMarginsF shadowExtent(const ShadowList& shadows);

// Paints the soft shadows of `shape` (blurred, offset, spread) behind it, at the painter's device pixel
// ratio.
void paintShadows(QPainter& painter, const QPainterPath& shape, const ShadowList& shadows);

// The same for the rounded box `box` with `radii` (as roundedPath draws it), at a cost that does not grow
// with the box's size.
void paintShadows(QPainter& painter, const QRectF& box, const CornerRadii& radii, const ShadowList& shadows);

// Blurs an ARGB32 premultiplied image in place with a gaussian-like kernel of standard deviation `sigma`
// (device pixels).
void blurImage(QImage& image, qreal sigma);

// `font`, a pixel smaller at a time down to `smallestPx`, until `text` fits in `width`: an amount drawn a
// little smaller rather than cut ("1.950 …") where the letters grew and its box did not.
QFont fontFitting(QFont font, const QString& text, qreal width, int smallestPx = 10);

// `text` cut at its end with "…" to fit in `width` in the font of `metrics`; the whole text when it fits.
// Every text the kit and the screens cut goes through here, so that what was cut can be told.
QString elidedText(const QFontMetricsF& metrics, const QString& text, qreal width);
QString elidedText(const QFontMetrics& metrics, const QString& text, int width);

// Told of each text elidedText cut: the whole text and what is drawn of it.
using ElisionWatcher = std::function<void(const QString& text, const QString& shown)>;
// Makes `watcher` the one told (none: nobody); gives back the one it replaces. UI thread only.
ElisionWatcher setElisionWatcher(ElisionWatcher watcher);

} // namespace verallo

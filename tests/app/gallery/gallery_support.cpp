#include "gallery_support.h"

#include "app/theme/app_colors.h"
#include "app/ui/plain_label.h"

#include <QLabel>
#include <QWidget>

#include <cmath>
#include <map>

namespace verallo::test {

QImage renderAt(QWidget* widget, qreal dpr) {
    return renderAt(widget, dpr, AppColors::background());
}

QImage renderAt(QWidget* widget, qreal dpr, const QColor& background) {
    QImage image((QSizeF(widget->size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(background);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QLabel* oneLineLabel(const QString& text, const TextStyle& style) {
    QLabel* label = plainLabel(text, style);
    label->setWordWrap(false);
    return label;
}

bool isOneColour(const QImage& image, int step) {
    if (image.isNull())
        return true;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += step)
        for (int x = 0; x < image.width(); x += step)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

QColor dominantColour(const QImage& image, const QRect& area) {
    const qreal dpr = image.devicePixelRatio();
    const QRect pixels(QPoint(qRound(area.left() * dpr), qRound(area.top() * dpr)),
                       QSize(qRound(area.width() * dpr), qRound(area.height() * dpr)));
    std::map<QRgb, int> counts;
    const QRect inside = pixels.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb best = 0;
    int most = -1;
    for (const auto& [rgb, count] : counts)
        if (count > most) {
            best = rgb;
            most = count;
        }
    return QColor::fromRgba(best);
}

double contrastRatio(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& colour) {
        const auto channel = [](double c) {
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
               0.0722 * channel(colour.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace verallo::test

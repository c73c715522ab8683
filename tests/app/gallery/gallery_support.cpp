#include "gallery_support.h"

#include "app/theme/app_colors.h"
#include "app/ui/key_button.h"
#include "app/ui/plain_label.h"
#include "app/ui/text_block.h"

#include <QCheckBox>
#include <QLabel>
#include <QWidget>

#include <algorithm>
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

namespace {

double channel(double c) {
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& color) {
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
           0.0722 * channel(color.blueF());
}

// Colours that differ less than this per channel count as one (gradients, anti-aliasing).
constexpr int kNear = 24;

bool near(QRgb a, const QColor& b) {
    return std::abs(qRed(a) - b.red()) < kNear && std::abs(qGreen(a) - b.green()) < kNear &&
           std::abs(qBlue(a) - b.blue()) < kNear;
}

// The colour behind a text of colour `text` in `box`: the most frequent colour of the
// pixels that are not the text's own, unless those make most of the box (a text as good as invisible).
// Colours are grouped to 3 bits a channel, so that a gradient counts as one.
QColor colourBehind(const QImage& shot, const QRect& box, const QColor& text) {
    std::map<QRgb, std::pair<int, QRgb>> buckets;
    int own = 0, all = 0;
    const QRect area = box.intersected(shot.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = shot.pixel(x, y) | 0xFF000000u;
            ++all;
            if (near(pixel, text)) {
                ++own;
                continue;
            }
            auto& bucket = buckets[pixel & 0xFFE0E0E0u];
            if (bucket.first++ == 0)
                bucket.second = pixel;
        }
    if (all == 0 || own * 10 > all * 6 || buckets.empty())
        return text;
    const auto best = std::max_element(buckets.begin(), buckets.end(), [](const auto& a, const auto& b) {
        return a.second.first < b.second.first;
    });
    return QColor::fromRgb(best->second.second);
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

QStringList lowContrastTexts(QWidget* root, const QImage& shot, qreal dpr, double minimum, QWidget* within) {
    QStringList low;
    QWidget* scope = within ? within : root;
    const auto check = [&](QWidget* widget, const QString& text, QColor colour, QRect area = {}) {
        if (!widget->isVisible() || text.trimmed().isEmpty())
            return;
        // Only what shows: a text scrolled out of its view is not in the shot.
        QRect shown = widget->visibleRegion().boundingRect();
        if (!area.isNull())
            shown &= area;
        if (shown.width() < 2 || shown.height() < 2)
            return;
        const QRect box(widget->mapTo(root, shown.topLeft()) * dpr, shown.size() * dpr);
        // A text drawn with transparency reads as its colour over what is behind it.
        const QColor behind = colourBehind(shot, box, colour);
        if (colour.alphaF() < 1)
            colour =
                QColor::fromRgbF(colour.redF() * colour.alphaF() + behind.redF() * (1 - colour.alphaF()),
                                 colour.greenF() * colour.alphaF() + behind.greenF() * (1 - colour.alphaF()),
                                 colour.blueF() * colour.alphaF() + behind.blueF() * (1 - colour.alphaF()));
        const double ratio = contrastRatio(colour, behind);
        if (ratio < minimum)
            low << QStringLiteral("%1 (%2: %3 on %4)")
                       .arg(text.left(40))
                       .arg(ratio, 0, 'f', 2)
                       .arg(colour.name(), behind.name());
    };
    for (auto* block : scope->findChildren<TextBlock*>())
        check(block, block->text(), block->style().color);
    for (auto* label : scope->findChildren<QLabel*>())
        if (label->textFormat() == Qt::PlainText)
            check(label, label->text(), label->palette().color(QPalette::WindowText));
    // A button's text lies on its box, inside its rounded corners.
    for (auto* button : scope->findChildren<KeyButton*>())
        if (button->isEnabledButton())
            check(button, button->shownLabel(), button->foregroundColor(),
                  button->boxRect().toRect().adjusted(8, 4, -8, -4));
    for (auto* box : scope->findChildren<QCheckBox*>())
        check(box, box->text(), box->palette().color(QPalette::WindowText));
    return low;
}

} // namespace verallo::test

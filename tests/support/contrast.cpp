/*
 * Finds the texts a window shows and checks that each stands out enough from what is drawn around
 * it. The text colour comes from the widget's own properties, while the background is sampled from
 * a picture of the window, so the picture must show the window in the state its widgets are in
 * now. expectReadableTexts gets its list from shownTexts, which pairs the two colours, and each
 * pair is then judged by contrastRatio through ShownText. Nothing is kept between calls.
 */
#include "support/contrast.h"

#include "app/theme/vr_icons.h"
#include "app/ui/key_button.h"
#include "app/ui/text_block.h"

#include <QCheckBox>
#include <QHash>
#include <QLabel>

#include <gtest/gtest.h>

#include <cmath>

namespace verallo::test {

namespace {

// Turns an sRGB channel of 0 to 255 into linear light of 0 to 1. Dark values take the straight
// part of the curve: 10 / 255 = 0.0392 is still divided by 12.92, while 11 already goes through
// the power.
double channel(double value) {
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so black gives 0 and white gives 1.
double luminance(const QColor& color) {
    return 0.2126 * channel(color.red()) + 0.7152 * channel(color.green()) + 0.0722 * channel(color.blue());
}

// Takes `below` as opaque: its alpha is ignored and the result is opaque.
QColor over(const QColor& top, const QColor& below) {
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + below.redF() * (1 - a)),
                            float(top.greenF() * a + below.greenF() * (1 - a)),
                            float(top.blueF() * a + below.blueF() * (1 - a)));
}

// The colour found most often on the one-pixel ring just inside `box`: text rarely touches its box's edge.
QColor ringColour(const QImage& shot, const QRect& box) {
    QHash<QRgb, int> counts;
    // Clipped to the picture because QImage::pixel must not be asked for a point outside it.
    const QRect inside = box.intersected(shot.rect());
    if (inside.isEmpty())
        return {};
    // Forcing the alpha to opaque makes pixels that differ only in alpha count as one colour.
    const auto count = [&](int x, int y) { ++counts[shot.pixel(x, y) | 0xFF000000u]; };
    for (int x = inside.left(); x <= inside.right(); ++x) {
        count(x, inside.top());
        count(x, inside.bottom());
    }
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        count(inside.left(), y);
        count(inside.right(), y);
    }
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    return QColor::fromRgb(best);
}

// Whether `widget` lies in a surface drawn faded on purpose (a product that cannot be added any more): the
// look of an inactive control, which the guidelines leave out of the contrast rule.
bool inFadedSurface(const QWidget* widget, const QWidget* window) {
    for (const QWidget* at = widget; at && at != window; at = at->parentWidget())
        if (const auto* surface = qobject_cast<const Surface*>(at); surface && surface->drawOpacity() < 1)
            return true;
    return false;
}

} // namespace

// The order of the two luminances does not matter. Black on white gives (1 + 0.05) / (0 + 0.05) =
// 21, and equal colours give 1.
double contrastRatio(const QColor& text, const QColor& background) {
    const QColor solid = text.alpha() < 255 ? over(text, background) : text;
    const double a = luminance(solid), b = luminance(background);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

std::vector<ShownText> shownTexts(QWidget* window, const QImage& shot, QWidget* within) {
    std::vector<ShownText> found;
    // The search covers descendants at any depth but not the starting widget itself.
    for (QWidget* widget : (within ? within : window)->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(window) || widget->width() <= 0 || widget->height() <= 0 ||
            inFadedSurface(widget, window))
            continue;
        ShownText shown;
        // Where the text lies in the widget: all of it, but a button's text lies on its box.
        QRect area = widget->rect();
        if (auto* button = qobject_cast<KeyButton*>(widget)) {
            if (!button->isEnabledButton() || button->content() != KeyButton::Content::Row)
                continue;
            shown.text = button->shownLabel();
            shown.color = button->foregroundColor();
            // Inside the focus ring, which a focused button draws along its edge.
            area = button->boxRect().toRect().adjusted(8, 5, -8, -5);
        } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
            shown.text = box->text();
            shown.color = box->palette().color(QPalette::WindowText);
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            shown.text = label->text();
            shown.icon = label->font().family() == VrIcons::family();
            // A disabled label is still checked, with the colour its palette gives for that state.
            shown.color = label->palette().color(label->isEnabled() ? QPalette::Active : QPalette::Disabled,
                                                 label->foregroundRole());
        } else if (auto* block = qobject_cast<TextBlock*>(widget)) {
            shown.text = block->text();
            shown.color = block->style().color;
        } else {
            continue;
        }
        if (shown.text.trimmed().isEmpty())
            continue;
        shown.widget = widget->objectName().isEmpty() ? QString::fromUtf8(widget->metaObject()->className())
                                                      : widget->objectName();
        const QRect box(widget->mapTo(window, area.topLeft()), area.size());
        // A text partly outside the window, such as one scrolled halfway out, is skipped.
        if (!window->rect().contains(box))
            continue;
        // Widget geometry is in logical pixels and the picture in device pixels: at a ratio of
        // 1.5, a box at x 10 and 100 wide becomes x 15 and 150 wide.
        const qreal dpr = shot.devicePixelRatio();
        const QRect pixels(QPoint(qRound(box.left() * dpr), qRound(box.top() * dpr)),
                           QSize(qRound(box.width() * dpr), qRound(box.height() * dpr)));
        shown.background = ringColour(shot, pixels);
        // The colour is invalid when the box has no pixel inside the picture.
        if (shown.background.isValid())
            found.push_back(shown);
    }
    return found;
}

int expectReadableTexts(QWidget* window, const QImage& shot, const QString& name, QWidget* within) {
    const auto texts = shownTexts(window, shot, within);
    // EXPECT_GE does not stop the loop, so one run reports every failing text.
    for (const ShownText& shown : texts)
        EXPECT_GE(shown.ratio(), shown.required())
            << name.toStdString() << ": \"" << shown.text.toStdString() << "\" ("
            << shown.widget.toStdString() << ") " << shown.color.name().toStdString() << " on "
            << shown.background.name().toStdString();
    // With no texts found nothing fails, so only this count tells a caller that nothing was
    // checked.
    return int(texts.size());
}

} // namespace verallo::test

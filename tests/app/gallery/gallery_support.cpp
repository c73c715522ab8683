#include "gallery_support.h"

#include "support/contrast.h"

#include "app/theme/app_colors.h"
#include "app/ui/plain_label.h"
#include "app/ui/text_block.h"

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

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

void shootLightAndDark(QWidget* screen, QSize size, const QString& fileBase,
                       const std::function<void()>& settle, QWidget* within) {
    screen->setAutoFillBackground(true);
    screen->resize(size);
    screen->show();
    settle();
    const QString name = fileBase.section(QLatin1Char('/'), -1);
    const QImage light = renderAt(screen, 2);
    EXPECT_TRUE(light.save(fileBase + QStringLiteral("-light.png")));
    EXPECT_FALSE(isOneColour(light, 3)) << name.toStdString();
    EXPECT_GT(expectReadableTexts(screen, light, name + QStringLiteral(" light"), within), 0);

    applyTheme(buildTheme(Brightness::Dark, false));
    settle();
    const QImage dark = renderAt(screen, 2);
    EXPECT_TRUE(dark.save(fileBase + QStringLiteral("-dark.png")));
    EXPECT_GT(expectReadableTexts(screen, dark, name + QStringLiteral(" dark"), within), 0);
    applyTheme(buildTheme(Brightness::Light, false));
    settle();
}

} // namespace verallo::test

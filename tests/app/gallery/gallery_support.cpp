#include "gallery_support.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/plain_label.h"
#include "app/ui/text_block.h"
#include "core/database/app_database.h"
#include "support/event_loop.h"
#include "support/contrast.h"

#include <QCoreApplication>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace verallo::test {

void drainDatabase(AppDatabase& database) {
    for (int i = 0; i < 12; ++i) {
        await(database.getValue(QStringLiteral("drain")));
        QCoreApplication::processEvents();
    }
}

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

void shootLightAndDark(QWidget* window, const QString& base, const QString& name, QWidget* within) {
    const auto settle = [] {
        for (int i = 0; i < 8; ++i)
            QCoreApplication::processEvents();
    };
    settle();
    const QImage light = renderAt(window, 2);
    EXPECT_TRUE(light.save(base + QStringLiteral("-light.png"))) << base.toStdString();
    EXPECT_FALSE(isOneColour(light, 3)) << name.toStdString();
    EXPECT_GT(expectReadableTexts(window, light, name + QStringLiteral(" light"), within), 0);

    applyTheme(buildTheme(Brightness::Dark, false));
    settle();
    const QImage dark = renderAt(window, 2);
    EXPECT_TRUE(dark.save(base + QStringLiteral("-dark.png"))) << base.toStdString();
    EXPECT_GT(expectReadableTexts(window, dark, name + QStringLiteral(" dark"), within), 0);
    applyTheme(buildTheme(Brightness::Light, false));
    settle();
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

} // namespace verallo::test

#include "app/ui/combo_field.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace verallo;

namespace {

// The field drawn with `text` chosen, `width` wide, in a font of `pixels`.
QImage drawn(const QString& text, int width, int pixels, const QStringList& whole) {
    ComboField field;
    QFont font = field.font();
    font.setPixelSize(pixels);
    field.setFont(font);
    field.addItem(text);
    field.setCurrentIndex(0);
    field.showWhole(whole);
    field.resize(width > 0 ? width : field.minimumSizeHint().width(), field.sizeHint().height());
    return field.grab().toImage();
}

} // namespace

// A field as narrow as it allows still draws each text it was told to show whole exactly as a wide one does,
// at every font size: no choice ends in "…".
TEST(ComboField, AtItsNarrowestEachWholeTextIsDrawnUncut) {
    const QStringList years{QStringLiteral("2025"), QStringLiteral("2026"), QStringLiteral("2027")};
    const QStringList months{QStringLiteral("septiembre"), QStringLiteral("diciembre")};
    for (const QStringList& whole : {years, months}) {
        for (const QString& text : whole) {
            for (int pixels = 13; pixels <= 24; ++pixels) {
                SCOPED_TRACE(text.toStdString() + " at " + std::to_string(pixels) + " px");
                const QImage narrow = drawn(text, 0, pixels, whole);
                const QImage wide = drawn(text, 600, pixels, whole);
                ASSERT_EQ(narrow.height(), wide.height());
                // The text starts at the same place in both; compare its run up to the narrow field's
                // chevron.
                const int end = narrow.width() - 12 - 22 - 8;
                bool same = true;
                for (int y = 4; y < narrow.height() - 4 && same; ++y)
                    for (int x = ComboField::kPadding; x < end && same; ++x)
                        same = narrow.pixel(x, y) == wide.pixel(x, y);
                EXPECT_TRUE(same);
            }
        }
    }
}

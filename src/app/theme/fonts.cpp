/*
 * Registers the embedded text and icon fonts with Qt on first use and builds fonts from them.
 * Every path goes through one function-local static, so whichever call comes first does the
 * loading and later ones reuse its result. That first call needs a QGuiApplication, which
 * QFontDatabase depends on.
 */
#include "app/theme/fonts.h"

#include <QFontDatabase>
#include <QStringList>

#include <algorithm>

namespace verallo {

namespace {

struct LoadedFonts {
    bool ok = false;
    QString iconFamily = QStringLiteral("Material Icons");
};

LoadedFonts& loaded() {
    // A failed load is remembered too: the initialiser runs once, so nothing is retried.
    static LoadedFonts fonts = [] {
        LoadedFonts result;
        result.ok = true;
        const QStringList files = {
            QStringLiteral("Inter-Regular.otf"),  QStringLiteral("Inter-Medium.otf"),
            QStringLiteral("Inter-SemiBold.otf"), QStringLiteral("Inter-Bold.otf"),
            QStringLiteral("Sora-Regular.otf"),   QStringLiteral("Sora-SemiBold.otf"),
            QStringLiteral("Sora-Bold.otf"),
        };
        // One failure clears ok but does not stop the loop, so the remaining fonts still register.
        for (const auto& file : files)
            if (QFontDatabase::addApplicationFont(QStringLiteral(":/assets/fonts/") + file) < 0)
                result.ok = false;
        const int icons = QFontDatabase::addApplicationFont(QStringLiteral(":/assets/fonts/VrIcons.ttf"));
        const auto families = QFontDatabase::applicationFontFamilies(icons);
        // On failure iconFamily keeps its default name.
        if (icons < 0 || families.isEmpty())
            result.ok = false;
        else
            result.iconFamily = families.front();
        return result;
    }();
    return fonts;
}

} // namespace

bool loadAppFonts() {
    return loaded().ok;
}

ThemeFont appFont(const QString& family, int pixelSize, int weight, qreal letterSpacing) {
    // The result is ignored: if a family is missing, Qt substitutes another.
    loadAppFonts();
    QFont font(family);
    font.setWeight(QFont::Weight(weight));
    if (letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    font.setStyleStrategy(QFont::PreferAntialias);
    return ThemeFont(font, pixelSize);
}

int VrIcons::side(int pixelSize) {
    // Never below the requested size: if 20 gives a 26 pixel font, the side is 26; if 17, it stays
    // 20.
    return std::max(pixelSize, font(pixelSize).pixelSize());
}

QString VrIcons::family() {
    return loaded().iconFamily;
}

ThemeFont VrIcons::font(int pixelSize) {
    loadAppFonts();
    QFont font(family());
    font.setStyleStrategy(QFont::PreferAntialias);
    return ThemeFont(font, pixelSize);
}

} // namespace verallo

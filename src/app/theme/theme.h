#pragma once

#include "app/theme/app_colors.h"
#include "app/theme/theme_font.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

namespace verallo {

// A text style: font, colour, line height (a multiple of the font size; 0 for the font's own) and the value
// wanted for the variable "wght" axis. Qt 6.4 cannot set font axes, so the font carries the nearest static
// weight and the axis value is kept for when it can.
struct TextStyle {
    ThemeFont font;
    ThemeColor color;
    qreal height = 0;
    int variationWeight = 0;

    // This style under the present theme and text scale.
    TextStyle current() const { return {font.current(), color.current(), height, variationWeight}; }
};

struct AppTextTheme {
    TextStyle displaySmall;
    TextStyle headlineMedium;
    TextStyle headlineSmall;
    TextStyle titleLarge;
    TextStyle titleMedium;
    TextStyle bodyLarge;
    TextStyle bodyMedium;
    TextStyle bodySmall;
    TextStyle labelLarge;
    TextStyle labelMedium;
};

// The text styles for the current theme flags.
AppTextTheme appTextTheme();

// `style` in "Sora" at `size` px with `letterSpacing`: weight 700 when `weight` is at least 650, else 600,
// and the "wght" axis at `weight`.
TextStyle soraStyle(const TextStyle& style, qreal size, qreal letterSpacing, int weight = 700);

// `style` with another weight.
TextStyle withWeight(TextStyle style, int weight);
// `style` in another colour of the theme.
TextStyle withColor(TextStyle style, const ThemeColor& color);
// `style` in the secondary label colour (captions, hints, the lesser line of a row).
TextStyle withSecondaryColor(TextStyle style);

// The whole look of the application for one brightness and contrast.
struct AppTheme {
    bool dark = false;
    bool highContrast = false;
    QPalette palette;
    QFont font;
    AppTextTheme text;
    // Stock widgets (line edits, tabs, progress bars, dialogs...) are styled with this sheet.
    QString styleSheet;
    // Press highlight of list rows and the like; the kit draws no ink splash.
    QColor highlightColor;
    QColor snackBarBackground;
    QColor snackBarText;
};

// Sets the dark flag (exactly when `brightness` is dark) and the high-contrast flag, then gives the theme.
AppTheme buildTheme(Brightness brightness, bool highContrast);

// Installs `theme` on the application (style, palette, font and style sheet), then has every widget take its
// colours, fonts and sizes again.
void applyTheme(const AppTheme& theme);

} // namespace verallo

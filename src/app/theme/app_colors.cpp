#include "app/theme/app_colors.h"

namespace verallo {

namespace {

struct ThemeFlags {
    bool dark = false;
    bool highContrast = false;
};

ThemeFlags& flags() {
    static ThemeFlags f;
    return f;
}

// Colours are written #RRGGBB or #AARRGGBB (alpha first), which is how QColor reads them.
QColor pick(const char* light, const char* dark) {
    return QColor::fromString(QLatin1String(flags().dark ? dark : light));
}

QColor pickContrast(const char* light, const char* dark, const char* contrastLight,
                    const char* contrastDark) {
    if (flags().highContrast)
        return pick(contrastLight, contrastDark);
    return pick(light, dark);
}

} // namespace

bool themeIsDark() {
    return flags().dark;
}
bool themeIsHighContrast() {
    return flags().highContrast;
}

void setThemeFlags(bool dark, bool highContrast) {
    flags().dark = dark;
    flags().highContrast = highContrast;
}

QColor withOpacity(QColor color, qreal opacity) {
    color.setAlphaF(float(qBound(0.0, opacity, 1.0)));
    return color;
}

QColor AppColors::label() {
    return pick("#0F172A", "#E8EEFF");
}
QColor AppColors::secondaryLabel() {
    return pickContrast("#5A6A82", "#8393B8", "#334155", "#C9D6F5");
}
QColor AppColors::separator() {
    return pickContrast("#E3E8F1", "#1D2944", "#7D8DAE", "#5F76B0");
}
QColor AppColors::track() {
    return pick("#E3E8F1", "#1D2944");
}
QColor AppColors::background() {
    return pick("#F4F6FA", "#060A14");
}
QColor AppColors::card() {
    return pick("#FFFFFF", "#0F182A");
}
QColor AppColors::fill() {
    return pick("#EEF2F8", "#141E33");
}
QColor AppColors::accent() {
    return pick("#1668F0", "#3B82FF");
}
QColor AppColors::accentTop() {
    return pick("#1565E8", "#5B9BFF");
}
QColor AppColors::onAccent() {
    return pick("#FFFFFF", "#04122E");
}
QColor AppColors::accent2() {
    return pick("#0E9F8E", "#4ADEC8");
}
QColor AppColors::onAccent2() {
    return pick("#FFFFFF", "#04201C");
}
QColor AppColors::success() {
    return pick("#0B7A6F", "#4ADEC8");
}
QColor AppColors::softSuccess() {
    return pick("#E3F5F2", "#0F2A2A");
}
QColor AppColors::warning() {
    return pick("#B4470B", "#FFAA72");
}
QColor AppColors::softWarning() {
    return pick("#FFF4EC", "#2A1A14");
}
QColor AppColors::danger() {
    return pick("#D70015", "#FF6B6B");
}
QColor AppColors::tintBg() {
    return pick("#E8F1FF", "#152749");
}
QColor AppColors::tintFg() {
    return pick("#0F55D0", "#6FA3FF");
}
QColor AppColors::warm() {
    return pick("#9A4A1C", "#F2B48C");
}
QColor AppColors::warmFill() {
    return pick("#E08A57", "#F0A878");
}
QColor AppColors::warmEdge() {
    return pick("#F0D3BF", "#4A2F22");
}
QColor AppColors::warmSoft() {
    return pick("#FBEFE6", "#2A1B14");
}
QColor AppColors::navBar() {
    return pick("#EBFFFFFF", "#EB0E1626");
}
QColor AppColors::glass() {
    return pick("#B8FFFFFF", "#B30E1626");
}
QColor AppColors::glassEdge() {
    return pick("#CCFFFFFF", "#24FFFFFF");
}
QColor AppColors::glowEdge() {
    return pick("#00000000", "#333B82FF");
}

GradientColors AppColors::heroGradient() {
    if (flags().dark)
        return {QColor(0x15, 0x27, 0x43), QColor(0x0F, 0x1B, 0x33)};
    return {QColor(0xFF, 0xFF, 0xFF), QColor(0xE6, 0xF0, 0xFF)};
}

ShadowList AppShadow::glow() {
    if (!flags().dark)
        return {};
    return {BoxShadow{withOpacity(AppColors::accent(), 0.35), QPointF(0, 6), 28, 0}};
}

ShadowList AppShadow::hero() {
    if (!flags().dark)
        return {BoxShadow{QColor::fromString(QLatin1String("#161B2A4A")), QPointF(0, 1), 3, 0},
                BoxShadow{QColor::fromString(QLatin1String("#1A1668F0")), QPointF(0, 14), 34, 0}};
    return {BoxShadow{withOpacity(AppColors::accent(), 0.14), QPointF(0, 10), 30, 0}};
}

} // namespace verallo

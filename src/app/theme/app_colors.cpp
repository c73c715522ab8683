/*
 * Resolves each named colour role against two process-wide flags, dark and high contrast. A role
 * function picks its value for the present flags and returns it with its own address, so that
 * ThemeColor::current() can call the same role again after setThemeFlags() has changed them.
 * Gradients and shadows hold plain QColor values without a role, so they have to be asked for
 * again after a switch.
 */
#include "app/theme/app_colors.h"

namespace verallo {

namespace {

struct ThemeFlags {
    bool dark = false;
    bool highContrast = false;
};

// A function-local static exists from its first use, so a colour asked for while other globals are
// still being initialised finds the flags ready.
ThemeFlags& flags() {
    static ThemeFlags f;
    return f;
}

// Colours are written #RRGGBB or #AARRGGBB (alpha first), which is how QColor reads them.
QColor pick(const char* light, const char* dark) {
    return QColor::fromString(QLatin1String(flags().dark ? dark : light));
}

// Contrast is decided first, then pick() chooses light or dark within that pair: secondaryLabel()
// with both flags on gives #C9D6F5.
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

ThemeColor withOpacity(const ThemeColor& color, qreal opacity) {
    // Bounded here as well because the value is stored: a negative opacity kept as it came would
    // read in current() as no opacity given.
    const qreal bounded = qBound(0.0, opacity, 1.0);
    if (!color.role())
        return ThemeColor(withOpacity(QColor(color), bounded));
    // The cast to QColor selects the plain overload; passing the ThemeColor itself would call this
    // function again without end.
    return ThemeColor(withOpacity(QColor(color), bounded), color.role(), bounded);
}

ThemeColor::ThemeColor(const QColor& value, Role role, qreal opacity)
    : QColor(value), m_role(role), m_opacity(opacity) {}

ThemeColor ThemeColor::current() const {
    if (!m_role)
        return *this;
    // accent() at 0.35 taken in light mode is #1668F0; after a switch to dark the role gives
    // #3B82FF, and the stored 0.35 is put on it again.
    ThemeColor now = m_role();
    if (m_opacity >= 0)
        return withOpacity(now, m_opacity);
    return now;
}

// The second member must be the function's own address: with another role's there, the colour
// would change to that role at the next current().
ThemeColor AppColors::label() {
    return {pick("#0F172A", "#E8EEFF"), &AppColors::label};
}
ThemeColor AppColors::secondaryLabel() {
    return {pickContrast("#5A6A82", "#8393B8", "#334155", "#C9D6F5"), &AppColors::secondaryLabel};
}
ThemeColor AppColors::separator() {
    return {pickContrast("#E3E8F1", "#1D2944", "#7D8DAE", "#5F76B0"), &AppColors::separator};
}
ThemeColor AppColors::track() {
    return {pick("#E3E8F1", "#1D2944"), &AppColors::track};
}
ThemeColor AppColors::background() {
    return {pick("#F4F6FA", "#060A14"), &AppColors::background};
}
ThemeColor AppColors::card() {
    return {pick("#FFFFFF", "#0F182A"), &AppColors::card};
}
ThemeColor AppColors::fill() {
    return {pick("#EEF2F8", "#141E33"), &AppColors::fill};
}
ThemeColor AppColors::accent() {
    return {pick("#1668F0", "#3B82FF"), &AppColors::accent};
}
ThemeColor AppColors::accentTop() {
    return {pick("#1565E8", "#5B9BFF"), &AppColors::accentTop};
}
ThemeColor AppColors::onAccent() {
    return {pick("#FFFFFF", "#04122E"), &AppColors::onAccent};
}
ThemeColor AppColors::accent2() {
    return {pick("#0E9F8E", "#4ADEC8"), &AppColors::accent2};
}
ThemeColor AppColors::onAccent2() {
    return {pick("#FFFFFF", "#04201C"), &AppColors::onAccent2};
}
ThemeColor AppColors::success() {
    return {pick("#0B7A6F", "#4ADEC8"), &AppColors::success};
}
ThemeColor AppColors::softSuccess() {
    return {pick("#E3F5F2", "#0F2A2A"), &AppColors::softSuccess};
}
ThemeColor AppColors::warning() {
    return {pick("#B4470B", "#FFAA72"), &AppColors::warning};
}
ThemeColor AppColors::softWarning() {
    return {pick("#FFF4EC", "#2A1A14"), &AppColors::softWarning};
}
ThemeColor AppColors::danger() {
    return {pick("#D70015", "#FF6B6B"), &AppColors::danger};
}
ThemeColor AppColors::tintBg() {
    return {pick("#E8F1FF", "#152749"), &AppColors::tintBg};
}
ThemeColor AppColors::tintFg() {
    return {pick("#0F55D0", "#6FA3FF"), &AppColors::tintFg};
}
ThemeColor AppColors::warm() {
    return {pick("#9A4A1C", "#F2B48C"), &AppColors::warm};
}
ThemeColor AppColors::warmFill() {
    return {pick("#E08A57", "#F0A878"), &AppColors::warmFill};
}
ThemeColor AppColors::warmEdge() {
    return {pick("#F0D3BF", "#4A2F22"), &AppColors::warmEdge};
}
ThemeColor AppColors::warmSoft() {
    return {pick("#FBEFE6", "#2A1B14"), &AppColors::warmSoft};
}
// The first two digits are alpha: 0xEB is 235 of 255, about 92 % opaque, so what lies beneath
// shows through faintly.
ThemeColor AppColors::navBar() {
    return {pick("#EBFFFFFF", "#EB0E1626"), &AppColors::navBar};
}
ThemeColor AppColors::glass() {
    return {pick("#B8FFFFFF", "#B30E1626"), &AppColors::glass};
}
ThemeColor AppColors::glassEdge() {
    return {pick("#CCFFFFFF", "#24FFFFFF"), &AppColors::glassEdge};
}
// Alpha 0 in light mode, so the edge is visible in dark mode only.
ThemeColor AppColors::glowEdge() {
    return {pick("#00000000", "#333B82FF"), &AppColors::glowEdge};
}

ThemeColor AppColors::codeInk() {
    return {pick("#000000", "#000000"), &AppColors::codeInk};
}
ThemeColor AppColors::codePaper() {
    return {pick("#FFFFFF", "#FFFFFF"), &AppColors::codePaper};
}
GradientColors AppColors::publishedGradient() {
    // Darker than a sky blue at both ends: the white text on it keeps 4.5:1 wherever it lies.
    return {QColor(0x0A, 0x5C, 0xD6), QColor(0x1C, 0x6F, 0xE8)};
}
GradientColors AppColors::unpublishedGradient() {
    return {QColor(0x58, 0x58, 0x5D), QColor(0x6B, 0x6B, 0x71)};
}
ThemeColor AppColors::onStatusGradient() {
    return {QColor(0xFF, 0xFF, 0xFF), &AppColors::onStatusGradient};
}
GradientColors AppColors::heroGradient() {
    if (flags().dark)
        return {QColor(0x15, 0x27, 0x43), QColor(0x0F, 0x1B, 0x33)};
    return {QColor(0xFF, 0xFF, 0xFF), QColor(0xE6, 0xF0, 0xFF)};
}

GradientColors AppColors::gainGradient() {
    return {QColor(0x0B, 0x6E, 0x33), QColor(0x13, 0x7A, 0x3B)};
}

GradientColors AppColors::lossGradient() {
    return {QColor(0xB0, 0x00, 0x0F), QColor(0xCF, 0x1F, 0x2A)};
}

ThemeColor AppColors::onGainLoss() {
    return {QColor(0xFF, 0xFF, 0xFF), &AppColors::onGainLoss};
}

ShadowList AppShadow::glow() {
    if (!flags().dark)
        return {};
    return {BoxShadow{withOpacity(AppColors::accent(), 0.35), QPointF(0, 6), 28, 0}};
}

ShadowList AppShadow::hero() {
    // Alpha comes first here too: 0x16 is about 9 % and 0x1A about 10 %, a tight shadow close to
    // the edge and a wide blue one further down.
    if (!flags().dark)
        return {BoxShadow{QColor::fromString(QLatin1String("#161B2A4A")), QPointF(0, 1), 3, 0},
                BoxShadow{QColor::fromString(QLatin1String("#1A1668F0")), QPointF(0, 14), 34, 0}};
    return {BoxShadow{withOpacity(AppColors::accent(), 0.14), QPointF(0, 10), 30, 0}};
}

} // namespace verallo

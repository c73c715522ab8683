#pragma once

#include <QColor>
#include <QList>
#include <QPointF>

namespace verallo {

enum class Brightness { Light, Dark };

// The two process-wide flags every colour follows. Only buildTheme writes them; before the first theme is
// built the application is light without high contrast.
bool themeIsDark();
bool themeIsHighContrast();
void setThemeFlags(bool dark, bool highContrast);

struct GradientColors {
    QColor from;
    QColor to;
};

// The colour of each named role for the current flags.
class AppColors {
public:
    static QColor label();
    static QColor secondaryLabel();
    static QColor separator();
    static QColor track();
    static QColor background();
    static QColor card();
    static QColor fill();
    static QColor accent();
    static QColor accentTop();
    static QColor onAccent();
    static QColor accent2();
    static QColor onAccent2();
    static QColor success();
    static QColor softSuccess();
    static QColor warning();
    static QColor softWarning();
    static QColor danger();
    static QColor tintBg();
    static QColor tintFg();
    static QColor warm();
    static QColor warmFill();
    static QColor warmEdge();
    static QColor warmSoft();
    static QColor navBar();
    static QColor glass();
    static QColor glassEdge();
    static QColor glowEdge();
    static GradientColors heroGradient();
};

// A box shadow: colour, offset, blur radius (logical pixels) and spread.
struct BoxShadow {
    QColor color;
    QPointF offset;
    qreal blur = 0;
    qreal spread = 0;
    bool operator==(const BoxShadow&) const = default;
};
using ShadowList = QList<BoxShadow>;

class AppShadow {
public:
    // Raised accent elements: a blue glow in dark mode only.
    static ShadowList glow();
    // Hero cards.
    static ShadowList hero();
};

// `color` with its alpha set to `opacity` (0..1) of full.
QColor withOpacity(QColor color, qreal opacity);

} // namespace verallo

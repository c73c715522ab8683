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

// A colour of the theme that remembers where it came from: a role of AppColors (at an opacity of its own, if
// given), or a fixed colour. It is the role's colour at the moment it was taken; a widget that keeps one
// draws current(), so that a switch of theme or contrast restyles it.
class ThemeColor : public QColor {
public:
    using Role = ThemeColor (*)();

    ThemeColor() = default;
    // A fixed colour, the same under every theme.
    ThemeColor(const QColor& fixed) : QColor(fixed) {}
    ThemeColor(const QColor& value, Role role, qreal opacity = -1);

    Role role() const { return m_role; }
    // This colour under the present flags: the role's again (at this opacity), or the fixed colour.
    ThemeColor current() const;

private:
    Role m_role = nullptr;
    // Below 0: the role's own alpha.
    qreal m_opacity = -1;
};

struct GradientColors {
    QColor from;
    QColor to;
};

// The colour of each named role for the current flags.
class AppColors {
public:
    static ThemeColor label();
    static ThemeColor secondaryLabel();
    static ThemeColor separator();
    static ThemeColor track();
    static ThemeColor background();
    static ThemeColor card();
    static ThemeColor fill();
    static ThemeColor accent();
    static ThemeColor accentTop();
    static ThemeColor onAccent();
    static ThemeColor accent2();
    static ThemeColor onAccent2();
    static ThemeColor success();
    static ThemeColor softSuccess();
    static ThemeColor warning();
    static ThemeColor softWarning();
    static ThemeColor danger();
    static ThemeColor tintBg();
    static ThemeColor tintFg();
    static ThemeColor warm();
    static ThemeColor warmFill();
    static ThemeColor warmEdge();
    static ThemeColor warmSoft();
    static ThemeColor navBar();
    static ThemeColor glass();
    static ThemeColor glassEdge();
    static ThemeColor glowEdge();
    // The dark modules and the light paper of a printed or scanned code (a QR): black on white in every
    // theme, as cameras read them.
    static ThemeColor codeInk();
    static ThemeColor codePaper();
    static GradientColors heroGradient();
    // The cards that show a gain (green) or a loss (red) in white text: dark enough at both ends for white
    // at 90 % to read (4.5:1), in either theme.
    static GradientColors gainGradient();
    static GradientColors lossGradient();
    // The text on those cards.
    static ThemeColor onGainLoss();
    // The catalogue's status card: blue while the catalogue is published, grey while it is not, the same in
    // both themes, with white text on either.
    static GradientColors publishedGradient();
    static GradientColors unpublishedGradient();
    static ThemeColor onStatusGradient();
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
// The same for a colour of the theme, which keeps its role: its current() has that opacity too.
ThemeColor withOpacity(const ThemeColor& color, qreal opacity);

} // namespace verallo

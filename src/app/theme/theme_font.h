#pragma once

#include <QFont>

namespace verallo {

// The factor every text of the application is drawn at: the platform's text scale, the reading aid's and
// the window width's, as the root works it out. 1 until the root sets it.
double textScale();
void setTextScale(double scale);

// A font of the application that remembers its size at scale 1, so that it can follow the text scale: it is
// sized for the scale of the moment it was made, and a widget that keeps one uses current().
class ThemeFont : public QFont {
public:
    ThemeFont() = default;
    // `font` sized `baseSize` px at scale 1; it grows with the text scale when `scales`.
    ThemeFont(const QFont& font, qreal baseSize, bool scales = true);

    qreal baseSize() const { return m_baseSize; }
    bool scales() const { return m_scales; }
    // This font at the present text scale.
    ThemeFont current() const;
    // This font at its size at scale 1 whatever the text scale, for texts that keep their size.
    ThemeFont atBaseSize() const;

private:
    qreal m_baseSize = 0;
    bool m_scales = false;
};

} // namespace verallo

/*
 * Keeps one process-wide text scale and sizes each font from its unscaled base, so that taking a
 * font again after a change never compounds the factor.
 */
#include "app/theme/theme_font.h"

#include <algorithm>

namespace verallo {

namespace {

double& scaleSlot() {
    static double scale = 1.0;
    return scale;
}

int scaledPixels(qreal baseSize, bool scales) {
    // Never below 1, as QFont refuses a pixel size of 0; a base of 14 at scale 1.3 gives
    // qRound(18.2) = 18.
    return std::max(1, qRound(scales ? baseSize * scaleSlot() : baseSize));
}

} // namespace

double textScale() {
    return scaleSlot();
}

void setTextScale(double scale) {
    scaleSlot() = scale > 0 ? scale : 1.0;
}

ThemeFont::ThemeFont(const QFont& font, qreal baseSize, bool scales)
    : QFont(font), m_baseSize(baseSize), m_scales(scales) {
    if (m_baseSize > 0)
        setPixelSize(scaledPixels(m_baseSize, m_scales));
}

ThemeFont ThemeFont::current() const {
    if (m_baseSize <= 0)
        return *this;
    return ThemeFont(*this, m_baseSize, m_scales);
}

ThemeFont ThemeFont::atBaseSize() const {
    return ThemeFont(*this, m_baseSize, false);
}

} // namespace verallo

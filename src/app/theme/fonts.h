#pragma once

#include "app/theme/vr_icons.h"

#include <QFont>
#include <QString>

namespace verallo {

// Registers the application's fonts (Inter, Sora and the icon font) from the embedded assets once per run.
// Returns whether every font loaded.
bool loadAppFonts();

inline const QString kInterFamily = QStringLiteral("Inter");
inline const QString kSoraFamily = QStringLiteral("Sora");

// A font of `family` at `pixelSize` logical pixels times the text scale, `weight` (100..900) and letter
// spacing in pixels.
ThemeFont appFont(const QString& family, int pixelSize, int weight = 400, qreal letterSpacing = 0);

} // namespace verallo

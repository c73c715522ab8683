#pragma once

#include <QFont>
#include <QString>

namespace verallo {

// Registers the application's fonts (Inter, Sora and the icon font) from the embedded assets once per run.
// Returns whether every font loaded.
bool loadAppFonts();

inline const QString kInterFamily = QStringLiteral("Inter");
inline const QString kSoraFamily = QStringLiteral("Sora");

// A font of `family` at `pixelSize` logical pixels, `weight` (100..900) and letter spacing in pixels.
QFont appFont(const QString& family, int pixelSize, int weight = 400, qreal letterSpacing = 0);

// A glyph of the icon font, named by its code point.
struct VrIcon {
    char32_t codePoint = 0;
    bool isNull() const { return codePoint == 0; }
    QString text() const;
    bool operator==(const VrIcon&) const = default;
};

// The application's icon font and the code points the kit itself uses.
class VrIcons {
public:
    static QString family();
    static QFont font(int pixelSize);

    static constexpr VrIcon add{0xe145};
    static constexpr VrIcon check{0xe5ca};
    static constexpr VrIcon close{0xe5cd};
    static constexpr VrIcon search{0xe8b6};
    static constexpr VrIcon cart{0xe8cc};
    static constexpr VrIcon inventory{0xe179};
    static constexpr VrIcon receipt{0xe8b0};
    static constexpr VrIcon settings{0xe8b8};
    static constexpr VrIcon person{0xe7fd};
    static constexpr VrIcon print{0xe8ad};
    static constexpr VrIcon checkCircle{0xe86c};
    static constexpr VrIcon help{0xe8fd};
    static constexpr VrIcon filter{0xe152};
    static constexpr VrIcon chevronDown{0xe5cf};
    static constexpr VrIcon visibility{0xe8f4};
    static constexpr VrIcon visibilityOff{0xe8f5};
    static constexpr VrIcon inbox{0xe156};
};

} // namespace verallo

#pragma once

#include "app/theme/theme_font.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

#include <span>

namespace verallo {

// The application's icon font is not shipped; the Material Icons font stands in for it. Screens keep naming
// glyphs by their VrIcons code points and the stand-in glyph of the same meaning is picked only when drawing.
struct VrIconGlyph {
    char32_t vrCodePoint;
    char32_t standIn;
    // The stand-in glyph's name in its own font, which also says what the icon means.
    const char* name;
};

// Every VrIcons code point the screens use, sorted by code point.
std::span<const VrIconGlyph> vrIconTable();

// The stand-in font's code point for a VrIcons code point; a code point outside the table is its own.
char32_t vrIconStandIn(char32_t vrCodePoint);

// The text that draws the VrIcons glyph in VrIcons::font(). Every icon drawing goes through here.
QString vrIconText(char32_t vrCodePoint);

// A glyph of the icon font, named by its VrIcons code point.
struct VrIcon {
    char32_t codePoint = 0;
    bool isNull() const { return codePoint == 0; }
    QString text() const { return vrIconText(codePoint); }
    bool operator==(const VrIcon&) const = default;
};

// The application's icon font and the code points the kit itself uses. The kit's own glyphs have no VrIcons
// code point of their own, so they are the stand-in font's and pass through unchanged.
class VrIcons {
public:
    static QString family();
    // The icon font at `pixelSize` times the text scale: icons grow with the text.
    static ThemeFont font(int pixelSize);
    // The side of the square an icon of `pixelSize` needs at the present text scale: never less than
    // `pixelSize`, and as large as the glyph once the text grows.
    static int side(int pixelSize);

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
    static constexpr VrIcon bluetooth{0xe1a7};
    static constexpr VrIcon bluetoothSearching{0xe1aa};
    static constexpr VrIcon pointOfSale{0xf17e};
};

// `icon` drawn `size` px wide in `color`, as an icon for stock widgets (menus, line edits, buttons).
QIcon glyphIcon(VrIcon icon, int size, const QColor& color);

} // namespace verallo

#include "app/theme/vr_icons.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <array>

namespace verallo {

namespace {

// Several VrIcons code points share a meaning (a destination's icon and its selected form, the same picture
// on two screens), so several rows may point at one stand-in glyph.
constexpr std::array kTable = std::to_array<VrIconGlyph>({
    {0xE002, 0xE0B5, "call_received"},
    {0xE003, 0xE0B2, "call_made"},
    {0xE005, 0xE5DB, "arrow_downward"},
    {0xE008, 0xE5D8, "arrow_upward"},
    {0xE00C, 0xE84F, "account_balance"},
    {0xE00F, 0xE7F4, "notifications"},
    {0xE012, 0xE868, "bug_report"},
    {0xE01A, 0xE5CC, "chevron_right"},
    {0xE01C, 0xF17E, "point_of_sale"},
    {0xE01D, 0xE26B, "bar_chart"},
    {0xE01F, 0xE0B7, "chat"},
    {0xE020, 0xE87F, "feedback"},
    {0xE021, 0xE5CA, "check"},
    {0xE022, 0xE86C, "check_circle"},
    {0xE026, 0xE8B5, "schedule"},
    {0xE02A, 0xE2C1, "cloud_off"},
    {0xE02E, 0xEB70, "currency_exchange"},
    {0xE02F, 0xE227, "attach_money"},
    {0xE030, 0xEA15, "euro"},
    {0xE033, 0xE5D3, "more_horiz"},
    {0xE034, 0xE62A, "system_update"},
    {0xE039, 0xE8F5, "visibility_off"},
    {0xE03D, 0xE8E1, "track_changes"},
    {0xE03F, 0xE24A, "functions"},
    {0xE045, 0xF0E2, "support_agent"},
    {0xE048, 0xE88A, "home"},
    {0xE049, 0xEA44, "house"},
    {0xE050, 0xE0F0, "lightbulb"},
    {0xE051, 0xEA0B, "bolt"},
    {0xE055, 0xF0C5, "fact_check"},
    {0xE057, 0xE897, "lock"},
    {0xE05A, 0xE8B6, "search"},
    {0xE05F, 0xEF63, "payments"},
    {0xE060, 0xE51C, "dark_mode"},
    {0xE061, 0xE569, "near_me"},
    {0xE064, 0xE179, "inventory"},
    {0xE06A, 0xE0CD, "phone"},
    {0xE06E, 0xE146, "add_box"},
    {0xE070, 0xE928, "remove_shopping_cart"},
    {0xE074, 0xEF6E, "receipt_long"},
    {0xE079, 0xE153, "flag"},
    {0xE07A, 0xE80D, "share"},
    {0xE07D, 0xF1CC, "shopping_bag"},
    {0xE080, 0xE913, "touch_app"},
    {0xE082, 0xE050, "volume_up"},
    {0xE083, 0xE6C4, "pie_chart"},
    {0xE086, 0xEA12, "storefront"},
    {0xE087, 0xE518, "light_mode"},
    {0xE088, 0xF071, "summarize"},
    {0xE08B, 0xF05B, "sell"},
    {0xE08C, 0xEF57, "lock_clock"},
    {0xE08D, 0xE872, "delete"},
    {0xE08E, 0xE156, "inbox"},
    {0xE08F, 0xF083, "warning_amber"},
    {0xE090, 0xE8E5, "trending_up"},
    {0xE091, 0xEA23, "emoji_events"},
    {0xE092, 0xE558, "local_shipping"},
    {0xE093, 0xE7FD, "person"},
    {0xE096, 0xE7FE, "person_add"},
    {0xE09A, 0xE2EB, "savings"},
    {0xE09D, 0xE1D1, "production_quantity_limits"},
    {0xE402, 0xF17E, "point_of_sale"},
    {0xE40A, 0xE88A, "home"},
    {0xE412, 0xEF6E, "receipt_long"},
    {0xE416, 0xEA12, "storefront"},
    {0xE418, 0xF05B, "sell"},
});

// A row put in the wrong place stops the build, since lower_bound needs ascending keys. Equal
// neighbours pass this check: with a repeated code point the search would find only the first of
// its rows.
static_assert(std::is_sorted(kTable.begin(), kTable.end(), [](const VrIconGlyph& a, const VrIconGlyph& b) {
    return a.vrCodePoint < b.vrCodePoint;
}));

} // namespace

std::span<const VrIconGlyph> vrIconTable() {
    return kTable;
}

char32_t vrIconStandIn(char32_t vrCodePoint) {
    const auto found = std::lower_bound(
        kTable.begin(), kTable.end(), vrCodePoint,
        [](const VrIconGlyph& glyph, char32_t codePoint) { return glyph.vrCodePoint < codePoint; });
    // lower_bound gives the first row not below the key, which may be another code point's row or
    // the end. 0xE003 lands on its own row and gives 0xE0B2; 0xE004 lands on the row of 0xE005,
    // fails the comparison and comes back unchanged.
    return found != kTable.end() && found->vrCodePoint == vrCodePoint ? found->standIn : vrCodePoint;
}

QString vrIconText(char32_t vrCodePoint) {
    // The array has no terminating zero, so the length is passed along with it.
    const char32_t units[] = {vrIconStandIn(vrCodePoint)};
    return QString::fromUcs4(units, 1);
}

QIcon glyphIcon(VrIcon icon, int size, const QColor& color) {
    // Drawn at twice the size so it stays sharp on high-density screens.
    const qreal dpr = 2;
    // The glyph grows with the text: the picture grows with it, or its edges would be cut off; the icon is
    // shown at the size its button asks for.
    const ThemeFont font = VrIcons::font(size);
    const int side = VrIcons::side(size);
    // For a side of 24 this makes 48 by 48 device pixels; with the ratio set on the next line the
    // painter still works in a square of 24 by 24.
    QPixmap pixmap(QSize(side, side) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    // A new QPixmap starts with undefined content, so it must be cleared before the glyph is
    // painted over it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(color);
    painter.setFont(font);
    painter.drawText(QRectF(0, 0, side, side), Qt::AlignCenter, icon.text());
    // The painter has to let go of the pixmap before the icon takes it.
    painter.end();
    return QIcon(pixmap);
}

} // namespace verallo

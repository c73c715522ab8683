#pragma once

#include "core/json/json.h"

#include <QBrush>
#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <utility>

namespace verallo {

// The catalogue's own colours, not the app's: the public page falls back to these when a theme or a preset
// gives none.
namespace catalog_colors {
inline const QColor kDefaultAccent{0x0A, 0x6C, 0xFF};
inline const QColor kWhite{0xFF, 0xFF, 0xFF};
inline const QColor kBlack{0x00, 0x00, 0x00};
inline const QColor kGrey{0x9E, 0x9E, 0x9E};
// The dark ink over a light zone background.
inline const QColor kDarkInk{0x1C, 0x1C, 0x1E};
} // namespace catalog_colors

// Entries of a text-to-text map in the order they were added (product tags, social links).
using TextEntries = QList<std::pair<QString, QString>>;

// The value under `key`; none when the entries hold no such key.
std::optional<QString> entryValue(const TextEntries& entries, const QString& key);
// Sets `key` where it stands, or adds it at the end.
void setEntry(TextEntries& entries, const QString& key, const QString& value);
void removeEntry(TextEntries& entries, const QString& key);

// The background of one zone of the public page: one colour, or a gradient from the top-left corner to the
// bottom-right one. Colours are held normalised ("#RRGGBB", upper case).
class ZoneBg {
public:
    static ZoneBg solid(QString color) { return ZoneBg(std::move(color), {}, {}); }
    static ZoneBg gradient(QString from, QString to) { return ZoneBg({}, std::move(from), std::move(to)); }

    const std::optional<QString>& color() const { return m_color; }
    const std::optional<QString>& from() const { return m_from; }
    const std::optional<QString>& to() const { return m_to; }
    bool isGradient() const { return m_from.has_value(); }

    // A gradient under `gradientKey` whose "from" and "to" both normalise wins; else a colour under
    // `colorKey` that normalises; else none.
    static std::optional<ZoneBg> read(const Json& theme, const char* gradientKey, const char* colorKey);
    // Puts the gradient ({"from", "to"}) under `gradientKey`, or the colour under `colorKey`.
    void write(Json& theme, const char* gradientKey, const char* colorKey) const;

    // One colour, or the start and the end; a text that does not read gives white.
    QList<QColor> colors() const;
    // How the zone fills `rect`: the colour, or the gradient from its top-left to its bottom-right corner.
    QBrush brush(const QRectF& rect) const;
    // The text colour over the zone: white or #1C1C1E, whichever reads better against the zone's worst
    // colour (a tie gives white).
    QColor ink() const;

    bool operator==(const ZoneBg& other) const = default;

private:
    ZoneBg(std::optional<QString> color, std::optional<QString> from, std::optional<QString> to)
        : m_color(std::move(color)), m_from(std::move(from)), m_to(std::move(to)) {}

    std::optional<QString> m_color;
    std::optional<QString> m_from;
    std::optional<QString> m_to;
};

// The opening and closing time of a day, "HH:MM" each (closing at midnight is "24:00").
struct DayHours {
    QString open;
    QString close;

    bool operator==(const DayHours& other) const = default;
};

// The week from Monday to Sunday; a day without hours is closed.
using WeekHours = std::array<std::optional<DayHours>, 7>;

// "mon" ... "sun", and their Spanish names.
const std::array<const char*, 7>& dayKeys();
const std::array<QString, 7>& dayNames();

// The design of the shop's public catalogue, as the server stores it: one JSON object per business. Reading
// is lenient (a value of the wrong type is dropped, never an error); writing leaves out what is empty, trims
// the free texts and puts the known keys in one order, so that two themes compare by their text. Keys this
// build does not know (written by a newer one) are kept as they came, where they came, and so is the order
// of the keys it read: a save changes only what the user changed.
class CatalogTheme {
public:
    std::optional<QString> palette;
    std::optional<QString> mode;
    std::optional<QString> accent;
    std::optional<QString> layout;
    std::optional<QString> corners;
    std::optional<QString> font;
    std::optional<QString> cover;
    std::optional<QString> logo;
    std::optional<QString> tagline;
    std::optional<QString> waMessage;
    std::optional<QString> announcement;
    std::optional<QString> announcementEndsOn;
    std::optional<WeekHours> hours;
    QStringList featured;
    QStringList categoryOrder;
    TextEntries productTags;
    TextEntries social;
    std::optional<bool> showStock;
    std::optional<ZoneBg> profileBg;
    std::optional<ZoneBg> productsBg;
    std::optional<double> fontScale;

    // Anything but an object gives a new theme.
    static CatalogTheme fromJson(const Json& value);
    // The known keys each under its condition, in the order they were read (new ones after them, in the
    // canonical order), with the unknown keys where they stood.
    Json toJson() const;
    // Both write the same JSON text (key order, list order and map order count).
    bool sameAs(const CatalogTheme& other) const;
    // A deep copy through JSON: in the written form (texts trimmed, empty values gone).
    CatalogTheme clone() const;

private:
    // The object this theme was read from; its unknown keys and its key order survive a write.
    Json m_source = Json::object();
};

// Page colours of a preset for one brightness.
struct PresetColors {
    QColor bg = catalog_colors::kWhite;
    QColor card = catalog_colors::kWhite;
    QColor label = catalog_colors::kBlack;
    QColor muted = catalog_colors::kGrey;

    // Not an object: the defaults; a colour that does not read gives its default.
    static PresetColors fromJson(const Json& value);
    bool operator==(const PresetColors& other) const = default;
};

// A palette the server offers.
struct CatalogPreset {
    QString id;
    QString name;
    QColor accent = catalog_colors::kDefaultAccent;
    PresetColors light;
    PresetColors dark;

    static CatalogPreset fromJson(const Json& object);
    bool operator==(const CatalogPreset& other) const = default;
};

// The inks the server found readable for the accent in effect.
struct ResolvedAccent {
    QColor inkLight;
    QColor inkDark;
    // The server moved the ink away from the accent so that it reads.
    bool adjusted = false;

    // None unless `value` is an object whose "accent" reads; an ink that does not read is the accent.
    static std::optional<ResolvedAccent> fromJson(const Json& value);
    bool operator==(const ResolvedAccent& other) const = default;
};

// What "get_catalog_theme" and "set_catalog_theme" answer.
struct ThemeBundle {
    CatalogTheme theme;
    std::optional<ResolvedAccent> resolved;
    QList<CatalogPreset> presets;

    // Not an object: an empty one. Without a "presets" list, `presets` stands; `[]` gives none.
    static ThemeBundle fromJson(const Json& value, const QList<CatalogPreset>& presets = {});
};

} // namespace verallo

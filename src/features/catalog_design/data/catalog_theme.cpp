/*
 * Turns the catalogue's stored design between JSON and typed values, and works out how a zone's
 * background is painted and which ink goes over it. CatalogTheme::fromJson keeps the whole object
 * beside the fields it reads; toJson writes the fields to a fresh object through canonicalJson,
 * then lays that over the kept object so that key order and unknown keys survive. sameAs and clone
 * both rest on that written text. ThemeBundle::fromJson puts the parts of a server answer
 * together.
 */
#include "features/catalog_design/data/catalog_theme.h"

#include "core/json/json_fields.h"
#include "features/catalog_design/data/theme_rules.h"

#include <QLinearGradient>

#include <algorithm>
#include <set>
#include <string>

namespace verallo {

namespace {

const char* const kProfileGradient = "profile_gradient";
const char* const kProfileColor = "profile_color";
const char* const kProductsGradient = "products_gradient";
const char* const kProductsColor = "products_color";

// Every key the theme reads.
const std::array<const char*, 22> kKnownKeys{
    "palette",      "mode",       "accent",         "layout",         "corners",
    "font",         "cover_url",  "logo_url",       "tagline",        "announcement",
    "hours",        "featured",   "product_tags",   "category_order", "wa_message",
    "social",       "show_stock", kProfileGradient, kProfileColor,    kProductsGradient,
    kProductsColor, "font_scale"};

// Compares texts, not pointers, because key is a std::string. A key the theme starts to read has
// to join kKnownKeys as well: otherwise toJson copies its old value from the source, and clearing
// the field would no longer remove it from the JSON.
bool isKnown(const std::string& key) {
    return std::any_of(kKnownKeys.begin(), kKnownKeys.end(),
                       [&key](const char* known) { return key == known; });
}

// The key that holds the same zone in its other form.
const char* siblingOf(const std::string& key) {
    if (key == kProfileGradient)
        return kProfileColor;
    if (key == kProfileColor)
        return kProfileGradient;
    if (key == kProductsGradient)
        return kProductsColor;
    if (key == kProductsColor)
        return kProductsGradient;
    return nullptr;
}

// A missing key, a value of another type and an empty string all give none. Spaces alone do count
// as text here; the free texts lose them later, in canonicalJson.
std::optional<QString> nonEmptyText(const Json& object, const char* key) {
    const Json& value = fieldOrNull(object, key);
    if (!value.is_string() || value.get<std::string>().empty())
        return std::nullopt;
    return qstr(value.get<std::string>());
}

QStringList textItems(const Json& value) {
    QStringList items;
    if (value.is_array())
        for (const Json& item : value)
            if (item.is_string())
                items.append(qstr(item.get<std::string>()));
    return items;
}

// Product tags are read with skipEmpty off and keep an entry whose value is empty; social links
// are read with it on and lose it. Anything but an object gives no entries.
TextEntries textEntries(const Json& value, bool skipEmpty) {
    TextEntries entries;
    if (!value.is_object())
        return entries;
    for (const auto& [key, item] : value.items())
        if (item.is_string() && !(skipEmpty && item.get<std::string>().empty()))
            entries.append({qstr(key), qstr(item.get<std::string>())});
    return entries;
}

Json entriesJson(const TextEntries& entries) {
    Json object = Json::object();
    for (const auto& [key, value] : entries)
        object[sstr(key)] = sstr(value);
    return object;
}

Json listJson(const QStringList& items) {
    Json list = Json::array();
    for (const QString& item : items)
        list.push_back(sstr(item));
    return list;
}

// No object means no hours at all, which differs from a week in which every day is closed: the
// first leaves "hours" out on writing, the second is written as seven nulls.
std::optional<WeekHours> readHours(const Json& value) {
    if (!value.is_object())
        return std::nullopt;
    WeekHours week;
    for (size_t day = 0; day < week.size(); ++day) {
        const Json& entry = fieldOrNull(value, dayKeys()[day]);
        const Json& open = fieldOrNull(entry, "open");
        const Json& close = fieldOrNull(entry, "close");
        // A day needs both times as strings, or it stays closed: {"mon": {"open": "09:00",
        // "close": "18:00"}, "tue": {"open": "09:00"}} opens Monday only.
        if (entry.is_object() && open.is_string() && close.is_string())
            week[day] = DayHours{qstr(open.get<std::string>()), qstr(close.get<std::string>())};
    }
    return week;
}

Json hoursJson(const WeekHours& week) {
    Json object = Json::object();
    for (size_t day = 0; day < week.size(); ++day)
        object[dayKeys()[day]] =
            week[day] ? Json{{"open", sstr(week[day]->open)}, {"close", sstr(week[day]->close)}} : Json();
    return object;
}

// The theme's own keys in the canonical order, each only under its condition.
Json canonicalJson(const CatalogTheme& theme) {
    Json json = Json::object();
    const auto put = [&json](const char* key, const std::optional<QString>& value) {
        if (value)
            json[key] = sstr(*value);
    };
    put("palette", theme.palette);
    put("mode", theme.mode);
    put("accent", theme.accent);
    put("layout", theme.layout);
    put("corners", theme.corners);
    put("font", theme.font);
    put("cover_url", theme.cover);
    put("logo_url", theme.logo);
    if (theme.tagline && !theme.tagline->trimmed().isEmpty())
        json["tagline"] = sstr(theme.tagline->trimmed());
    // The end date is written only inside the announcement, so clearing the text drops the date
    // from the JSON even while announcementEndsOn still holds it.
    if (theme.announcement && !theme.announcement->trimmed().isEmpty()) {
        Json announcement{{"text", sstr(theme.announcement->trimmed())}};
        if (theme.announcementEndsOn)
            announcement["ends_on"] = sstr(*theme.announcementEndsOn);
        json["announcement"] = std::move(announcement);
    }
    if (theme.hours)
        json["hours"] = hoursJson(*theme.hours);
    if (!theme.featured.isEmpty())
        json["featured"] = listJson(theme.featured);
    if (!theme.productTags.isEmpty())
        json["product_tags"] = entriesJson(theme.productTags);
    if (!theme.categoryOrder.isEmpty())
        json["category_order"] = listJson(theme.categoryOrder);
    if (theme.waMessage && !theme.waMessage->trimmed().isEmpty())
        json["wa_message"] = sstr(theme.waMessage->trimmed());
    if (!theme.social.isEmpty())
        json["social"] = entriesJson(theme.social);
    // Tests whether the choice was made, not its value: false is written as false, and only an
    // unset one is left out.
    if (theme.showStock)
        json["show_stock"] = *theme.showStock;
    if (theme.profileBg)
        theme.profileBg->write(json, kProfileGradient, kProfileColor);
    if (theme.productsBg)
        theme.productsBg->write(json, kProductsGradient, kProductsColor);
    if (theme.fontScale)
        json["font_scale"] = *theme.fontScale;
    return json;
}

} // namespace

std::optional<QString> entryValue(const TextEntries& entries, const QString& key) {
    for (const auto& [name, value] : entries)
        if (name == key)
            return value;
    return std::nullopt;
}

// Changing the entry in place matters because entry order is part of the text that sameAs
// compares: removing and appending it would make the theme look changed even with the same value.
void setEntry(TextEntries& entries, const QString& key, const QString& value) {
    for (auto& entry : entries)
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    entries.append({key, value});
}

void removeEntry(TextEntries& entries, const QString& key) {
    entries.removeIf([&key](const auto& entry) { return entry.first == key; });
}

// Index 0 is Monday, as in WeekHours and dayNames: readHours and hoursJson pair a day with its key
// by index alone, so the orders must agree.
const std::array<const char*, 7>& dayKeys() {
    static const std::array<const char*, 7> keys{"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
    return keys;
}

const std::array<QString, 7>& dayNames() {
    static const std::array<QString, 7> names{QStringLiteral("Lunes"),     QStringLiteral("Martes"),
                                              QStringLiteral("Miércoles"), QStringLiteral("Jueves"),
                                              QStringLiteral("Viernes"),   QStringLiteral("Sábado"),
                                              QStringLiteral("Domingo")};
    return names;
}

// A gradient counts only when both ends normalise. With {"from": "#112233"} and no "to", it is
// passed over and the colour under colorKey is tried, so a half-written gradient does not hide a
// usable colour.
std::optional<ZoneBg> ZoneBg::read(const Json& theme, const char* gradientKey, const char* colorKey) {
    const Json& gradient = fieldOrNull(theme, gradientKey);
    if (gradient.is_object()) {
        const std::optional<QString> from = normalizeHex(jsonText(fieldOrNull(gradient, "from")));
        const std::optional<QString> to = normalizeHex(jsonText(fieldOrNull(gradient, "to")));
        if (from && to)
            return ZoneBg::gradient(*from, *to);
    }
    const Json& color = fieldOrNull(theme, colorKey);
    if (color.is_string())
        if (const std::optional<QString> normal = normalizeHex(qstr(color.get<std::string>())))
            return ZoneBg::solid(*normal);
    return std::nullopt;
}

// Adds one key and does not erase the other, so the object passed in should not already hold the
// zone's other form; canonicalJson starts from an empty one.
void ZoneBg::write(Json& theme, const char* gradientKey, const char* colorKey) const {
    if (isGradient())
        theme[gradientKey] =
            Json{{"from", sstr(m_from.value_or(QString()))}, {"to", sstr(m_to.value_or(QString()))}};
    else if (m_color)
        theme[colorKey] = sstr(*m_color);
}

QList<QColor> ZoneBg::colors() const {
    const auto read = [](const std::optional<QString>& text) {
        return parseHex(text.value_or(QString())).value_or(catalog_colors::kWhite);
    };
    if (isGradient())
        return {read(m_from), read(m_to)};
    return {read(m_color)};
}

QBrush ZoneBg::brush(const QRectF& rect) const {
    const QList<QColor> shades = colors();
    if (shades.size() < 2)
        return QBrush(shades.value(0, catalog_colors::kWhite));
    // Start and end lie in the coordinates of rect, so the caller passes the rectangle in the
    // coordinates it paints in; the gradient does not stretch to another shape by itself.
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setColorAt(0, shades[0]);
    gradient.setColorAt(1, shades[1]);
    gradient.setSpread(QGradient::PadSpread);
    return QBrush(gradient);
}

// Each ink is rated by its lowest contrast over the zone's shades, since text may cross the whole
// gradient, and the ink with the better low point wins. In WCAG ratios over black to white, white
// ink drops to 1 at the white end while the dark ink stays slightly above 1 at the black end, so
// the dark ink is chosen.
QColor ZoneBg::ink() const {
    const auto worst = [this](const QColor& ink) {
        double lowest = 21;
        for (const QColor& shade : colors())
            lowest = std::min(lowest, contrast(ink, shade));
        return lowest;
    };
    return worst(catalog_colors::kDarkInk) <= worst(catalog_colors::kWhite) ? catalog_colors::kWhite
                                                                            : catalog_colors::kDarkInk;
}

CatalogTheme CatalogTheme::fromJson(const Json& value) {
    CatalogTheme theme;
    if (!value.is_object())
        return theme;
    // The whole object is kept, not just the unknown keys: toJson walks it for the key order, and
    // a known key whose value was unusable is dropped there because the fresh object lacks it.
    theme.m_source = value;
    theme.palette = nonEmptyText(value, "palette");
    theme.mode = nonEmptyText(value, "mode");
    theme.accent = nonEmptyText(value, "accent");
    theme.layout = nonEmptyText(value, "layout");
    theme.corners = nonEmptyText(value, "corners");
    theme.font = nonEmptyText(value, "font");
    theme.cover = nonEmptyText(value, "cover_url");
    theme.logo = nonEmptyText(value, "logo_url");
    theme.tagline = nonEmptyText(value, "tagline");
    theme.waMessage = nonEmptyText(value, "wa_message");
    if (const Json& stock = fieldOrNull(value, "show_stock"); stock.is_boolean())
        theme.showStock = stock.get<bool>();
    theme.profileBg = ZoneBg::read(value, kProfileGradient, kProfileColor);
    theme.productsBg = ZoneBg::read(value, kProductsGradient, kProductsColor);
    if (const Json& scale = fieldOrNull(value, "font_scale"); scale.is_number())
        theme.fontScale = scale.get<double>();
    if (const Json& announcement = fieldOrNull(value, "announcement"); announcement.is_object()) {
        if (std::optional<QString> text = nonEmptyText(announcement, "text")) {
            theme.announcement = std::move(text);
            if (const Json& ends = fieldOrNull(announcement, "ends_on"); ends.is_string())
                theme.announcementEndsOn = qstr(ends.get<std::string>());
        }
    }
    theme.hours = readHours(fieldOrNull(value, "hours"));
    theme.featured = textItems(fieldOrNull(value, "featured"));
    theme.categoryOrder = textItems(fieldOrNull(value, "category_order"));
    theme.productTags = textEntries(fieldOrNull(value, "product_tags"), false);
    theme.social = textEntries(fieldOrNull(value, "social"), true);
    return theme;
}

// Walks the source keys first, then adds what is left of the fresh object. A source with mode, x
// and profile_color, whose profile became a gradient and which gained a tagline, gives mode, x,
// profile_gradient, tagline: the gradient takes the colour's place and the new key goes last.
Json CatalogTheme::toJson() const {
    Json fresh = canonicalJson(*this);
    if (m_source.empty())
        return fresh;
    // The order the theme came in, its unknown keys where they stood; a zone that changed form takes the
    // place of the form it had.
    Json out = Json::object();
    std::set<std::string> placed;
    for (const auto& [key, value] : m_source.items()) {
        if (!isKnown(key)) {
            out[key] = value;
            continue;
        }
        if (fresh.contains(key)) {
            out[key] = fresh[key];
            placed.insert(key);
        } else if (const char* sibling = siblingOf(key);
                   sibling && fresh.contains(sibling) && !m_source.contains(sibling)) {
            // Reached only when the source lacked the new form. If it held both, the form still in
            // use is placed at its own key and the other one is dropped.
            out[sibling] = fresh[sibling];
            placed.insert(sibling);
        }
    }
    for (const auto& [key, value] : fresh.items())
        if (!placed.count(key))
            out[key] = value;
    return out;
}

// Compares what would be written, so a tagline of "Hola " equals "Hola" and a blank announcement
// equals none.
bool CatalogTheme::sameAs(const CatalogTheme& other) const {
    return toJson().dump() == other.toJson().dump();
}

// The copy's m_source is the written object, not the one first read, so dropped empty keys leave
// no trace in it.
CatalogTheme CatalogTheme::clone() const {
    return fromJson(Json::parse(toJson().dump()));
}

PresetColors PresetColors::fromJson(const Json& value) {
    PresetColors colors;
    const auto read = [&value](const char* key, QColor& into) {
        if (const std::optional<QColor> color = parseHex(jsonText(fieldOrNull(value, key))))
            into = *color;
    };
    if (!value.is_object())
        return colors;
    read("bg", colors.bg);
    read("card", colors.card);
    read("label", colors.label);
    read("muted", colors.muted);
    return colors;
}

CatalogPreset CatalogPreset::fromJson(const Json& object) {
    CatalogPreset preset;
    preset.id = jsonText(fieldOrNull(object, "id"));
    preset.name = jsonText(fieldOrNull(object, "name"));
    preset.accent =
        parseHex(jsonText(fieldOrNull(object, "accent"))).value_or(catalog_colors::kDefaultAccent);
    preset.light = PresetColors::fromJson(fieldOrNull(object, "light"));
    preset.dark = PresetColors::fromJson(fieldOrNull(object, "dark"));
    return preset;
}

std::optional<ResolvedAccent> ResolvedAccent::fromJson(const Json& value) {
    if (!value.is_object())
        return std::nullopt;
    // The accent is not kept in the result: it decides whether there is one, and stands in for
    // each ink that does not parse.
    const std::optional<QColor> accent = parseHex(jsonText(fieldOrNull(value, "accent")));
    if (!accent)
        return std::nullopt;
    ResolvedAccent resolved;
    resolved.inkLight = parseHex(jsonText(fieldOrNull(value, "accent_ink_light"))).value_or(*accent);
    resolved.inkDark = parseHex(jsonText(fieldOrNull(value, "accent_ink_dark"))).value_or(*accent);
    // Only a JSON true counts; a missing key, 1 or "true" gives false.
    resolved.adjusted = fieldOrNull(value, "accent_adjusted") == Json(true);
    return resolved;
}

ThemeBundle ThemeBundle::fromJson(const Json& value, const QList<CatalogPreset>& presets) {
    // The copy lives to the end of the function, which the reference named list below depends on.
    // A value that is no object becomes {}, so each part reads as missing.
    const Json object = value.is_object() ? value : Json::object();
    ThemeBundle bundle;
    bundle.theme = CatalogTheme::fromJson(fieldOrNull(object, "theme"));
    bundle.resolved = ResolvedAccent::fromJson(fieldOrNull(object, "resolved"));
    const Json& list = fieldOrNull(object, "presets");
    if (list.is_array()) {
        for (const Json& item : list)
            if (item.is_object())
                bundle.presets.append(CatalogPreset::fromJson(item));
    } else {
        bundle.presets = presets;
    }
    return bundle;
}

} // namespace verallo

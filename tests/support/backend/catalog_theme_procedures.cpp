/*
 * Lets tests read and store the look of a shop's public catalogue. setCatalogTheme passes the
 * theme through requireTheme, which throws a refusal naming the key at fault, and stores it only
 * when each check has passed. Both it and getCatalogTheme answer through bundleOf, which adds the
 * accent colours worked out for light and dark pages and the list of presets. catalogThemePresets
 * is the common source: it decides which palettes are accepted, which accent applies by default
 * and which page colours the contrast is measured against.
 */
#include "support/backend/catalog_theme_procedures.h"

#include "support/backend/business_rows.h"
#include "support/backend/catalog_procedures.h"
#include "support/backend/test_backend.h"

#include <QDate>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

namespace verallo {

namespace {

// A refusal naming the key at fault, the details as the server's functions send them: JSON text.
RpcError refused(const char* code, const std::string& field = {}) {
    Json body{{"message", code}, {"code", "P0001"}, {"details", nullptr}, {"hint", nullptr}};
    // `details` is a string that itself holds JSON, such as {"field":"accent"}, so a reader has to
    // parse it a second time. Without a field it stays null, as when the theme as a whole is not
    // an object.
    if (!field.empty())
        body["details"] = Json{{"field", field}}.dump();
    return RpcError(400, std::move(body));
}

// Channels run from 0 to 1, not to 255; the default is white.
struct Rgb {
    double r = 1, g = 1, b = 1;
};

// Only six upper-case hex digits after "#" are a colour: "#0a6cff" and "#FFF" give nothing. hexOf
// writes the same form, so its results can be read back here.
std::optional<Rgb> rgbOf(const Json& value) {
    static const QRegularExpression pattern(QStringLiteral("^#[0-9A-F]{6}$"));
    if (!value.is_string())
        return std::nullopt;
    const QString text = qstr(value.get<std::string>());
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    // "#0A6CFF" becomes 10/255 = 0.039, 108/255 = 0.424 and 1.
    return Rgb{text.mid(1, 2).toInt(nullptr, 16) / 255.0, text.mid(3, 2).toInt(nullptr, 16) / 255.0,
               text.mid(5, 2).toInt(nullptr, 16) / 255.0};
}

// The relative luminance of WCAG, from 0 for black to 1 for white. Each channel is made linear
// before weighting, because sRGB values do not grow in step with light.
double luminanceOf(const Rgb& c) {
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

// The WCAG contrast ratio. The lighter colour goes on top whichever argument it is, so the order
// does not matter, and the result runs from 1 for equal colours to (1 + 0.05) / (0 + 0.05) = 21
// for black on white.
double contrastOf(const Rgb& a, const Rgb& b) {
    const double la = luminanceOf(a), lb = luminanceOf(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Rounds each channel to the nearest of 255 steps and pads it to two digits, so 10 gives "0A" and
// not "A", which would shift the digits after it.
std::string hexOf(const Rgb& c) {
    const auto pair = [](double v) {
        return QStringLiteral("%1").arg(qBound(0, int(std::lround(v * 255)), 255), 2, 16, QLatin1Char('0'));
    };
    return sstr((QLatin1Char('#') + pair(c.r) + pair(c.g) + pair(c.b)).toUpper());
}

// The accent moved a tenth of the way towards black or white until it reads on the page.
Rgb readableOn(Rgb ink, const Rgb& page) {
    const double target = luminanceOf(page) > 0.5 ? 0 : 1;
    // Stops at the first step that reaches 4.5, which keeps the ink close to the chosen accent.
    // "#E8590C" on "#FFF8F1" starts at about 3.4, reaches 4.1 after one step and 4.9 after two,
    // and ends as "#BC480A". The limit of 20 bounds the loop, since each step covers only a tenth
    // of the distance left and black or white is approached but not met.
    for (int step = 0; step < 20 && contrastOf(ink, page) < 4.5; ++step)
        ink = {0.9 * ink.r + 0.1 * target, 0.9 * ink.g + 0.1 * target, 0.9 * ink.b + 0.1 * target};
    return ink;
}

Json preset(const char* id, const char* name, const char* accent, Json light, Json dark) {
    return Json{{"id", id},
                {"name", name},
                {"accent", accent},
                {"light", std::move(light)},
                {"dark", std::move(dark)}};
}

Json page(const char* bg, const char* card, const char* label, const char* muted) {
    return Json{{"bg", bg}, {"card", card}, {"label", label}, {"muted", muted}};
}

// The result refers into `presets`, which must outlive it. An unknown palette falls back to the
// first entry, so the order in catalogThemePresets matters.
const Json& presetOf(const Json& presets, const Json& palette) {
    for (const Json& item : presets)
        if (item["id"] == palette)
            return item;
    return presets[0];
}

Json bundleOf(const Json& stored) {
    const Json presets = catalogThemePresets();
    // A theme that was not set, or is not an object, is answered as an empty one, and the defaults
    // below then apply.
    const Json theme = stored.is_object() ? stored : Json::object();
    const Json& chosen = presetOf(presets, theme.value("palette", Json("clasico")));
    // The theme's own accent wins over that of the palette. The argument of value_or is evaluated
    // either way, so the preset's accent must be a valid colour even when it is not used.
    const Rgb accent = rgbOf(theme.value("accent", Json())).value_or(*rgbOf(chosen["accent"]));
    const Rgb light = readableOn(accent, *rgbOf(chosen["light"]["bg"]));
    const Rgb dark = readableOn(accent, *rgbOf(chosen["dark"]["bg"]));
    // The inks are compared with the accent as hex text, so accent_adjusted is true only for a
    // change that survives rounding. In the example above the light ink differs, while the dark
    // page already gives "#E8590C" about 5.2 and leaves it alone; one difference is enough.
    const std::string accentHex = hexOf(accent);
    return Json{{"theme", theme},
                {"resolved",
                 {{"accent", accentHex},
                  {"accent_ink_light", hexOf(light)},
                  {"accent_ink_dark", hexOf(dark)},
                  {"accent_adjusted", hexOf(light) != accentHex || hexOf(dark) != accentHex}}},
                {"presets", presets}};
}

// An absent key passes, since a theme need not set everything. A key present with null is refused,
// because null is not one of the texts.
void requireChoice(const Json& theme, const char* key, std::initializer_list<const char*> values) {
    if (!theme.contains(key))
        return;
    const Json& value = theme[key];
    if (!value.is_string() ||
        std::none_of(values.begin(), values.end(), [&value](const char* v) { return value == v; }))
        throw refused("INVALID_THEME", key);
}

// A text shown on the public page: at most `max` characters, screened.
void requirePublicText(const Json& value, const char* key, int max) {
    // Also catches a missing announcement text, which arrives here as null. Unlike the texts of
    // the catalogue settings, this one is not trimmed: outer spaces count towards the limit and an
    // outer line break is refused.
    if (!value.is_string())
        throw refused("INVALID_THEME", key);
    const QString text = qstr(value.get<std::string>());
    if (text.size() > max)
        throw refused("TEXT_TOO_LONG", key);
    if (!catalogPublicText(text))
        throw refused("INVALID_TEXT", key);
}

void requireImage(const Json& theme, const char* key, const QString& business, TestBackend& backend) {
    if (!theme.contains(key))
        return;
    const Json& value = theme[key];
    if (!value.is_string())
        throw refused("INVALID_IMAGE_URL", key);
    const QUrl url(qstr(value.get<std::string>()), QUrl::StrictMode);
    const QString prefix = QStringLiteral("/storage/v1/object/public/productos/");
    // path() gives the decoded path, so the tests below see ".." even where the link wrote the
    // dots percent-encoded.
    const QString path = url.path();
    if (!url.isValid() || !url.userInfo().isEmpty() || !path.startsWith(prefix))
        throw refused("INVALID_IMAGE_URL", key);
    // What follows the bucket's prefix: ".../productos/b1/brand/logo.png" gives
    // "b1/brand/logo.png". It must lie in the brand folder of this very business and exist in the
    // backend's storage, so an image has to be uploaded before a theme can name it.
    const QString object = path.mid(prefix.size());
    if (!object.startsWith(business + QStringLiteral("/brand/")) || object.contains(QLatin1String("..")) ||
        !backend.object(object))
        throw refused("INVALID_IMAGE_URL", key);
}

// Checks that text can be read on a coloured zone, given as a gradient or as one colour. With both
// keys present only the gradient is examined, and a refusal names the key that was used. A theme
// with neither passes.
void requireZone(const Json& theme, const char* gradientKey, const char* colorKey) {
    std::vector<Rgb> shades;
    const char* key = nullptr;
    if (theme.contains(gradientKey)) {
        key = gradientKey;
        const Json& gradient = theme[gradientKey];
        if (!gradient.is_object())
            throw refused("INVALID_THEME", gradientKey);
        for (const char* end : {"from", "to"}) {
            const std::optional<Rgb> shade = rgbOf(gradient.value(end, Json()));
            if (!shade)
                throw refused("INVALID_COLOR", gradientKey);
            shades.push_back(*shade);
        }
    } else if (theme.contains(colorKey)) {
        key = colorKey;
        const std::optional<Rgb> shade = rgbOf(theme[colorKey]);
        if (!shade)
            throw refused("INVALID_COLOR", colorKey);
        shades.push_back(*shade);
    }
    if (!key)
        return;
    const auto worst = [&shades](const Rgb& ink) {
        // 21 is the greatest contrast there is, so the first shade replaces it or equals it.
        double lowest = 21;
        for (const Rgb& shade : shades)
            lowest = std::min(lowest, contrastOf(ink, shade));
        return lowest;
    };
    // One ink, white or "#1C1C1E", must reach 3 on both ends of a gradient. From white to black,
    // white ink has 1 on the white end and the dark ink about 1.2 on the black end, so it is
    // refused although each end alone would pass. A single colour cannot fail: whatever its
    // luminance, one of the two inks reaches 3 on it.
    if (std::max(worst(Rgb{1, 1, 1}), worst(*rgbOf(Json("#1C1C1E")))) < 3)
        throw refused("LOW_CONTRAST", key);
}

// Two digits are required for the hour, so "9:00" fails. "24:00" is let in so that a day can close
// at midnight.
bool isDayTime(const Json& value) {
    static const QRegularExpression pattern(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]$|^24:00$"));
    return value.is_string() && pattern.match(qstr(value.get<std::string>())).hasMatch();
}

void requireHours(const Json& theme) {
    if (!theme.contains("hours"))
        return;
    const Json& hours = theme["hours"];
    if (!hours.is_object())
        throw refused("INVALID_HOURS", "hours");
    for (const auto& [day, pair] : hours.items()) {
        static const std::set<std::string> days{"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
        if (!days.count(day))
            throw refused("INVALID_HOURS", "hours");
        // Null is accepted for a day without times, as the demo shop has on Sunday. A day may also
        // be left out.
        if (pair.is_null())
            continue;
        // The times are compared as text, which works because isDayTime has fixed their width; it
        // also runs first, so both keys are known to exist when they are indexed. "09:00" to
        // "18:00" passes. Equal times and hours past midnight, such as "20:00" to "02:00", are
        // refused, and "24:00" can only be a closing time because nothing sorts after it.
        if (!pair.is_object() || !isDayTime(pair.value("open", Json())) ||
            !isDayTime(pair.value("close", Json())) ||
            !(pair["close"].get<std::string>() > pair["open"].get<std::string>()))
            throw refused("INVALID_HOURS", "hours");
    }
}

bool ownsProduct(TestBackend& backend, const QString& business, const Json& id) {
    for (const Json& product : backend.table(QStringLiteral("products")))
        if (product.value("id", Json()) == id && product.value("business_id", Json()) == sstr(business))
            return true;
    return false;
}

void requireProducts(const Json& theme, const QString& business, TestBackend& backend) {
    if (theme.contains("featured")) {
        const Json& featured = theme["featured"];
        if (!featured.is_array())
            throw refused("INVALID_THEME", "featured");
        if (featured.size() > 6)
            throw refused("TOO_MANY_FEATURED", "featured");
        for (const Json& id : featured)
            if (!id.is_string() || !ownsProduct(backend, business, id))
                throw refused("PRODUCT_NOT_FOUND", "featured");
    }
    if (theme.contains("product_tags")) {
        const Json& tags = theme["product_tags"];
        if (!tags.is_object() || tags.size() > 60)
            throw refused("INVALID_THEME", "product_tags");
        // The tags are keyed by product id, so a product carries one tag at most. A value that is
        // not text equals none of the three and is refused with the rest.
        for (const auto& [id, tag] : tags.items()) {
            if (tag != "new" && tag != "sale" && tag != "best")
                throw refused("INVALID_THEME", "product_tags");
            if (!ownsProduct(backend, business, Json(id)))
                throw refused("PRODUCT_NOT_FOUND", "product_tags");
        }
    }
    // The names need only be text; they are not compared with the categories of the products.
    if (theme.contains("category_order")) {
        const Json& order = theme["category_order"];
        if (!order.is_array() || order.size() > 200 ||
            std::any_of(order.begin(), order.end(), [](const Json& name) { return !name.is_string(); }))
            throw refused("INVALID_THEME", "category_order");
    }
}

void requireMessage(const Json& theme) {
    if (!theme.contains("wa_message"))
        return;
    const Json& value = theme["wa_message"];
    if (!value.is_string())
        throw refused("INVALID_THEME", "wa_message");
    const QString message = qstr(value.get<std::string>());
    if (message.size() > 300)
        throw refused("TEXT_TOO_LONG", "wa_message");
    // Captures whatever stands between "{" and the next "}". Names are compared with their case,
    // so "{Pedido}" and "{}" are refused as unknown, while a "{" that is not closed is plain text.
    static const QRegularExpression placeholder(QStringLiteral("\\{([^}]*)\\}"));
    bool order = false;
    for (auto it = placeholder.globalMatch(message); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (name == QLatin1String("pedido"))
            order = true;
        else if (name != QLatin1String("negocio") && name != QLatin1String("total"))
            throw refused("INVALID_WA_TEMPLATE", "wa_message");
    }
    // "{pedido}" is the one placeholder a message cannot do without; "{negocio}" and "{total}" are
    // optional.
    if (!order)
        throw refused("INVALID_WA_TEMPLATE", "wa_message");
    // Looks only for "<" and ">" and does not use catalogPublicText, which would refuse line
    // breaks. Messages may have them, as the demo theme's does.
    if (message.contains(QLatin1Char('<')) || message.contains(QLatin1Char('>')))
        throw refused("INVALID_TEXT", "wa_message");
}

void requireSocial(const Json& theme) {
    if (!theme.contains("social"))
        return;
    const Json& social = theme["social"];
    if (!social.is_object())
        throw refused("INVALID_URL", "social");
    // Hosts must match one of these exactly, so another subdomain of the same network needs its
    // own entry.
    const std::map<std::string, QStringList> hosts{
        {"instagram", {QStringLiteral("instagram.com"), QStringLiteral("www.instagram.com")}},
        {"facebook",
         {QStringLiteral("facebook.com"), QStringLiteral("www.facebook.com"),
          QStringLiteral("m.facebook.com"), QStringLiteral("web.facebook.com"), QStringLiteral("fb.com"),
          QStringLiteral("www.fb.com"), QStringLiteral("fb.me")}},
        {"tiktok", {QStringLiteral("tiktok.com"), QStringLiteral("www.tiktok.com")}}};
    for (const auto& [network, link] : social.items()) {
        const auto allowed = hosts.find(network);
        if (allowed == hosts.end() || !link.is_string())
            throw refused("INVALID_URL", "social");
        const QUrl url(qstr(link.get<std::string>()), QUrl::StrictMode);
        if (!url.isValid() || url.scheme() != QLatin1String("https") || !url.userInfo().isEmpty() ||
            url.port() != -1 || !allowed->second.contains(url.host().toLower()) ||
            url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts).isEmpty())
            throw refused("INVALID_URL", "social");
    }
}

void requireAnnouncement(const Json& theme, TestBackend& backend) {
    if (!theme.contains("announcement"))
        return;
    const Json& announcement = theme["announcement"];
    if (!announcement.is_object())
        throw refused("INVALID_THEME", "announcement");
    requirePublicText(announcement.value("text", Json()), "announcement", 120);
    // An announcement without a last day leaves the key out; a null one is refused as
    // INVALID_DATE. The backend's current day is still accepted.
    if (announcement.contains("ends_on")) {
        const Json& ends = announcement["ends_on"];
        const QDate day = ends.is_string()
                              ? QDate::fromString(qstr(ends.get<std::string>()), QStringLiteral("yyyy-MM-dd"))
                              : QDate();
        if (!day.isValid() || day < backend.clock().now().date())
            throw refused("INVALID_DATE", "announcement");
    }
}

// The whole theme, as the server checks it before storing anything.
void requireTheme(const Json& theme, const QString& business, TestBackend& backend) {
    if (!theme.is_object())
        throw refused("INVALID_THEME");
    if (theme.contains("palette")) {
        const Json& palette = theme["palette"];
        const Json presets = catalogThemePresets();
        // Stricter than presetOf: an unknown palette is refused here before it is stored, while
        // reading one falls back to the first preset.
        if (!palette.is_string() || std::none_of(presets.begin(), presets.end(),
                                                 [&palette](const Json& p) { return p["id"] == palette; }))
            throw refused("INVALID_THEME", "palette");
    }
    requireChoice(theme, "mode", {"light", "dark", "auto"});
    if (theme.contains("accent") && !rgbOf(theme["accent"]))
        throw refused("INVALID_COLOR", "accent");
    requireChoice(theme, "layout", {"list", "grid2", "large"});
    requireChoice(theme, "corners", {"straight", "soft", "round"});
    requireChoice(theme, "font", {"sans", "serif", "rounded"});
    if (theme.contains("font_scale")) {
        const Json& scale = theme["font_scale"];
        static constexpr std::array<double, 3> kScales{1.0, 1.1, 1.25};
        // The type is tested first, because get<double> would throw its own error on a text. The
        // small tolerance keeps a rounding difference in 1.1, which has no exact binary form, from
        // being refused.
        if (!scale.is_number() || std::none_of(kScales.begin(), kScales.end(), [&scale](double s) {
                return std::abs(scale.get<double>() - s) < 1e-9;
            }))
            throw refused("INVALID_THEME", "font_scale");
    }
    requireImage(theme, "cover_url", business, backend);
    requireImage(theme, "logo_url", business, backend);
    if (theme.contains("tagline"))
        requirePublicText(theme["tagline"], "tagline", 80);
    requireAnnouncement(theme, backend);
    requireHours(theme);
    requireProducts(theme, business, backend);
    requireMessage(theme);
    requireSocial(theme);
    if (theme.contains("show_stock") && !theme["show_stock"].is_boolean())
        throw refused("INVALID_THEME", "show_stock");
    requireZone(theme, "profile_gradient", "profile_color");
    requireZone(theme, "products_gradient", "products_color");
}

Json getCatalogTheme(const Json& params, const RequestContext& context) {
    const Json& business = administeredBusiness(params, context);
    return bundleOf(business.value("catalog_theme", Json()));
}

Json setCatalogTheme(const Json& params, const RequestContext& context) {
    Json& business = administeredBusiness(params, context);
    const Json theme = params.value("p_theme", Json());
    // A null theme skips the checks and resets the shop's look: null is stored, and the answer
    // carries an empty theme with the first preset's accent.
    if (!theme.is_null())
        requireTheme(theme, qstr(business["id"].get<std::string>()), context.backend);
    // Replaces the stored theme and does not merge, so a caller must send the keys it wants to
    // keep.
    business["catalog_theme"] = theme;
    return bundleOf(theme);
}

} // namespace

// An entry added here at once becomes a palette that requireTheme accepts. The first one is the
// default. Accents and "bg" colours must be "#" and six upper-case digits, because bundleOf uses
// their parsed values without testing them.
Json catalogThemePresets() {
    return Json::array({
        preset("clasico", "Clásico", "#0A6CFF", page("#F5F6F8", "#FFFFFF", "#111418", "#6B7280"),
               page("#0E1116", "#1A1F27", "#F2F4F7", "#9AA3AF")),
        preset("mercado", "Mercado", "#E8590C", page("#FFF8F1", "#FFFFFF", "#2B1A0F", "#8A6A55"),
               page("#1A120C", "#2A1D14", "#FBEFE6", "#C2A48F")),
        preset("natural", "Natural", "#2F9E44", page("#F3F8F2", "#FFFFFF", "#13261A", "#5E7A66"),
               page("#0D1710", "#16241A", "#E9F5EC", "#93B09B")),
        preset("dulce", "Dulce", "#D6336C", page("#FFF5F8", "#FFFFFF", "#33121F", "#93647A"),
               page("#1C0F15", "#2B1720", "#FCE9F0", "#C99AAE")),
        preset("elegante", "Elegante", "#495057", page("#F8F7F4", "#FFFFFF", "#1C1C1E", "#77736B"),
               page("#121212", "#1E1E1E", "#F1EFEA", "#A19D95")),
        preset("noche", "Noche", "#7048E8", page("#F4F2FD", "#FFFFFF", "#1A1433", "#6D6691"),
               page("#0F0C1D", "#1A1630", "#EEEBFF", "#A49EC9")),
    });
}

void seedDemoCatalogTheme(TestBackend& backend, const QString& businessId) {
    Json featured = Json::array();
    // Takes the first three products of the shop shown in the catalogue; one without the
    // show_in_catalog column counts as shown. The products must be seeded before this call.
    for (const Json& product : backend.table(QStringLiteral("products")))
        if (product.value("business_id", Json()) == sstr(businessId) &&
            product.value("show_in_catalog", Json(true)) == Json(true) && featured.size() < 3)
            featured.push_back(product["id"]);
    // Stored below without passing through requireTheme, so a change here has to keep to its rules
    // by hand.
    Json theme{{"palette", "mercado"},
               {"layout", "grid2"},
               {"tagline", "Lo fresco del barrio, a tu puerta"},
               {"announcement", {{"text", "Envío gratis en el Vedado los sábados"}}},
               {"hours", Json::object()},
               {"wa_message", "Hola {negocio}, quiero hacer este pedido:\n{pedido}\nTotal: {total}"},
               {"social", {{"instagram", "https://instagram.com/bodegaelsol"}}}};
    for (const char* day : {"mon", "tue", "wed", "thu", "fri"})
        theme["hours"][day] = Json{{"open", "09:00"}, {"close", "18:00"}};
    theme["hours"]["sat"] = Json{{"open", "09:00"}, {"close", "14:00"}};
    theme["hours"]["sun"] = nullptr;
    // A shop with no shown products gets neither key, and there is then no first product to tag.
    if (!featured.empty()) {
        theme["featured"] = featured;
        theme["product_tags"] = Json{{featured[0].get<std::string>(), "best"}};
    }
    for (Json& business : backend.table(QStringLiteral("businesses")))
        if (business.value("id", Json()) == sstr(businessId))
            business["catalog_theme"] = theme;
}

void installCatalogThemeProcedures(TestBackend& backend) {
    backend.registerProcedure(QStringLiteral("get_catalog_theme"), ProcedureParams{{"p_business"}},
                              getCatalogTheme, Access::Admin);
    // p_theme is a required name, so going back to the default look takes an explicit null.
    backend.registerProcedure(QStringLiteral("set_catalog_theme"), ProcedureParams{{"p_business", "p_theme"}},
                              setCatalogTheme, Access::Admin);
}

} // namespace verallo

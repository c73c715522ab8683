/*
 * Checks a catalogue theme on the device, puts refusals from the server into words for the user,
 * and holds the rules for colours, hours, social links and the WhatsApp message. validateTheme
 * draws on the colour, time and link helpers and gathers one message per key, which themeErrorOf
 * looks up. themeError takes the other path, from a caught exception to a text. The colour
 * functions share one luminance formula, and the time functions share the two-digit text form that
 * lets times compare as texts. Between calls only constant tables and compiled patterns are kept.
 */
#include "features/catalog_design/data/theme_rules.h"

#include "app/errors/friendly_error.h"
#include "core/backend/backend_errors.h"
#include "features/catalog/data/catalog_records.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <array>
#include <cmath>

namespace verallo {

namespace {

struct Network {
    const char* key;
    const char* label;
    const char* mainHost;
    // Compared whole with the link's host in lower case, so each accepted subdomain needs its own
    // entry.
    QStringList hosts;
    // What a handle, the first part of the path, may look like.
    QRegularExpression pattern;
    // First path parts that are pages of the site and not profiles. Write them in lower case: the
    // candidate is lowered before the lookup.
    QSet<QString> reserved;
    // The handle must follow an "@" in the link; the "@" is cut off before the pattern is tried.
    bool at = false;
};

// Built on the first call and constant afterwards, so the pointers that networkOf hands out stay
// valid.
const std::vector<Network>& networks() {
    static const std::vector<Network> all{
        {"instagram",
         "Instagram",
         "instagram.com",
         {QStringLiteral("instagram.com"), QStringLiteral("www.instagram.com")},
         QRegularExpression(QStringLiteral("^[A-Za-z0-9._]{1,30}$")),
         {QStringLiteral("p"), QStringLiteral("reel"), QStringLiteral("reels"), QStringLiteral("explore"),
          QStringLiteral("stories"), QStringLiteral("accounts"), QStringLiteral("tv"),
          QStringLiteral("direct"), QStringLiteral("about"), QStringLiteral("legal")}},
        {"facebook",
         "Facebook",
         "facebook.com",
         {QStringLiteral("facebook.com"), QStringLiteral("www.facebook.com"),
          QStringLiteral("m.facebook.com"), QStringLiteral("web.facebook.com"), QStringLiteral("fb.com"),
          QStringLiteral("www.fb.com"), QStringLiteral("fb.me")},
         QRegularExpression(QStringLiteral("^[A-Za-z0-9.\\-]{1,50}$")),
         {QStringLiteral("profile.php"), QStringLiteral("pages"),
          QStringLiteral("groups"),      QStringLiteral("watch"),
          QStringLiteral("share"),       QStringLiteral("sharer"),
          QStringLiteral("sharer.php"),  QStringLiteral("people"),
          QStringLiteral("events"),      QStringLiteral("marketplace"),
          QStringLiteral("login"),       QStringLiteral("hashtag"),
          QStringLiteral("story.php"),   QStringLiteral("photo"),
          QStringLiteral("photo.php"),   QStringLiteral("permalink.php"),
          QStringLiteral("dialog"),      QStringLiteral("plugins"),
          QStringLiteral("p"),           QStringLiteral("reel"),
          QStringLiteral("gaming")}},
        {"tiktok",
         "TikTok",
         "tiktok.com",
         {QStringLiteral("tiktok.com"), QStringLiteral("www.tiktok.com")},
         QRegularExpression(QStringLiteral("^[A-Za-z0-9._]{1,24}$")),
         {},
         true},
    };
    return all;
}

// Keys match exactly, including case; null for a network that is not in the table.
const Network* networkOf(const QString& key) {
    for (const Network& network : networks())
        if (key == QLatin1String(network.key))
            return &network;
    return nullptr;
}

// The link as a secure address on one of the network's hosts, without user or port; none otherwise.
std::optional<QUrl> networkUrl(const Network& network, const QString& link) {
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || !url.userInfo().isEmpty() ||
        url.port() != -1)
        return std::nullopt;
    if (!network.hosts.contains(url.host().toLower()))
        return std::nullopt;
    return url;
}

QStringList segmentsOf(const QUrl& url) {
    // Empty parts are dropped, so "/mitienda/" and "//mitienda" both give just "mitienda". The
    // query is not part of the path.
    return url.path(QUrl::FullyDecoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// Keeps one message per key: a later one replaces the earlier text in its old position. The order
// of the checks in validateTheme therefore decides which message the user sees.
void putError(ThemeErrors& errors, const QString& key, const QString& message) {
    for (auto& entry : errors)
        if (entry.first == key) {
            entry.second = message;
            return;
        }
    errors.append({key, message});
}

// Channels from 0 to 1, held as doubles so that the repeated blending in inkOn does not round at
// every step.
struct Rgb {
    double r, g, b;
};

Rgb rgbOf(const QColor& color) {
    return {color.redF(), color.greenF(), color.blueF()};
}

// The sRGB curve used by the WCAG relative luminance: a straight line near black, a power above
// it. It expects a channel from 0 to 1, not 0 to 255.
double channelLuminance(double c) {
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminanceOf(const Rgb& c) {
    // The weights add up to 1, so black gives 0 and white gives 1.
    return 0.2126 * channelLuminance(c.r) + 0.7152 * channelLuminance(c.g) + 0.0722 * channelLuminance(c.b);
}

double contrastOf(const Rgb& a, const Rgb& b) {
    const double la = luminanceOf(a), lb = luminanceOf(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. The ratio
    // runs from 1 for equal luminance to 21 for black on white: 1.05 / 0.05.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A time of the hours: "HH:MM" with a real hour and minute, or "24:00" for closing at midnight.
bool isDayTime(const QString& text) {
    if (!isHhmm(text))
        return false;
    // The form was checked first, so both conversions read plain digits. "24:00" passes, "24:30"
    // and "12:60" do not.
    const int hour = text.left(2).toInt(), minute = text.mid(3, 2).toInt();
    return (hour < 24 && minute < 60) || (hour == 24 && minute == 0);
}

// The fields of the theme that a refusal may name, and how the messages name them.
const std::map<QString, QString>& fieldLabels() {
    static const std::map<QString, QString> labels{
        {QStringLiteral("tagline"), QStringLiteral("el eslogan")},
        {QStringLiteral("announcement"), QStringLiteral("el anuncio")},
        {QStringLiteral("wa_message"), QStringLiteral("el mensaje de WhatsApp")},
        {QStringLiteral("cover_url"), QStringLiteral("la portada")},
        {QStringLiteral("logo_url"), QStringLiteral("el logo")},
        {QStringLiteral("accent"), QStringLiteral("el color")},
        {QStringLiteral("hours"), QStringLiteral("el horario")},
        {QStringLiteral("featured"), QStringLiteral("los destacados")},
        {QStringLiteral("product_tags"), QStringLiteral("las etiquetas")},
        {QStringLiteral("category_order"), QStringLiteral("el orden de categorías")},
        {QStringLiteral("social"), QStringLiteral("las redes")},
        {QStringLiteral("profile_gradient"), QStringLiteral("el fondo del perfil")},
        {QStringLiteral("profile_color"), QStringLiteral("el fondo del perfil")},
        {QStringLiteral("products_gradient"), QStringLiteral("el fondo de los productos")},
        {QStringLiteral("products_color"), QStringLiteral("el fondo de los productos")},
        {QStringLiteral("font_scale"), QStringLiteral("el tamaño de letra")},
    };
    return labels;
}

// The place a refusal names: the text "field" of its details, which may arrive as JSON text.
std::optional<QString> refusedLabel(const PostgrestException& refused) {
    std::optional<Json> details = refused.details();
    if (!details)
        return std::nullopt;
    if (details->is_string()) {
        // Parsing without exceptions: text that is not JSON gives a discarded value, `details`
        // stays a string, and the object check below ends with no label.
        Json decoded = Json::parse(details->get<std::string>(), nullptr, false);
        if (!decoded.is_discarded())
            details = std::move(decoded);
    }
    if (!details->is_object())
        return std::nullopt;
    const auto field = details->find("field");
    if (field == details->end() || !field->is_string())
        return std::nullopt;
    // A field missing from the table gives no label, and the message then stays general.
    const auto label = fieldLabels().find(qstr(field->get<std::string>()));
    if (label == fieldLabels().end())
        return std::nullopt;
    return label->second;
}

} // namespace

// Runs through all the fields instead of stopping at the first error, so several controls can show
// their message at once. An empty result means that no check objected.
ThemeErrors validateTheme(const CatalogTheme& theme) {
    ThemeErrors errors;
    // The accent must already be in its normal form: "#0e8f6b" is a usable colour but is reported
    // here, because it normalises to "#0E8F6B".
    if (theme.accent && normalizeHex(*theme.accent) != *theme.accent)
        putError(errors, QStringLiteral("accent"),
                 QStringLiteral("Ese color no sirve. Usa el formato #0E8F6B."));

    // Spaces at the ends do not count towards the limit. The size is in UTF-16 units, so most
    // emoji count as two or more.
    const QString tagline = theme.tagline.value_or(QString()).trimmed();
    if (tagline.size() > kMaxTagline)
        putError(errors, QStringLiteral("tagline"),
                 QStringLiteral("El eslogan es muy largo (máximo 80 letras)."));
    // A tagline that is both too long and has a forbidden sign ends up with this message, since it
    // shares the key.
    if (!isPublicText(tagline))
        putError(errors, QStringLiteral("tagline"),
                 QStringLiteral("El eslogan no puede llevar los signos < o >."));

    const QString announcement = theme.announcement.value_or(QString()).trimmed();
    if (announcement.size() > kMaxAnnouncement)
        putError(errors, QStringLiteral("announcement"),
                 QStringLiteral("El anuncio es muy largo (máximo 120 letras)."));
    if (!isPublicText(announcement))
        putError(errors, QStringLiteral("announcement"),
                 QStringLiteral("El anuncio no puede llevar los signos < o >."));
    static const QRegularExpression datePattern(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    // This checks the shape of the date, not the calendar. It uses the key of the announcement
    // text and replaces an error found there.
    if (theme.announcementEndsOn && !datePattern.match(*theme.announcementEndsOn).hasMatch())
        putError(errors, QStringLiteral("announcement"), QStringLiteral("La fecha del anuncio no sirve."));

    if (theme.hours) {
        for (size_t day = 0; day < theme.hours->size(); ++day) {
            const std::optional<DayHours>& pair = (*theme.hours)[day];
            // A day without a pair is a closed day and needs no times.
            if (!pair)
                continue;
            // Times compare as texts, which orders them only in the two-digit form ("9:00" sorts after
            // "18:00"): a time in any other form is refused as such.
            if (!isDayTime(pair->open) || !isDayTime(pair->close)) {
                putError(errors, QStringLiteral("hours"),
                         dayNames()[day] + QStringLiteral(": escribe las horas como 09:00."));
                // Stops at the first bad day. Going on would let a later day overwrite the message
                // under the shared key.
                break;
            }
            // Equal times are refused, and so are hours that run past midnight, such as 18:00 to
            // 02:00. Closing at "24:00" passes because it sorts after every earlier time; opening
            // at "24:00" fails because nothing sorts after it.
            if (!(pair->close > pair->open)) {
                putError(errors, QStringLiteral("hours"),
                         dayNames()[day] +
                             QStringLiteral(": la hora de cerrar debe ser después de la de abrir."));
                break;
            }
        }
    }

    if (theme.featured.size() > kMaxFeatured)
        putError(errors, QStringLiteral("featured"), QStringLiteral("Puedes destacar hasta 6 productos."));
    // The key is "tags", the name to pass to themeErrorOf.
    if (theme.productTags.size() > kMaxProductTags)
        putError(errors, QStringLiteral("tags"), QStringLiteral("Son demasiadas etiquetas (máximo 60)."));

    const QString message = theme.waMessage.value_or(QString()).trimmed();
    // An empty message is valid; the placeholder rules apply once something is written.
    if (!message.isEmpty()) {
        if (message.size() > kMaxWaMessage) {
            putError(errors, QStringLiteral("wa_message"),
                     QStringLiteral("El mensaje es muy largo (máximo 300 letras)."));
        } else {
            static const QRegularExpression placeholder(QStringLiteral("\\{([^}]*)\\}"));
            QSet<QString> names;
            // Collects the names between braces: "Hola {negocio}: {pedido}" gives negocio and
            // pedido. Spaces count, so "{ pedido }" is another name and does not stand in for
            // {pedido}.
            for (auto it = placeholder.globalMatch(message); it.hasNext();)
                names.insert(it.next().captured(1));
            const QSet<QString> allowed{QStringLiteral("negocio"), QStringLiteral("pedido"),
                                        QStringLiteral("total")};
            // One message at most, in this order: {pedido} missing, an unknown name, a forbidden
            // sign. The other two allowed names are optional.
            if (!names.contains(QStringLiteral("pedido")))
                putError(errors, QStringLiteral("wa_message"),
                         QStringLiteral("Falta {pedido}: ahí va la lista de productos y el total."));
            else if (!(names - allowed).isEmpty())
                putError(errors, QStringLiteral("wa_message"),
                         QStringLiteral("Solo puedes usar {negocio}, {pedido} y {total}."));
            else if (message.contains(QLatin1Char('<')) || message.contains(QLatin1Char('>')))
                putError(errors, QStringLiteral("wa_message"),
                         QStringLiteral("El mensaje no puede llevar los signos < o >."));
        }
    }

    for (const auto& [network, link] : theme.social) {
        // Facebook gets a second chance because pages without a handle, such as "profile.php" with
        // an id, are refused by socialHandle. An unknown network or an empty link fails both, so a
        // removed link must leave the map rather than stay as empty text.
        if (socialHandle(network, link) || (network == QLatin1String("facebook") && fbPageLink(link)))
            continue;
        putError(errors, QStringLiteral("social"),
                 QStringLiteral("El enlace de ") + networkLabel(network) +
                     QStringLiteral(" no sirve. Pega el enlace de tu perfil, por ejemplo ") +
                     socialExample(network) + QLatin1Char('.'));
    }
    return errors;
}

std::optional<QString> themeErrorOf(const ThemeErrors& errors, const QString& key) {
    for (const auto& [name, message] : errors)
        if (name == key)
            return message;
    return std::nullopt;
}

// Rethrows the exception to learn its type, so `error` must not be null. A server refusal with a
// code listed here gets its own text; an unlisted code leaves the try block and ends in
// friendlyError like any other exception.
QString themeError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const PostgrestException& refused) {
        const std::optional<QString> label = refusedLabel(refused);
        // A piece to put inside a sentence, such as " en el eslogan"; empty when the refusal names
        // no known field.
        const QString in = label ? QStringLiteral(" en ") + *label : QString();
        const QString code = refused.message();
        if (code == QLatin1String("INVALID_THEME"))
            return QStringLiteral("Hay algo en el diseño que el catálogo no acepta") + in +
                   QStringLiteral(". Revisa lo último que cambiaste o restablece el diseño.");
        // Builds its own piece from the label, because this sentence needs "sobre" instead of
        // "en".
        if (code == QLatin1String("LOW_CONTRAST"))
            return QStringLiteral("Con esos colores no se lee bien el texto") +
                   (label ? QStringLiteral(" sobre ") + *label : QString()) +
                   QStringLiteral(". Prueba colores más claros o más oscuros, o dos colores más parecidos.");
        if (code == QLatin1String("INVALID_COLOR"))
            return QStringLiteral("Ese color no sirve. Elige otro de la rejilla o escribe uno como #0E8F6B.");
        if (code == QLatin1String("INVALID_TEXT"))
            return QStringLiteral("Hay un texto con signos que no se pueden usar") + in +
                   QStringLiteral(" (< o >). Quítalos.");
        if (code == QLatin1String("TEXT_TOO_LONG"))
            return QStringLiteral("Hay un texto demasiado largo") + in +
                   QStringLiteral(". Acórtalo un poco.");
        if (code == QLatin1String("INVALID_IMAGE_URL"))
            return QStringLiteral("Esa imagen no sirve") + in +
                   QStringLiteral(". Sube otra foto desde aquí mismo.");
        if (code == QLatin1String("INVALID_URL"))
            return QStringLiteral(
                "Un enlace de tus redes no sirve. Pega el enlace de tu perfil de Instagram, "
                "Facebook o TikTok.");
        if (code == QLatin1String("INVALID_DATE"))
            return QStringLiteral("La fecha del anuncio no sirve. Elige otra.");
        if (code == QLatin1String("INVALID_HOURS"))
            return QStringLiteral("El horario no sirve: la hora de cerrar debe ser después de la de abrir.");
        if (code == QLatin1String("TOO_MANY_FEATURED"))
            return QStringLiteral("Puedes destacar hasta 6 productos.");
        if (code == QLatin1String("PRODUCT_NOT_FOUND"))
            return QStringLiteral(
                "Un producto elegido ya no existe. Quítalo de destacados o etiquetas y guarda "
                "otra vez.");
        if (code == QLatin1String("INVALID_WA_TEMPLATE"))
            return QStringLiteral("El mensaje de WhatsApp debe llevar {pedido} y solo puede usar {negocio}, "
                                  "{pedido} y {total}.");
    } catch (...) {
        // Not the server's refusal: the friendly text below says what it was.
    }
    return friendlyError(error);
}

// Takes the handle from the first part of the path and ignores what follows: on TikTok
// "/@mitienda/video/1" gives "mitienda". On Instagram "/p/abc" gives none, as "p" is reserved.
std::optional<QString> socialHandle(const QString& network, const QString& link) {
    const Network* known = networkOf(network);
    if (!known)
        return std::nullopt;
    const std::optional<QUrl> url = networkUrl(*known, link);
    if (!url)
        return std::nullopt;
    // A link without a path gives an empty text here, which the "@" check or the pattern then
    // refuses.
    QString candidate = segmentsOf(*url).value(0);
    if (known->at) {
        if (!candidate.startsWith(QLatin1Char('@')))
            return std::nullopt;
        candidate.remove(0, 1);
    }
    // The reserved names are looked up in lower case, so "Reel" is refused too, while an accepted
    // handle keeps its own case.
    if (!known->pattern.match(candidate).hasMatch() || known->reserved.contains(candidate.toLower()))
        return std::nullopt;
    return candidate;
}

bool fbPageLink(const QString& link) {
    // The lookup is used without a null check, so the "facebook" key must stay in the table.
    const std::optional<QUrl> url = networkUrl(*networkOf(QStringLiteral("facebook")), link);
    if (!url)
        return false;
    const QStringList segments = segmentsOf(*url);
    if (segments.isEmpty())
        return false;
    if (segments[0] == QLatin1String("profile.php")) {
        static const QRegularExpression digits(QStringLiteral("^[0-9]{5,20}$"));
        // A missing id reads as empty text, which fails the pattern.
        return digits.match(QUrlQuery(*url).queryItemValue(QStringLiteral("id"))).hasMatch();
    }
    static const QStringList pages{QStringLiteral("pages"), QStringLiteral("people"), QStringLiteral("share"),
                                   QStringLiteral("p"), QStringLiteral("groups")};
    // Something must follow the section name: "/groups/123" is accepted, "/groups" alone is not.
    return pages.contains(segments[0]) && segments.size() >= 2;
}

QString networkLabel(const QString& network) {
    const Network* known = networkOf(network);
    return known ? QLatin1String(known->label) : network;
}

// An unknown network gets a host made from its key, so the error message still has an example to
// show.
QString socialExample(const QString& network) {
    const Network* known = networkOf(network);
    const QString host = known ? QLatin1String(known->mainHost) : network + QStringLiteral(".com");
    return QStringLiteral("https://") + host +
           (known && known->at ? QStringLiteral("/@") : QStringLiteral("/")) + QStringLiteral("mitienda");
}

// The result is "#" and six upper-case digits. Normalising it again changes nothing, and the
// accent check in validateTheme relies on that.
std::optional<QString> normalizeHex(const QString& text) {
    QString digits = text.trimmed();
    // The "#" is optional, and one is removed wherever it stands; a second one makes the text fail
    // the patterns.
    const qsizetype hash = digits.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        digits.remove(hash, 1);
    static const QRegularExpression hex3(QStringLiteral("^[0-9A-Fa-f]{3}$"));
    static const QRegularExpression hex6(QStringLiteral("^[0-9A-Fa-f]{6}$"));
    if (hex3.match(digits).hasMatch()) {
        QString doubled;
        // The short form repeats each digit: "0a3" becomes "00aa33", and the result is "#00AA33".
        for (const QChar c : digits)
            doubled += QString(2, c);
        digits = doubled;
    }
    if (!hex6.match(digits).hasMatch())
        return std::nullopt;
    return QLatin1Char('#') + digits.toUpper();
}

// Stricter than normalizeHex: no trimming, no short form, and the "#" is required. Either letter
// case is accepted.
std::optional<QColor> parseHex(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    return QColor::fromRgb(text.mid(1, 2).toInt(nullptr, 16), text.mid(3, 2).toInt(nullptr, 16),
                           text.mid(5, 2).toInt(nullptr, 16));
}

QString hexOf(const QColor& color) {
    const auto pair = [](double channel) {
        // Rounds to the nearest of 256 levels and pads to two digits, so 14 becomes "0e", raised
        // to upper case below. Transparency is not written.
        return QStringLiteral("%1").arg(qBound(0, int(std::lround(channel * 255)), 255), 2, 16,
                                        QLatin1Char('0'));
    };
    return (QLatin1Char('#') + pair(color.redF()) + pair(color.greenF()) + pair(color.blueF())).toUpper();
}

double luminance(const QColor& color) {
    return luminanceOf(rgbOf(color));
}

double contrast(const QColor& a, const QColor& b) {
    return contrastOf(rgbOf(a), rgbOf(b));
}

// Moves `color` towards black or white until it reads on `background`, so the ink keeps as much of
// its hue as the contrast allows. A colour that already reads comes back without any blending.
QColor inkOn(const QColor& color, const QColor& background) {
    const Rgb back = rgbOf(background);
    // Light backgrounds pull the ink to black, the others to white.
    const double target = luminanceOf(back) > 0.5 ? 0.0 : 1.0;
    Rgb ink = rgbOf(color);
    // The limit ends the loop whether or not the contrast was reached. After 20 steps about 12% of
    // the original colour is left (0.9 to the power of 20).
    for (int step = 0; step < 20; ++step) {
        if (contrastOf(ink, back) >= kReadableContrast)
            break;
        // Each step goes a tenth of the remaining way: 0.5 becomes 0.45 towards black or 0.55
        // towards white.
        ink = {0.9 * ink.r + 0.1 * target, 0.9 * ink.g + 0.1 * target, 0.9 * ink.b + 0.1 * target};
    }
    return QColor::fromRgbF(float(ink.r), float(ink.g), float(ink.b));
}

// The leading zeros make texts sort like times, which the comparison in openNow needs: 9:05 gives
// "09:05".
QString hhmm(const QTime& time) {
    return QStringLiteral("%1:%2")
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'));
}

// Three answers: none when the theme has no hours, false on a closed day, otherwise whether `now`
// lies within the day's hours.
std::optional<bool> openNow(const std::optional<WeekHours>& hours, const QDateTime& now) {
    if (!hours)
        return std::nullopt;
    // Qt numbers the days from 1 for Monday to 7 for Sunday, so index 0 is Monday. `now` must be
    // valid, since an invalid date has day 0.
    const std::optional<DayHours>& today = (*hours)[size_t(now.date().dayOfWeek() - 1)];
    if (!today)
        return false;
    const QString t = hhmm(now.time());
    // The opening minute counts and the closing one does not: with 09:00 to 18:00, 09:00 is open
    // and 18:00 is closed. A close of "24:00" keeps the shop open through 23:59.
    return today->open <= t && t < today->close;
}

// Checks the form alone, so "99:99" passes; isDayTime and pickerStart look at the values.
bool isHhmm(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{2}:[0-9]{2}$"));
    return pattern.match(text).hasMatch();
}

QTime pickerStart(const QString& stored, bool open) {
    const QTime fallback = open ? QTime(9, 0) : QTime(18, 0);
    if (!isHhmm(stored))
        return fallback;
    // QTime has no hour 24, so a stored "24:00" opens the picker at 23:00. Minutes past 59 lead to
    // the fallback instead.
    const int hour = std::clamp(stored.left(2).toInt(), 0, 23);
    const int minute = stored.mid(3, 2).toInt();
    return minute < 60 ? QTime(hour, minute) : fallback;
}

QString pickedTimeText(const QTime& time, bool open) {
    const QString text = hhmm(time);
    // Midnight picked as the closing time is stored as "24:00", so that it sorts after the opening
    // time. As an opening time it stays "00:00".
    return !open && text == QLatin1String("00:00") ? QStringLiteral("24:00") : text;
}

// Fills a copy of the template with sample values, replacing each placeholder wherever it occurs:
// "Hola {negocio}: {pedido}" for the business "Verde" gives "Hola Verde: 2 x Producto de ejemplo".
// Other names in braces stay as typed.
QString waExample(const QString& templ, const QString& business) {
    QString text = templ;
    text.replace(QStringLiteral("{negocio}"), business);
    text.replace(QStringLiteral("{pedido}"), QStringLiteral("2 x Producto de ejemplo"));
    text.replace(QStringLiteral("{total}"), QStringLiteral("1 500 CUP"));
    return text;
}

} // namespace verallo

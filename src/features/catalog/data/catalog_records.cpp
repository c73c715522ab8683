/*
 * Turns the server's loosely typed JSON into the catalogue's value types, and checks delivery
 * settings before they go back. Reading forgives: a bad zone is dropped and a bad field falls to
 * its default, so one damaged part doesn't cost the rest. Editing works on values: copyWith and
 * upsertZones return new ones and leave their input alone, and validateDelivery then names the
 * first rule a configuration breaks. When a save fails, deliveryError words the server's code
 * through refusalText. Nothing here keeps state between calls.
 */
#include "features/catalog/data/catalog_records.h"

#include "app/errors/friendly_error.h"
#include "core/backend/backend_errors.h"
#include "core/json/json_decimal.h"
#include "core/json/json_fields.h"
#include "core/logging/log.h"
#include "core/money/money.h"

#include <QSet>

#include <cmath>
#include <utility>

namespace verallo {

namespace {

// The limit itself is allowed: isZonePrice takes 10000000 and refuses 10000000.01.
const Decimal kHighestZonePrice(10000000);

// A place name as the server may send it: a text as it is, a number as its decimal text. Missing or null
// names no place.
std::optional<QString> placeName(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    return jsonText(*it);
}

// Gives nothing for an element it can't use, which DeliveryConfig::fromJson leaves out of the
// list. The range of isZonePrice is not applied here, so a readable price is kept as the server
// sent it.
std::optional<DeliveryZone> zoneFromJson(const Json& element) {
    if (!element.is_object())
        return std::nullopt;
    const std::optional<QString> province = placeName(element, "province");
    const std::optional<QString> municipality = placeName(element, "municipality");
    if (!province || !municipality) {
        qCWarning(lcApp) << "A delivery zone without its place was skipped";
        return std::nullopt;
    }
    // An exception from the price must end here: let through, it would abort the loop in
    // DeliveryConfig::fromJson and lose the zones already read along with those still to come.
    try {
        return DeliveryZone{*province, *municipality, Money::parse(element.value("price_cup", Json()))};
    } catch (...) {
        qCWarning(lcApp) << "A delivery zone with an unreadable price was skipped:"
                         << errorLogText(std::current_exception());
        return std::nullopt;
    }
}

// Pads to a width of two with zeros: 3 gives "03" and 12 stays "12".
QString twoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

Json DeliveryZone::toJson() const {
    // The catalogue's site reads the price as a number: written from its exact text, a whole price is an
    // integer and a price with cents keeps exactly those cents.
    return Json{{"province", sstr(province)},
                {"municipality", sstr(municipality)},
                {"price_cup", decimalToJsonNumber(price)}};
}

DeliveryConfig DeliveryConfig::fromJson(const Json& value) {
    DeliveryConfig config;
    if (!value.is_object())
        return config;
    config.delivery = value.value("delivery_enabled", Json()) == Json(true);
    config.pickup = value.value("pickup_enabled", Json()) == Json(true);
    config.pickupAddress = jsonTextField(value, "pickup_address").value_or(QString());
    // Missing zones arrive as null, which is not an array, so the list stays empty without a
    // special case.
    const Json zones = value.value("zones", Json());
    if (zones.is_array())
        for (const Json& element : zones)
            if (std::optional<DeliveryZone> zone = zoneFromJson(element))
                config.zones.append(std::move(*zone));
    return config;
}

// A change counts when it is given, not when it is non-empty: an empty address clears the old one,
// and an empty list removes all the zones.
DeliveryConfig DeliveryConfig::copyWith(const Changes& changes) const {
    DeliveryConfig copy = *this;
    if (changes.delivery)
        copy.delivery = *changes.delivery;
    if (changes.pickup)
        copy.pickup = *changes.pickup;
    if (changes.pickupAddress)
        copy.pickupAddress = *changes.pickupAddress;
    if (changes.zones)
        copy.zones = *changes.zones;
    return copy;
}

// Needs a JSON object, which ReviewsPage::fromJson makes sure of before it calls.
Review Review::fromJson(const Json& object) {
    Review review;
    const Json rating = object.value("rating", Json());
    // Fractions are cut, not rounded, so 4.7 gives 4 stars. A missing or null rating keeps the 0
    // silently; another type keeps it too but leaves a warning.
    if (rating.is_number())
        review.rating = int(std::trunc(rating.get<double>()));
    else if (!rating.is_null())
        qCWarning(lcApp) << "A review's rating is not a number; it shows no stars";
    review.text = jsonTextField(object, "text");
    review.name = jsonTextField(object, "name");
    // A date that doesn't parse leaves the review undated instead of dropping it.
    const Json created = object.value("created_at", Json());
    if (!created.is_null())
        if (const std::optional<QDateTime> at = parseServerTime(jsonText(created)))
            review.created = at->toLocalTime();
    return review;
}

ReviewsPage ReviewsPage::fromJson(const Json& answer) {
    ReviewsPage page;
    if (!answer.is_object())
        return page;
    if (const Json average = answer.value("average", Json()); average.is_number())
        page.average = average.get<double>();
    if (const Json count = answer.value("count", Json()); count.is_number())
        page.count = int(std::trunc(count.get<double>()));
    if (const Json reviews = answer.value("reviews", Json()); reviews.is_array())
        for (const Json& element : reviews)
            if (element.is_object())
                page.reviews.append(Review::fromJson(element));
    // Kept as raw JSON, whatever its type, so that it can go back to the server unchanged when the
    // next page is asked for.
    if (const auto next = answer.find("next_before"); next != answer.end() && !next->is_null())
        page.nextBefore = *next;
    return page;
}

bool isZonePrice(const Decimal& price) {
    if (price.isNegative() || price > kHighestZonePrice)
        return false;
    // A price for which no scale can be given is refused as well. With two decimals at most, 12.5
    // passes and 12.505 doesn't.
    const std::optional<int> decimals = price.scale();
    return decimals && *decimals <= 2;
}

// Unreadable text and a readable amount outside the limits both give nothing, so the caller can't
// tell them apart.
std::optional<Decimal> parseZonePrice(const QString& text) {
    const std::optional<Decimal> price = Money::tryParseAmount(text);
    if (!price || !isZonePrice(*price))
        return std::nullopt;
    return price;
}

// With zones (P, A, 100) and (Q, A, 50), picking A, B and B of P at 200 gives (P, A, 200), (Q, A,
// 50), (P, B, 200). The province is compared first, so a municipality of the same name elsewhere
// keeps its price. A place that already stands twice in the list is repriced twice, not merged.
QList<DeliveryZone> upsertZones(const QList<DeliveryZone>& zones, const QString& province,
                                const QStringList& municipalities, const Decimal& price) {
    const QSet<QString> picked(municipalities.begin(), municipalities.end());
    QSet<QString> listed;
    QList<DeliveryZone> result;
    result.reserve(zones.size() + municipalities.size());
    for (const DeliveryZone& zone : zones) {
        if (zone.province == province) {
            // Noted whether picked or not; the second loop relies on this to append only places
            // the province doesn't have yet.
            listed.insert(zone.municipality);
            if (picked.contains(zone.municipality)) {
                result.append(DeliveryZone{province, zone.municipality, price});
                continue;
            }
        }
        result.append(zone);
    }
    // Walks the list and not the set, because a QSet has no dependable order. Adding each new name
    // to `listed` makes a municipality picked twice go in once.
    for (const QString& municipality : municipalities) {
        if (listed.contains(municipality))
            continue;
        listed.insert(municipality);
        result.append(DeliveryZone{province, municipality, price});
    }
    return result;
}

bool isControlCharacter(QChar c) {
    const char16_t u = c.unicode();
    // Besides the C0 codes: DEL, the C1 codes and the line and paragraph separators, which break a line on
    // the public page as a line feed would.
    return u < 32 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029;
}

// Checks UTF-16 units one by one, which is enough because no refused character needs a surrogate
// pair. An empty text passes; a text of several lines fails, since a line feed is a control
// character.
bool isPublicText(const QString& text) {
    for (const QChar c : text)
        if (c == QLatin1Char('<') || c == QLatin1Char('>') || isControlCharacter(c))
            return false;
    return true;
}

// Rules are tried in order and the first broken one is reported. The limits on zones and address
// length hold even with delivery or pickup switched off, since those values stay in the
// configuration. The length is taken after trimming: 200 passes, 201 doesn't.
std::optional<QString> validateDelivery(const DeliveryConfig& config) {
    if (config.delivery && config.zones.isEmpty())
        return QStringLiteral("Para entregar a domicilio añade al menos una zona con su precio.");
    if (config.zones.size() > kMaxDeliveryZones)
        return QStringLiteral("Son demasiadas zonas (máximo 300).");
    const QString address = config.pickupAddress.trimmed();
    if (config.pickup && address.isEmpty())
        return QStringLiteral("Escribe la dirección del local para que tus clientes sepan dónde recoger.");
    if (address.size() > kMaxPickupAddress)
        return QStringLiteral("La dirección es muy larga (máximo 200 letras).");
    if (!isPublicText(config.pickupAddress))
        return QStringLiteral("La dirección no puede llevar los signos < o >.");
    return std::nullopt;
}

// An exception_ptr can't be inspected directly, so it is thrown again and caught by type. `error`
// must therefore hold an exception. The first matching entry wins.
QString refusalText(const std::exception_ptr& error, std::initializer_list<RefusalText> texts) {
    QString code;
    try {
        std::rethrow_exception(error);
    } catch (const PostgrestException& refused) {
        code = refused.message();
    } catch (...) {
        // Not the server's refusal: no code of ours to match, the friendly text below says it.
    }
    for (const RefusalText& text : texts)
        if (code == QLatin1String(text.code))
            return QString::fromUtf8(text.text);
    return friendlyError(error);
}

// The codes for missing zones and too many zones use the same words as validateDelivery, so the
// user reads one message whichever side refuses. Change both together.
QString deliveryError(const std::exception_ptr& error) {
    return refusalText(
        error,
        {
            {"DELIVERY_ZONES_REQUIRED", "Para entregar a domicilio añade al menos una zona con su precio."},
            {"DUPLICATE_ZONE", "Hay una zona repetida. Quita la repetida y guarda otra vez."},
            {"INVALID_ZONE", "Una zona no es válida. Quítala y vuelve a añadirla desde la lista."},
            {"INVALID_ZONES", "Una zona no es válida. Quítala y vuelve a añadirla desde la lista."},
            {"INVALID_ZONE_PRICE", "Un precio de envío no sirve. Usa un número de 0 en adelante."},
            {"TOO_MANY_ZONES", "Son demasiadas zonas (máximo 300)."},
            {"TEXT_TOO_LONG", "La dirección es muy larga. Acórtala un poco."},
            {"PROHIBITED_PRODUCT", "Ese texto no se puede publicar. Cámbialo."},
        });
}

// An invalid date has 0 for each part and gives "0-00-00".
QString ymd(const QDate& date) {
    return QString::number(date.year()) + QLatin1Char('-') + twoDigits(date.month()) + QLatin1Char('-') +
           twoDigits(date.day());
}

} // namespace verallo

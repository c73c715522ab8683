#pragma once

#include "core/json/json.h"
#include "core/money/decimal.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <initializer_list>
#include <optional>

namespace verallo {

// The server's limits on what the public catalogue shows, checked here before anything is sent.
inline constexpr int kMaxDeliveryZones = 300;
inline constexpr int kMaxPickupAddress = 200;

// One municipality the shop delivers to, with its delivery price in CUP.
struct DeliveryZone {
    QString province;
    QString municipality;
    Decimal price;

    // {"province", "municipality", "price_cup"} in this order; a whole price goes as a JSON integer, any
    // other as a JSON number of its exact text.
    Json toJson() const;
    bool operator==(const DeliveryZone& other) const = default;
};

// How the shop hands over its orders: home delivery by zone, pickup at its address, both or neither.
struct DeliveryConfig {
    bool delivery = false;
    bool pickup = false;
    // Empty when the shop gave none.
    QString pickupAddress;
    // In the order the user built them.
    QList<DeliveryZone> zones;

    // What copyWith replaces; each field not given keeps its value.
    struct Changes {
        std::optional<bool> delivery;
        std::optional<bool> pickup;
        std::optional<QString> pickupAddress;
        std::optional<QList<DeliveryZone>> zones;
    };

    // The "catalog_delivery" value as the server keeps it. Anything but an object is the empty
    // configuration; a flag is on only for JSON true; an address that is not text is empty. A zone element
    // that is not an object, that lacks its province or municipality, or whose price does not read, is
    // skipped: one broken zone must not cost the shop the others.
    static DeliveryConfig fromJson(const Json& value);
    DeliveryConfig copyWith(const Changes& changes) const;
    bool operator==(const DeliveryConfig& other) const = default;
};

// One customer review of the shop.
struct Review {
    // Stars given; 0 when absent or unreadable.
    int rating = 0;
    std::optional<QString> text;
    std::optional<QString> name;
    // When it was written, in local time.
    std::optional<QDateTime> created;

    // A rating that is not a number counts as 0 rather than failing the page it came in.
    static Review fromJson(const Json& object);
    bool operator==(const Review& other) const = default;
};

// One page of the shop's reviews, with the figures of all of them.
struct ReviewsPage {
    std::optional<double> average;
    int count = 0;
    QList<Review> reviews;
    // What the server wants back to give the next page, as it sent it; none when this was the last page.
    std::optional<Json> nextBefore;

    // The answer of "list_reviews"; anything but an object is an empty last page.
    static ReviewsPage fromJson(const Json& answer);
    bool operator==(const ReviewsPage& other) const = default;
};

// Whether a zone may cost `price`: 0 to 10.000.000 with at most 2 decimals (trailing zeros do not count).
bool isZonePrice(const Decimal& price);

// A delivery price as typed in the zone's field, read with Spanish grouping, when isZonePrice takes it; none
// otherwise. The amount is kept as typed, not rounded.
std::optional<Decimal> parseZonePrice(const QString& text);

// The zones after picking `municipalities` of `province` at `price`: a picked municipality already listed
// gets the price where it stands, the others are appended in the order given. `zones` is left as it is.
QList<DeliveryZone> upsertZones(const QList<DeliveryZone>& zones, const QString& province,
                                const QStringList& municipalities, const Decimal& price);

// A control code: C0, DEL, C1, or the line or paragraph separator (U+2028, U+2029).
bool isControlCharacter(QChar c);
// Whether a text may appear on the public catalogue: no "<", ">" or control character.
bool isPublicText(const QString& text);

// What keeps the configuration from being saved, in Spanish; none when it may be sent.
std::optional<QString> validateDelivery(const DeliveryConfig& config);

// A server refusal code and what it means to the user.
struct RefusalText {
    const char* code;
    const char* text;
};

// The text of the refusal whose message is exactly one of the codes of `texts` (a message carrying more
// than the bare code is not one of them); the friendly text of any other failure.
QString refusalText(const std::exception_ptr& error, std::initializer_list<RefusalText> texts);

// What to tell the user when saving the delivery failed: the server's delivery codes in words, the friendly
// text of any other failure.
QString deliveryError(const std::exception_ptr& error);

// "2026-03-05": the year as it is, the month and the day in two digits.
QString ymd(const QDate& date);

} // namespace verallo

/*
 * Lets tests run the calls with which a shop's administrators publish its catalogue, describe it,
 * set its delivery zones and product discounts, and page through its reviews.
 * installCatalogProcedures registers the handlers; each asks administeredBusiness for the shop,
 * checks its parameters and throws an RpcError at the first that fails. The handlers that write do
 * so after their last check, so a refused call leaves the rows as they were. The profile and
 * delivery handlers and seedDemoDelivery share one object, the business's "settings", which they
 * reach through settingsOf.
 */
#include "support/backend/catalog_procedures.h"

#include "core/json/json_decimal.h"
#include "core/money/decimal.h"
#include "support/backend/business_rows.h"
#include "support/backend/procedure_support.h"
#include "support/backend/test_backend.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>
#include <set>

namespace verallo {

namespace {

// Any standard exception the conversion throws leaves here as the business refusal `code`, so the
// caller decides which error a malformed number is reported as.
Decimal numberOf(const Json& value, const char* code) {
    try {
        return decimalFromJson(value);
    } catch (const std::exception&) {
        throw RpcError::business(QString::fromLatin1(code));
    }
}

Json setProductDiscount(const Json& params, const RequestContext& context) {
    const Json& business = administeredBusiness(params, context);
    // Points into the products table and not at a copy, so the assignments below change the stored
    // row. Nothing may add or remove products while it is in use.
    Json* product = nullptr;
    for (Json& row : context.backend.table(QStringLiteral("products")))
        if (row.value("id", Json()) == params.value("p_product", Json()) &&
            row.value("business_id", Json()) == business.value("id", Json()))
            product = &row;
    // A product of another shop gets the same answer as one that does not exist.
    if (!product)
        throw RpcError::business(QStringLiteral("PRODUCT_NOT_FOUND"), 404);
    const Json kind = params.value("p_kind", Json());
    // Removal comes before p_value and p_ends_on are looked at, so their content does not matter
    // here. The three discount columns are cleared together, which keeps a value or a last day
    // from outliving its kind.
    if (kind.is_null()) {
        (*product)["discount_kind"] = nullptr;
        (*product)["discount_value"] = nullptr;
        (*product)["discount_ends_on"] = nullptr;
        (*product)["updated_at"] = sstr(context.backend.clock().now().toUTC().toString(Qt::ISODateWithMs));
        return nullptr;
    }
    if (kind != "percent" && kind != "price")
        throw RpcError::business(QStringLiteral("INVALID_DISCOUNT"));
    const Decimal value = numberOf(params.value("p_value", Json()), "INVALID_DISCOUNT");
    // A product without the column counts as priced 0. No promotional price can then pass, since
    // it must be below the price and not negative.
    const Decimal price = numberOf(product->value("price_cup", Json(0)), "INVALID_DISCOUNT");
    // The catalogue price the discount leads to. It serves only the comparison with the cost; the
    // row keeps the kind and the value.
    Decimal final;
    if (kind == "percent") {
        if (value < Decimal::parse("0.01") || value > Decimal::parse("99.99"))
            throw RpcError::business(QStringLiteral("INVALID_DISCOUNT"));
        // A price of 200 with 15 percent gives 200 - 200 * 15 / 100 = 170.
        final = price - price * value / Decimal(100);
    } else {
        // Zero passes as a promotional price; a value equal to the price is refused because it
        // would lower nothing.
        if (value.isNegative() || value >= price)
            throw RpcError::business(QStringLiteral("INVALID_DISCOUNT"));
        final = value;
    }
    const Json endsOn = params.value("p_ends_on", Json());
    if (!endsOn.is_null()) {
        // Anything but text becomes an invalid QDate, as does a day that does not exist, such as
        // 30 February, so one test refuses both. The clock's current day still passes; a null last
        // day skips the test and is stored as null.
        const QDate day = endsOn.is_string() ? QDate::fromString(qstr(endsOn.get<std::string>()),
                                                                 QStringLiteral("yyyy-MM-dd"))
                                             : QDate();
        if (!day.isValid() || day < context.backend.clock().now().date())
            throw RpcError::business(QStringLiteral("INVALID_DATE"));
    }
    // The cost is compared with the resulting price for both kinds. With the 170 above, a cost of
    // 180 is refused, a cost of 170 passes, and a product whose cost is null is not tested. Only
    // the boolean true in p_confirm_below_cost lifts the refusal; the text "true" does not.
    const Json cost = product->value("cost_cup", Json());
    if (!cost.is_null() && final < numberOf(cost, "INVALID_DISCOUNT") &&
        params.value("p_confirm_below_cost", Json(false)) != Json(true))
        throw RpcError::business(QStringLiteral("BELOW_COST"));
    (*product)["discount_kind"] = kind;
    (*product)["discount_value"] = decimalToJson(value);
    (*product)["discount_ends_on"] = endsOn;
    (*product)["updated_at"] = sstr(context.backend.clock().now().toUTC().toString(Qt::ISODateWithMs));
    return nullptr;
}

} // namespace

// Looks at one UTF-16 unit at a time. That is enough because each refused character is a single
// unit, and the surrogate halves that make up an emoji lie outside the refused ranges. An empty
// text passes, so callers that need content must test for it themselves.
bool catalogPublicText(const QString& text) {
    return std::none_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return c == QLatin1Char('<') || c == QLatin1Char('>') || u < 32 || (u >= 0x7F && u <= 0x9F) ||
               u == 0x2028 || u == 0x2029;
    });
}

namespace {

// The text parameter `key`, trimmed, or null when it is null or blank. Not text: `invalid`; longer than
// `max`: TEXT_TOO_LONG; holding markup or control characters: INVALID_TEXT.
Json publicParam(const Json& params, const char* key, int max, const char* invalid) {
    const Json value = params.value(key, Json());
    if (value.is_null())
        return nullptr;
    if (!value.is_string())
        throw RpcError::business(QLatin1String(invalid));
    // Trimming comes first, so outer spaces do not count towards `max` and a line break at either
    // end is dropped, while one inside the text is refused as a control character. The size is in
    // UTF-16 units: an emoji outside the basic plane counts as two.
    const QString trimmed = qstr(value.get<std::string>()).trimmed();
    if (trimmed.size() > max)
        throw RpcError::business(QStringLiteral("TEXT_TOO_LONG"));
    if (!catalogPublicText(trimmed))
        throw RpcError::business(QStringLiteral("INVALID_TEXT"));
    return trimmed.isEmpty() ? Json(nullptr) : Json(sstr(trimmed));
}

// Has no default: a missing or null switch is refused and not read as false, so a forgotten
// parameter cannot quietly turn something off.
bool flag(const Json& params, const char* key) {
    const Json value = params.value(key, Json());
    if (!value.is_boolean())
        throw RpcError::business(QStringLiteral("INVALID_INPUT"));
    return value.get<bool>();
}

// Gives the stored object itself, so callers write one key in place and the other settings stay.
// Settings that are missing, null or of another type are first replaced by an empty object, since
// indexing a text or a number by key would throw.
Json& settingsOf(Json& business) {
    if (!business.value("settings", Json()).is_object())
        business["settings"] = Json::object();
    return business["settings"];
}

Json setCatalog(const Json& params, const RequestContext& context) {
    Json& business = administeredBusiness(params, context);
    const bool enabled = flag(params, "p_enabled");
    // The middle group takes at least one character, so a link name has 3 to 40 characters and
    // neither starts nor ends with a hyphen: "a-b" passes, "ab" and "ab-" do not.
    static const QRegularExpression slugPattern(QStringLiteral("^[a-z0-9](?:[a-z0-9-]{1,38}[a-z0-9])$"));
    const Json slug = params.value("p_slug", Json());
    if (!slug.is_string() || !slugPattern.match(qstr(slug.get<std::string>())).hasMatch())
        throw RpcError::business(QStringLiteral("INVALID_SLUG"));
    // The business's own row is skipped, so saving again with an unchanged link name is not a
    // conflict.
    for (const Json& other : context.backend.table(QStringLiteral("businesses")))
        if (other.value("id", Json()) != business.value("id", Json()) &&
            other.value("catalog_slug", Json()) == slug)
            throw RpcError::business(QStringLiteral("CATALOG_SLUG_TAKEN"), 409);
    static const QRegularExpression phonePattern(QStringLiteral("^\\+?[0-9 ]{6,20}$"));
    const Json phone = params.value("p_phone", Json());
    // Unlike the note, the phone may not be null; a shop without one sends an empty text, which is
    // stored as null below.
    if (!phone.is_string())
        throw RpcError::business(QStringLiteral("INVALID_PHONE"));
    const QString phoneText = qstr(phone.get<std::string>()).trimmed();
    if (!phoneText.isEmpty() && !phonePattern.match(phoneText).hasMatch())
        throw RpcError::business(QStringLiteral("INVALID_PHONE"));
    const Json note = publicParam(params, "p_note", 200, "INVALID_TEXT");
    business["catalog_enabled"] = enabled;
    business["catalog_slug"] = slug;
    business["catalog_phone"] = phoneText.isEmpty() ? Json(nullptr) : Json(sstr(phoneText));
    business["catalog_note"] = note;
    return Json{{"catalog_enabled", enabled}, {"catalog_slug", slug}};
}

Json setCatalogProfile(const Json& params, const RequestContext& context) {
    Json& business = administeredBusiness(params, context);
    // The right side of an assignment is evaluated first since C++17, so a refused description
    // throws before settingsOf can create or touch the settings.
    settingsOf(business)["catalog_description"] = publicParam(params, "p_description", 280, "INVALID_TEXT");
    return nullptr;
}

// A place name of a zone: text of 1 to 80 characters fit for the public catalogue.
Json zonePlace(const Json& zone, const char* key) {
    const Json value = zone.value(key, Json());
    if (!value.is_string())
        throw RpcError::business(QStringLiteral("INVALID_ZONE"));
    const QString name = qstr(value.get<std::string>()).trimmed();
    if (name.isEmpty() || name.size() > 80 || !catalogPublicText(name))
        throw RpcError::business(QStringLiteral("INVALID_ZONE"));
    return sstr(name);
}

Json setCatalogDelivery(const Json& params, const RequestContext& context) {
    Json& business = administeredBusiness(params, context);
    const bool delivery = flag(params, "p_delivery_enabled");
    const bool pickup = flag(params, "p_pickup_enabled");
    const Json address = publicParam(params, "p_pickup_address", 200, "INVALID_TEXT");
    // The address is required only with pickup on, but one sent with pickup off is still checked
    // and stored.
    if (pickup && address.is_null())
        throw RpcError::business(QStringLiteral("PICKUP_ADDRESS_REQUIRED"));
    const Json zones = params.value("p_zones", Json());
    if (!zones.is_array())
        throw RpcError::business(QStringLiteral("INVALID_ZONES"));
    if (zones.size() > 300)
        throw RpcError::business(QStringLiteral("TOO_MANY_ZONES"));
    // An empty list of zones is fine while delivery is off.
    if (delivery && zones.empty())
        throw RpcError::business(QStringLiteral("DELIVERY_ZONES_REQUIRED"));
    Json kept = Json::array();
    // Keyed by province and municipality together, so two provinces may each have a municipality
    // of the same name. The names are compared after trimming but with their case, so "Playa" and
    // " Playa" clash while "Playa" and "playa" do not.
    std::set<std::pair<std::string, std::string>> seen;
    for (const Json& zone : zones) {
        if (!zone.is_object())
            throw RpcError::business(QStringLiteral("INVALID_ZONE"));
        const Json province = zonePlace(zone, "province");
        const Json municipality = zonePlace(zone, "municipality");
        const Json price = zone.value("price_cup", Json());
        if (!price.is_number())
            throw RpcError::business(QStringLiteral("INVALID_ZONE_PRICE"));
        const Decimal amount = decimalFromJson(price);
        // A price whose scale cannot be told is refused like one with too many decimals; 12.345
        // has three and fails. Both 0 and 10,000,000 are accepted.
        const std::optional<int> decimals = amount.scale();
        if (amount.isNegative() || amount > Decimal(10000000) || !decimals || *decimals > 2)
            throw RpcError::business(QStringLiteral("INVALID_ZONE_PRICE"));
        if (!seen.emplace(province.get<std::string>(), municipality.get<std::string>()).second)
            throw RpcError::business(QStringLiteral("DUPLICATE_ZONE"));
        kept.push_back(Json{{"province", province}, {"municipality", municipality}, {"price_cup", price}});
    }
    Json stored{{"delivery_enabled", delivery},
                {"pickup_enabled", pickup},
                {"pickup_address", address},
                {"zones", std::move(kept)}};
    // Replaces the whole delivery object, so zones left out of the call are gone. The answer is
    // the same value that was stored, with trimmed names.
    settingsOf(business)["catalog_delivery"] = stored;
    return stored;
}

std::string textOf(const Json& row, const char* key) {
    const Json value = row.value(key, Json());
    return value.is_string() ? value.get<std::string>() : std::string();
}

// The page cursor: where the last review of a page stands in the order newest first.
Json cursorOf(const Json& review) {
    return Json{{"created_at", textOf(review, "created_at")}, {"id", textOf(review, "id")}};
}

// A strict order, as std::sort requires: the later date first and, for equal dates, the greater
// id, so reviews of the same instant keep a fixed place and a cursor can fall between them. Dates
// are compared as text, which follows time only while the rows write them in one format. A missing
// date reads as empty and sorts last.
bool newerFirst(const Json& a, const Json& b) {
    const std::string at = textOf(a, "created_at"), bt = textOf(b, "created_at");
    if (at != bt)
        return at > bt;
    return textOf(a, "id") > textOf(b, "id");
}

Json listReviews(const Json& params, const RequestContext& context) {
    const Json& business = administeredBusiness(params, context);
    const Json limit = params.value("p_limit", Json());
    if (!limit.is_number_integer() || limit.get<int>() < 1 || limit.get<int>() > 50)
        throw RpcError::business(QStringLiteral("INVALID_LIMIT"));
    std::vector<Json> reviews;
    int total = 0;
    for (const Json& review : context.backend.table(QStringLiteral("catalog_reviews")))
        if (review.value("business_id", Json()) == business.value("id", Json())) {
            reviews.push_back(review);
            if (const Json rating = review.value("rating", Json()); rating.is_number())
                total += rating.get<int>();
        }
    std::sort(reviews.begin(), reviews.end(), newerFirst);
    // Count and average are taken before the cursor is applied, so they cover the shop's reviews
    // and not just the page. The division is done in double: ratings 5, 4 and 4 give 13 / 3 =
    // 4.33, where integers would give 4. Without reviews the average is null.
    const Json count = reviews.size();
    const Json average = reviews.empty() ? Json(nullptr) : Json(double(total) / double(reviews.size()));
    auto from = reviews.begin();
    // The first page is asked for by leaving p_before out; a null one is refused as
    // INVALID_CURSOR.
    if (params.contains("p_before")) {
        const Json before = params["p_before"];
        if (!before.is_object())
            throw RpcError::business(QStringLiteral("INVALID_CURSOR"));
        // Finds the first review strictly after the cursor by comparing positions, not by looking
        // for the cursor's own row, so paging goes on even if that review has since been removed.
        // With A, B and C in order and the cursor at A, the page starts at B.
        from = std::find_if(reviews.begin(), reviews.end(),
                            [&before](const Json& review) { return newerFirst(before, review); });
    }
    Json page = Json::array();
    auto it = from;
    for (; it != reviews.end() && int(page.size()) < limit.get<int>(); ++it)
        page.push_back(Json{{"rating", it->value("rating", Json())},
                            {"text", it->value("text", Json())},
                            {"name", it->value("name", Json())},
                            {"created_at", it->value("created_at", Json())},
                            {"order_code", it->value("order_code", Json())}});
    // Stopping short of the end means the limit, at least 1, was reached, so there is a previous
    // review to take the cursor from. A null cursor tells the caller that this was the last page.
    const Json next = it != reviews.end() ? cursorOf(*std::prev(it)) : Json(nullptr);
    return Json{{"average", average}, {"count", count}, {"reviews", page}, {"next_before", next}};
}

} // namespace

void seedDemoDelivery(TestBackend& backend, const QString& businessId) {
    const struct {
        const char* province;
        const char* municipality;
        int price;
    } zones[] = {
        {"La Habana", "Plaza de la Revolución", 250},
        {"La Habana", "Playa", 300},
        {"La Habana", "Centro Habana", 300},
        {"La Habana", "La Habana Vieja", 350},
        {"La Habana", "Cerro", 300},
        {"La Habana", "Diez de Octubre", 400},
        {"Mayabeque", "San José de las Lajas", 800},
    };
    Json kept = Json::array();
    for (const auto& zone : zones)
        kept.push_back(Json{
            {"province", zone.province}, {"municipality", zone.municipality}, {"price_cup", zone.price}});
    // Writes straight to the row without the checks of setCatalogDelivery, so the zones above must
    // themselves keep to its limits. The business must be seeded first; with no matching row
    // nothing is written.
    for (Json& business : backend.table(QStringLiteral("businesses")))
        if (business.value("id", Json()) == sstr(businessId))
            settingsOf(business)["catalog_delivery"] =
                Json{{"delivery_enabled", true},
                     {"pickup_enabled", true},
                     {"pickup_address", "Calle 23 #456 e/ J e I, Vedado"},
                     {"zones", kept}};
}

// The first list of each ProcedureParams holds the required names and the second the optional
// ones. They must match the keys the handlers read.
void installCatalogProcedures(TestBackend& backend) {
    backend.registerProcedure(QStringLiteral("set_catalog"),
                              ProcedureParams{{"p_business", "p_enabled", "p_slug", "p_phone", "p_note"}},
                              setCatalog, Access::Admin);
    backend.registerProcedure(QStringLiteral("set_catalog_profile"),
                              ProcedureParams{{"p_business", "p_description"}}, setCatalogProfile,
                              Access::Admin);
    backend.registerProcedure(QStringLiteral("set_catalog_delivery"),
                              ProcedureParams{{"p_business", "p_delivery_enabled", "p_pickup_enabled",
                                               "p_pickup_address", "p_zones"}},
                              setCatalogDelivery, Access::Admin);
    backend.registerProcedure(QStringLiteral("list_reviews"),
                              ProcedureParams{{"p_business", "p_limit"}, {"p_before"}}, listReviews,
                              Access::Admin);
    backend.registerProcedure(QStringLiteral("set_product_discount"),
                              ProcedureParams{{"p_business", "p_product", "p_kind", "p_value", "p_ends_on"},
                                              {"p_confirm_below_cost"}},
                              setProductDiscount, Access::Admin);
}

} // namespace verallo

/*
 * Converts the account and session JSON of the authentication service into ApiUser and ApiSession,
 * and back. ApiSession::fromJson reads server answers as well as the text that BackendAuth saved
 * from toJson, so both directions must keep the same keys. Tokens and the user object are
 * required, while missing metadata becomes an empty object and a missing expiry is worked out from
 * the current time.
 */
#include "core/backend/api_session.h"

#include "core/errors.h"
#include "core/json/json_fields.h"

#include <algorithm>
#include <cmath>

namespace verallo {

namespace {

// A session without "expires_at" nor "expires_in" is assumed to last this long.
constexpr qint64 kDefaultLifetimeSeconds = 900;
// No session is taken to last longer than this; the server renews its tokens far more often.
constexpr qint64 kLongestLifetimeSeconds = 366 * 24 * 3600;

const QString kSession = QStringLiteral("Session");

// A missing key, a null or a value of another type all give an empty object, so the metadata read
// here can be searched without a type check.
Json objectOr(const Json& json, const char* key) {
    auto it = json.find(key);
    if (it != json.end() && it->is_object())
        return *it;
    return Json::object();
}

// The number under `key` in whole seconds, held within [0, `max`]: a server's 1e300 or 2^63-1 must not
// overflow the arithmetic on it.
std::optional<qint64> seconds(const Json& json, const char* key, qint64 max) {
    auto it = json.find(key);
    if (it == json.end() || !it->is_number())
        return std::nullopt;
    // Unsigned is asked first because is_number_integer() is true for unsigned numbers too: 2^63
    // read as qint64 would turn negative and be clamped to 0 instead of `max`.
    if (it->is_number_unsigned())
        return static_cast<qint64>(std::min<quint64>(it->get<quint64>(), quint64(max)));
    if (it->is_number_integer())
        return std::clamp<qint64>(it->get<qint64>(), 0, max);
    const double value = it->get<double>();
    // clamp lets NaN through, and converting NaN to an integer is undefined.
    if (std::isnan(value))
        return std::nullopt;
    return static_cast<qint64>(std::clamp(value, 0.0, double(max)));
}

} // namespace

ApiUser ApiUser::fromJson(const Json& json) {
    if (!json.is_object())
        throw FormatException(QStringLiteral("User is not an object"));
    ApiUser user;
    auto id = json.find("id");
    user.id = id == json.end() || id->is_null() ? QString() : jsonText(*id);
    auto email = json.find("email");
    if (email != json.end() && !email->is_null())
        user.email = jsonText(*email);
    user.userMetadata = objectOr(json, "user_metadata");
    user.appMetadata = objectOr(json, "app_metadata");
    return user;
}

Json ApiUser::toJson() const {
    Json json = Json::object();
    json["id"] = sstr(id);
    // Written as null when absent, which fromJson reads back as no email.
    json["email"] = email ? Json(sstr(*email)) : Json(nullptr);
    json["user_metadata"] = userMetadata;
    json["app_metadata"] = appMetadata;
    return json;
}

bool ApiUser::isGoogleOnly() const {
    auto provider = appMetadata.find("provider");
    return provider != appMetadata.end() && provider->is_string() && provider->get<std::string>() == "google";
}

ApiSession ApiSession::fromJson(const Json& json, qint64 nowSeconds) {
    if (!json.is_object())
        throw FormatException(QStringLiteral("Session is not an object"));
    ApiSession session;
    session.accessToken = requiredText(json, "access_token", kSession);
    session.refreshToken = requiredText(json, "refresh_token", kSession);
    // With the clock at 1000000 the latest expiry is 1000000 + 31622400 = 32622400. A negative
    // clock counts as 0, which keeps the upper bound above the lower one.
    const qint64 latest = std::max<qint64>(nowSeconds, 0) + kLongestLifetimeSeconds;
    if (auto at = seconds(json, "expires_at", latest))
        session.expiresAt = *at;
    else
        session.expiresAt =
            nowSeconds +
            seconds(json, "expires_in", kLongestLifetimeSeconds).value_or(kDefaultLifetimeSeconds);
    auto user = json.find("user");
    if (user == json.end() || !user->is_object())
        throw FormatException(QStringLiteral("Session without \"user\""));
    session.user = ApiUser::fromJson(*user);
    return session;
}

Json ApiSession::toJson() const {
    Json json = Json::object();
    json["access_token"] = sstr(accessToken);
    json["refresh_token"] = sstr(refreshToken);
    // Stored as a point in time, not as "expires_in", so a session loaded days later keeps its
    // real expiry.
    json["expires_at"] = expiresAt;
    json["user"] = user.toJson();
    return json;
}

// Tokens and expiry stay the same, so BackendAuth::setSession sees the same session and leaves a
// running refresh alone.
ApiSession ApiSession::withUser(ApiUser other) const {
    ApiSession copy = *this;
    copy.user = std::move(other);
    return copy;
}

} // namespace verallo

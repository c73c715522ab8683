#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>

namespace verallo {

// The signed-in account as the authentication service describes it.
struct ApiUser {
    QString id;
    std::optional<QString> email;
    Json userMetadata = Json::object();
    Json appMetadata = Json::object();

    // Raises FormatException when `json` is not an object.
    static ApiUser fromJson(const Json& json);
    Json toJson() const;
    // The account was made through Google and has no password of its own yet.
    bool isGoogleOnly() const;

    bool operator==(const ApiUser&) const = default;
};

// A session of the authentication service. The expiry is in whole seconds since 1970 (UTC).
struct ApiSession {
    QString accessToken;
    QString refreshToken;
    qint64 expiresAt = 0;
    ApiUser user;

    // `nowSeconds` anchors "expires_in" (or the default lifetime) when "expires_at" is missing. Expiries are
    // held between 0 and a year from now, whatever the server sends. Raises FormatException when a token or
    // the user is missing.
    static ApiSession fromJson(const Json& json, qint64 nowSeconds);
    Json toJson() const;
    ApiSession withUser(ApiUser other) const;

    bool operator==(const ApiSession&) const = default;
};

// What `updateUser` changes.
struct UserAttributes {
    std::optional<QString> password;
    std::optional<QString> idToken;
};

} // namespace verallo

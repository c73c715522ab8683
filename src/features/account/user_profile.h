#pragma once

#include "core/json/json.h"

#include <QDate>

#include <optional>

namespace verallo {

// What the user told about themself: the birthday and whether notices may come by e-mail and to the phone.
// Kept in the account's metadata by the server.
struct UserProfile {
    std::optional<QDate> birthday;
    bool notifyEmail = true;
    bool notifyPush = true;

    // From the signed-in user's metadata: "birthday" when it is an ISO date text ("yyyy-MM-dd"), the two
    // notices on unless they are exactly false (absent means on).
    static UserProfile fromMetadata(const Json& metadata);
    // {"p_birthday": "yyyy-MM-dd" or null, "p_notify_email", "p_notify_push"}: what "set_user_profile" takes.
    Json toParams() const;

    bool operator==(const UserProfile&) const = default;
};

} // namespace verallo

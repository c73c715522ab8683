#pragma once

#include "core/json/json.h"
#include "core/state/state.h"
#include "core/time/clock.h"

#include <QCoroTask>
#include <QDate>

#include <functional>
#include <memory>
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

    // A copy with the values given; `clearBirthday` leaves no birthday whatever `birthday` says.
    UserProfile copyWith(std::optional<QDate> birthday = std::nullopt, bool clearBirthday = false,
                         std::optional<bool> notifyEmail = std::nullopt,
                         std::optional<bool> notifyPush = std::nullopt) const;

    bool operator==(const UserProfile&) const = default;
};

class BackendClient;
struct ApiSession;

inline constexpr Millis kSaveProfileLimit{20000};

// Saves `profile` with "set_user_profile" (at most `limit`), then starts a refresh of the session without
// waiting for it: the server keeps the profile in the account's metadata, which a fresh session carries.
// Raises what the call raises.
QCoro::Task<> saveUserProfile(BackendClient* backend, UserProfile profile, Millis limit = kSaveProfileLimit);

// The profile last saved, while the session's copy of the metadata is behind it. A session refresh that left
// before a save (an earlier save's, which a later save's refresh joins) carries the metadata as it was, and
// must not undo the save.
struct SavedProfile {
    QString userId;
    std::optional<UserProfile> profile;
    // Builds the shown profile again (the latest build's; empty when none stands).
    std::function<void()> rebuild;
    int builds = 0;

    // The profile to show over `session`: its metadata's, unless a save of the same user is not in it yet.
    // Forgets the save once the session has caught up, or for another user or nobody.
    UserProfile over(const std::optional<ApiSession>& session);
};

// The profile of the signed-in user, as the session's metadata has it (the defaults without one) or as it was
// last saved while the session is behind; built again on every change of session.
class UserProfileNotifier : public Notifier<UserProfile> {
public:
    UserProfileNotifier(BackendClient* backend, UserProfile initial,
                        std::shared_ptr<SavedProfile> saved = {});

    // Saves `profile` (saveUserProfile); it becomes the state once the server took it. A failure reaches
    // the caller and leaves the state as it was.
    QCoro::Task<> save(UserProfile profile);

private:
    BackendClient* m_backend;
    std::shared_ptr<SavedProfile> m_saved;
};

extern const NotifierProvider<UserProfileNotifier> userProfileProvider;

} // namespace verallo

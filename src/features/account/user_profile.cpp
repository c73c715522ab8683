/*
 * Reads the user's profile from the session metadata, saves changes on the server and keeps the
 * shown state right while the session lags behind. A save calls the server, starts a session
 * refresh in the background and is noted in a SavedProfile that outlives the notifiers. Each
 * session change builds a new notifier, and the note decides whether it starts from the metadata
 * or from the save. The note must be written before a rebuild is asked for, because the rebuild
 * reads it.
 */
#include "features/account/user_profile.h"

#include "core/async/fire_and_forget.h"
#include "core/backend/backend_auth.h"
#include "core/backend/backend_client.h"
#include "core/logging/log.h"
#include "core/providers.h"

#include <QDateTime>

namespace verallo {

UserProfile UserProfile::fromMetadata(const Json& metadata) {
    UserProfile profile;
    if (!metadata.is_object())
        return profile;
    if (const Json birthday = metadata.value("birthday", Json()); birthday.is_string()) {
        // The date part of an ISO text; a date-time written by another client still names the day.
        const QString text = qstr(birthday.get<std::string>());
        QDate date = QDate::fromString(text.left(10), Qt::ISODate);
        // "1990-05-17T08:00:00Z" gives 17 May as written, with no time zone conversion, while
        // "1990-05-17abc" is dropped although its first ten characters are a date.
        if (text.size() > 10 && !QDateTime::fromString(text, Qt::ISODateWithMs).isValid())
            date = QDate();
        if (date.isValid())
            profile.birthday = date;
    }
    // The default stands in only for an absent key. A null, a 0 or the text "false" is unequal to
    // the JSON false and leaves the notice on.
    profile.notifyEmail = metadata.value("notify_email", Json(true)) != Json(false);
    profile.notifyPush = metadata.value("notify_push", Json(true)) != Json(false);
    return profile;
}

// All three fields go with each call, so a caller changing one starts from the whole current
// profile, for instance with copyWith.
Json UserProfile::toParams() const {
    return Json{
        {"p_birthday", birthday ? Json(sstr(birthday->toString(QStringLiteral("yyyy-MM-dd")))) : Json()},
        {"p_notify_email", notifyEmail},
        {"p_notify_push", notifyPush}};
}

UserProfile UserProfile::copyWith(std::optional<QDate> newBirthday, bool clearBirthday,
                                  std::optional<bool> newNotifyEmail,
                                  std::optional<bool> newNotifyPush) const {
    UserProfile copy = *this;
    // An absent newBirthday means "keep", so removing the birthday needs its own flag.
    if (clearBirthday)
        copy.birthday.reset();
    else if (newBirthday)
        copy.birthday = newBirthday;
    copy.notifyEmail = newNotifyEmail.value_or(notifyEmail);
    copy.notifyPush = newNotifyPush.value_or(notifyPush);
    return copy;
}

namespace {

QCoro::Task<> refreshSession(BackendClient* backend) {
    co_await backend->auth().refresh();
}

} // namespace

QCoro::Task<> saveUserProfile(BackendClient* backend, UserProfile profile, Millis limit) {
    co_await backend->rpc(QStringLiteral("set_user_profile"), profile.toParams()).timeout(limit);
    // Reached only once the server took the profile. The refresh is not awaited, so its failure
    // does not turn a finished save into a failed one.
    fireAndForget(refreshSession(backend), lcAuth(), QStringLiteral("refreshing the session"));
}

UserProfileNotifier::UserProfileNotifier(BackendClient* backend, UserProfile initial,
                                         std::shared_ptr<SavedProfile> saved)
    : Notifier(std::move(initial)), m_backend(backend), m_saved(std::move(saved)) {}

QCoro::Task<> UserProfileNotifier::save(UserProfile profile) {
    // Taken before the first co_await: afterwards this object may be gone, and the watch tells so
    // without touching a member.
    const AliveToken::Watch alive = liveness();
    // The save may outlive this notifier (a new session builds another): what it needs is copied first.
    const std::shared_ptr<SavedProfile> saved = m_saved;
    BackendClient* backend = m_backend;
    co_await saveUserProfile(backend, profile);
    if (saved) {
        // With nobody signed in by now there is no user to tie the save to, so it is not noted.
        if (const std::optional<ApiSession>& session = backend->auth().currentSession()) {
            saved->userId = session->user.id;
            saved->profile = profile;
        }
    }
    if (!alive.expired()) {
        setState(profile);
        co_return;
    }
    // A session came while the server was saving, and the notifier built over it does not know the save yet.
    if (saved && saved->rebuild)
        saved->rebuild();
}

UserProfile SavedProfile::over(const std::optional<ApiSession>& session) {
    if (!session) {
        profile.reset();
        return UserProfile::fromMetadata(Json::object());
    }
    const UserProfile carried = UserProfile::fromMetadata(session->user.userMetadata);
    // Say notifyPush was saved as false. A session that still carries true differs from the note,
    // so the note is shown; the next one carrying false equals it and the note is dropped. From
    // then on the metadata rules again, and a later change made elsewhere can show.
    if (!profile || userId != session->user.id || carried == *profile) {
        profile.reset();
        return carried;
    }
    return *profile;
}

namespace {

// Held by its own provider so that the note survives the rebuilds of the notifier.
const Provider<std::shared_ptr<SavedProfile>> savedProfileProvider{
    "savedProfile", [](Ref&) { return std::make_shared<SavedProfile>(); }};

} // namespace

const NotifierProvider<UserProfileNotifier> userProfileProvider{
    "userProfile", [](Ref& ref) {
        // Watched only for the rebuild; the session itself is taken from the backend below.
        ref.watch(authStateProvider);
        BackendClient* backend = ref.read(backendProvider);
        std::shared_ptr<SavedProfile> saved = ref.read(savedProfileProvider);
        const UserProfile profile = saved->over(backend->auth().currentSession());
        // Only the latest build may be asked to build again: an earlier one's end must not take its way.
        const int build = ++saved->builds;
        // The function refers to this build's ref, so it must not be called after the build has
        // ended; the dispose callback clears it.
        saved->rebuild = [&ref] { ref.invalidateSelf(); };
        ref.onDispose([weak = std::weak_ptr<SavedProfile>(saved), build] {
            if (const std::shared_ptr<SavedProfile> held = weak.lock(); held && held->builds == build)
                held->rebuild = nullptr;
        });
        return std::make_unique<UserProfileNotifier>(backend, profile, std::move(saved));
    }};

} // namespace verallo

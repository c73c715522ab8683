/*
 * Keeps the current user's two cue switches in step between the key-value store, the published
 * state and the process-wide switches of Feedback. Each build publishes the defaults and runs a
 * load, whose values replace them unless the user changed, a switch was set or the controller went
 * away meanwhile. The setters go the other way: they publish and apply the choice at once, then
 * write it. The provider hands user changes to the existing controller.
 */
#include "core/feedback/feedback_prefs.h"

#include "core/providers.h"

#include "core/database/app_database.h"
#include "core/database/key_value_keys.h"
#include "core/feedback/feedback.h"
#include "core/logging/log.h"

namespace verallo {

namespace {

// An empty optional also differs from "0", so nothing stored, "1" and unknown text all mean on.
bool isOn(const std::optional<QString>& stored) {
    return stored != QStringLiteral("0");
}

QString stored(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

FeedbackPrefsController::FeedbackPrefsController(AppDatabase* database, std::optional<QString> userId)
    : Notifier(FeedbackPrefs{}), m_database(database), m_userId(std::move(userId)) {
    build();
}

QString FeedbackPrefsController::hapticsKey(const std::optional<QString>& userId) {
    return userId ? kv::feedbackHapticsOf(*userId).name() : kv::feedbackHaptics.name();
}

QString FeedbackPrefsController::soundKey(const std::optional<QString>& userId) {
    return userId ? kv::feedbackSoundOf(*userId).name() : kv::feedbackSound.name();
}

void FeedbackPrefsController::setUser(std::optional<QString> userId) {
    // Without this, a repeated id would reset the switches to the defaults and read them again.
    if (userId == m_userId)
        return;
    m_userId = std::move(userId);
    build();
}

void FeedbackPrefsController::build() {
    m_userChanged = false;
    ++m_generation;
    load(m_generation);
    setState(FeedbackPrefs{});
}

QCoro::Task<> FeedbackPrefsController::load(int generation) {
    const auto alive = liveness();
    QPointer<AppDatabase> database = m_database;
    const auto userId = m_userId;
    try {
        if (!database)
            co_return;
        // Both reads are sent before waiting, so they are answered together.
        auto hapticsRead = database->getValue(hapticsKey(userId));
        auto soundRead = database->getValue(soundKey(userId));
        const auto haptics = co_await std::move(hapticsRead);
        const auto sound = co_await std::move(soundRead);
        co_await Feedback::preload();
        // Expiry is tested first, because the members may be gone after the waits. The last await
        // lies above, so a change during any of them is noticed here.
        if (alive.expired() || generation != m_generation || m_userChanged)
            co_return;
        const FeedbackPrefs loaded{isOn(haptics), isOn(sound)};
        setState(loaded);
        Feedback::setSwitches(loaded.haptics, loaded.sound);
    } catch (...) {
        // The defaults already published stay.
        qCWarning(lcApp).noquote() << "cue switches unreadable:" << errorLogText(std::current_exception());
    }
}

QCoro::Task<> FeedbackPrefsController::setHaptics(bool on) {
    m_userChanged = true;
    setState(state().withHaptics(on));
    Feedback::setSwitches(state().haptics, state().sound);
    // The key is built now, so the choice is stored for the user who made it even if the user
    // changes during the write.
    return store(hapticsKey(m_userId), on);
}

QCoro::Task<> FeedbackPrefsController::setSound(bool on) {
    m_userChanged = true;
    setState(state().withSound(on));
    Feedback::setSwitches(state().haptics, state().sound);
    return store(soundKey(m_userId), on);
}

QCoro::Task<> FeedbackPrefsController::store(QString key, bool on) {
    QPointer<AppDatabase> database = m_database;
    if (database)
        co_await database->setValue(key, stored(on));
}

const NotifierProvider<FeedbackPrefsController> feedbackPrefsProvider{
    "feedbackPrefs", [](Ref& ref) {
        const auto database = ref.watch(databaseProvider);
        auto controller =
            std::make_unique<FeedbackPrefsController>(database.get(), ref.read(currentUserIdProvider));
        // The id is read once and then listened to instead of watched, so a change goes through
        // setUser.
        ref.listen(currentUserIdProvider,
                   [raw = controller.get()](const std::optional<QString>& userId) { raw->setUser(userId); });
        return controller;
    }};

} // namespace verallo

#pragma once

#include "core/state/state.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

namespace verallo {

class AppDatabase;

// The user's two cue switches.
struct FeedbackPrefs {
    bool haptics = true;
    bool sound = true;

    FeedbackPrefs withHaptics(bool on) const { return {on, sound}; }
    FeedbackPrefs withSound(bool on) const { return {haptics, on}; }
    bool operator==(const FeedbackPrefs& other) const = default;
};

// Holds the cue switches of the signed-in user (the bare keys while nobody is), kept in the key-value store:
// "1" on, "0" off, anything else or nothing on. Publishes both switches on at once, then the stored ones; the
// process-wide switches of Feedback follow what was loaded or set. A choice the user makes while the stored
// values are still loading wins over them. Without a database nothing is read or stored. UI thread only.
class FeedbackPrefsController : public Notifier<FeedbackPrefs> {
public:
    FeedbackPrefsController(AppDatabase* database, std::optional<QString> userId);

    // Starts over for another user: defaults at once, then that user's stored switches; a load still under
    // way for the previous user is dropped.
    void setUser(std::optional<QString> userId);
    const std::optional<QString>& userId() const { return m_userId; }

    QCoro::Task<> setHaptics(bool on);
    QCoro::Task<> setSound(bool on);

    static QString hapticsKey(const std::optional<QString>& userId);
    static QString soundKey(const std::optional<QString>& userId);

private:
    void build();
    QCoro::Task<> load(int generation);
    QCoro::Task<> store(QString key, bool on);

    QPointer<AppDatabase> m_database;
    std::optional<QString> m_userId;
    // Bumped on every build, so a load finishing after a change of user is recognised as stale.
    int m_generation = 0;
    // Set once the user changed a switch in this build.
    bool m_userChanged = false;
};

// Until the program start wires the database and the signed-in user into it, the provider keeps the defaults
// without storage; the root and tests override it.
// The switches of the signed-in user; a change of user reloads them in place.
extern const NotifierProvider<FeedbackPrefsController> feedbackPrefsProvider;

} // namespace verallo

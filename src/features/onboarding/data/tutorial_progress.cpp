/*
 * Keeps tutorial progress as text values in the database, one key per user and tutorial.
 * tutorialStateKey picks the key, tutorialState reads it and tutorialStateOf turns the text into a
 * state; the provider joins these for the current user. markTutorial writes the general tutorial's
 * key.
 */
#include "features/onboarding/data/tutorial_progress.h"

#include "core/database/app_database.h"
#include "core/providers.h"
#include "features/accessibility/data/accessibility.h"
#include "features/account/account_keys.h"

namespace verallo {

QString tutorialKey(const QString& userId) {
    return kv::tutorialDone(userId).name();
}

// For user "u1", "general" gives "tutorial_done:u1", while a name such as "ventas" gives
// "tutorial_done:u1:ventas".
QString tutorialStateKey(const std::optional<QString>& userId, const QString& name) {
    const QString id = userId.value_or(QString());
    if (name == kWizardTutorial)
        return firstRunKey(id);
    if (name == kGeneralTutorial)
        return tutorialKey(id);
    return kv::tutorialDone(id, name).name();
}

TutorialState tutorialStateOf(const std::optional<QString>& stored) {
    if (!stored || stored->isEmpty())
        return TutorialState::Pending;
    // The comparison is case-sensitive: "skipped" gives Skipped, but "1", "done" and "Skipped" all
    // give Done.
    return *stored == QLatin1String("skipped") ? TutorialState::Skipped : TutorialState::Done;
}

QCoro::Task<TutorialState> tutorialState(std::shared_ptr<AppDatabase> database, std::optional<QString> userId,
                                         QString name) {
    co_return tutorialStateOf(co_await database->getValue(tutorialStateKey(userId, name)));
}

const Family<FutureProvider<TutorialState>, QString> tutorialStateProvider{
    "tutorialState",
    [](Ref& ref, const QString& name) {
        // Both inputs are watched, not just read, so a change of user or database runs the read
        // again.
        return tutorialState(ref.watch(databaseProvider), ref.watch(currentUserIdProvider), name);
    },
    Lifetime::autoDispose};

// This only writes; the caller has to invalidate tutorialStateProvider(kGeneralTutorial), or its
// watchers keep the old state.
QCoro::Task<> markTutorial(std::shared_ptr<AppDatabase> database, QString userId, bool skipped) {
    co_await database->setValue(tutorialKey(userId),
                                skipped ? QStringLiteral("skipped") : QStringLiteral("1"));
}

} // namespace verallo

#pragma once

#include "core/state/state.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace verallo {

class AppDatabase;

// How far a user got with one of the application's tutorials.
enum class TutorialState { Pending, Done, Skipped };

// The tutorials whose progress other screens read.
inline const QString kGeneralTutorial = QStringLiteral("general");
inline const QString kWizardTutorial = QStringLiteral("asistente");

// "tutorial_done:" + `userId`: any value means the user has been through the tutorial screen.
QString tutorialKey(const QString& userId);
// The key of the tutorial `name`: the first-run wizard's own key for "asistente" (with an empty id when
// nobody is signed in), the tutorial screen's for "general", else "tutorial_done:" + id + ":" + name.
QString tutorialStateKey(const std::optional<QString>& userId, const QString& name);

// No value (or an empty one) is pending, exactly "skipped" is skipped, anything else is done.
TutorialState tutorialStateOf(const std::optional<QString>& stored);
// Reads the state of the tutorial `name` of `userId`. Raises what the read raises.
QCoro::Task<TutorialState> tutorialState(std::shared_ptr<AppDatabase> database, std::optional<QString> userId,
                                         QString name);

// The state of the tutorial named by the argument for the signed-in user, read again after a sign-in or
// sign-out; dropped when nobody watches it. Whoever writes a tutorial's key invalidates its entry.
extern const Family<FutureProvider<TutorialState>, QString> tutorialStateProvider;

// Records the end of the tutorial screen for `userId`: "skipped" when it was left early, else "1".
QCoro::Task<> markTutorial(std::shared_ptr<AppDatabase> database, QString userId, bool skipped);

} // namespace verallo

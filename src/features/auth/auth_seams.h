#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace verallo {

class AppDatabase;

// Stand-ins for shell services that are still being written (the shake element, the message bar, the update
// service). Each is one small function, so the real element replaces it in one place.

// Plays the error cue and shakes `target` sideways for 420 ms (no movement under reduced motion).
void shakeAuthFields(QWidget* target);

// What the sign-in screen needs of the update service; an empty function does nothing.
struct LoginUpdateHooks {
    // The quiet check when the screen opens: checkForUpdate, snooze, promptUpdate.
    std::function<QCoro::Task<void>(QWidget* context, AppDatabase& database)> checkOnOpen;
    // "Buscar actualizaciones": checkNow with the local database.
    std::function<QCoro::Task<void>(QWidget* context, AppDatabase& database)> checkNow;
};

} // namespace verallo

#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace verallo {

class AppDatabase;

// A postponed offer comes back after this long.
inline constexpr qint64 kSnoozeMicros = 86'400'000'000LL;

// Whether the user chose "Más tarde" for `build` less than 24 h ago; false when they did not or the stored
// time cannot be read. A failed read raises.
QCoro::Task<bool> isSnoozed(AppDatabase& db, int build);
// Remembers now as the time the user put `build` off.
QCoro::Task<> snoozeUpdate(AppDatabase& db, int build);

// The version text "0.26.0 (20261208)" of the running build once after it was installed over an older one,
// and nothing otherwise (a first start, later starts). An update is known from "update_pending" (a package
// handed to the installer, whose build is now running or older) or from the build that ran last being older
// than this one. Then the packages left in `packageFolder` that are not newer than this build are removed.
// Never raises: what cannot be read or removed is left as it is.
QCoro::Task<std::optional<QString>> finishPendingUpdate(AppDatabase& db, std::optional<QString> packageFolder,
                                                        int runningBuild);

// Deletes from `folder` (only the folder itself, never a sub-folder nor anything outside it) every file that
// is not a package "verallo-<build>.apk" of a build newer than `runningBuild`. Gives how many were removed.
int cleanPackageCache(const QString& folder, int runningBuild);
// The sub-folder of the installer's cache folder that holds downloaded packages and nothing else.
QString packageFolderIn(const QString& cacheDir);

// The highest build the user was told of ("update_notified.txt" in `supportFolder`); 0 when missing or
// unreadable.
int lastNotifiedBuild(const QString& supportFolder);
// Records `build` when it is higher than the one recorded; errors are ignored.
void markUpdateNotified(const QString& supportFolder, int build);

} // namespace verallo

#pragma once

#include "core/state/state.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <optional>

namespace verallo {

class AppDatabase;

// Whether the application follows the system's light or dark appearance or stays light or dark.
enum class ThemeMode { System, Light, Dark };

// "system", "light" or "dark": how the mode is stored.
QString themeModeName(ThemeMode mode);
std::optional<ThemeMode> themeModeFromName(const QString& name);

// The theme mode chosen on this device, the same for every user, kept under "theme_mode". It follows the
// system at once and switches to the stored mode as soon as that has been read. Without a database nothing is
// read or stored. UI thread only.
class ThemeModeNotifier : public Notifier<ThemeMode> {
public:
    explicit ThemeModeNotifier(AppDatabase* database);

    // Every watcher sees the new mode at once; completes once it is stored.
    QCoro::Task<> set(ThemeMode mode);

private:
    QCoro::Task<> load();

    QPointer<AppDatabase> m_database;
    // A mode chosen before the stored one was read wins over it.
    bool m_chosen = false;
};

// Until the program start wires the database into it, the provider follows the system without storage; the
// root and tests override it.
extern const NotifierProvider<ThemeModeNotifier> themeModeProvider;

} // namespace verallo

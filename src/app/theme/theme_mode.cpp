/*
 * Holds the system, light or dark choice and keeps it in the database as a short text.
 * Construction starts load() without waiting for it, so the state is System until the read comes
 * back, while set() changes the state first and writes afterwards. The flag m_chosen settles the
 * race between the two: once set() has run, a late read is dropped.
 */
#include "app/theme/theme_mode.h"

#include "core/providers.h"

#include "app/app_keys.h"
#include "core/database/app_database.h"
#include "core/logging/log.h"

#include <array>

namespace verallo {

namespace {

// In the order a stored text is tried.
constexpr std::array<ThemeMode, 3> kModes = {ThemeMode::System, ThemeMode::Light, ThemeMode::Dark};

} // namespace

QString themeModeName(ThemeMode mode) {
    switch (mode) {
    case ThemeMode::Light:
        return QStringLiteral("light");
    case ThemeMode::Dark:
        return QStringLiteral("dark");
    case ThemeMode::System:
        break;
    }
    return QStringLiteral("system");
}

std::optional<ThemeMode> themeModeFromName(const QString& name) {
    for (ThemeMode mode : kModes) {
        if (themeModeName(mode) == name)
            return mode;
    }
    return std::nullopt;
}

ThemeModeNotifier::ThemeModeNotifier(AppDatabase* database)
    : Notifier(ThemeMode::System), m_database(database) {
    load();
}

QCoro::Task<> ThemeModeNotifier::load() {
    // Taken before the first suspension, because the notifier may be destroyed while the read is
    // pending.
    const auto alive = liveness();
    QPointer<AppDatabase> database = m_database;
    if (!database)
        co_return;
    std::optional<QString> stored;
    try {
        stored = co_await database->getValue(kv::themeMode.name());
    } catch (...) {
        // An unreadable store leaves the system's appearance.
        qCWarning(lcDatabase).noquote()
            << "the theme choice could not be read:" << errorLogText(std::current_exception());
        co_return;
    }
    // The expiry test has to come first: m_chosen belongs to an object that may be gone by now.
    if (alive.expired() || m_chosen || !stored)
        co_return;
    // A stored text that names no mode leaves the state as it was.
    if (const auto mode = themeModeFromName(*stored))
        setState(*mode);
}

QCoro::Task<> ThemeModeNotifier::set(ThemeMode mode) {
    m_chosen = true;
    setState(mode);
    QPointer<AppDatabase> database = m_database;
    if (database)
        co_await database->setValue(kv::themeMode.name(), themeModeName(mode));
}

const NotifierProvider<ThemeModeNotifier> themeModeProvider{
    "themeMode",
    [](Ref& ref) { return std::make_unique<ThemeModeNotifier>(ref.watch(databaseProvider).get()); }};

} // namespace verallo

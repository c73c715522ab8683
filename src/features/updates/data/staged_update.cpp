/*
 * Hands out the updater the program works with: the one that was set, else a platform object built
 * on the first request and kept until the program ends.
 */
#include "features/updates/data/staged_update.h"

#ifdef _WIN32
#include "core/config/env.h"
#include "features/updates/data/windows_system_native.h"
#include "features/updates/data/windows_update.h"
#endif

namespace verallo {

namespace {

StagedUpdates*& current() {
    static StagedUpdates* updates = nullptr;
    return updates;
}

} // namespace

QCoro::Task<bool> NoStagedUpdates::applyStagedWindowsUpdate() {
    co_return false;
}

QCoro::Task<> NoStagedUpdates::stageWindowsUpdate() {
    co_return;
}

StagedUpdates& stagedUpdates() {
#ifdef _WIN32
    static NativeWindowsSystem system;
    // Built after `system`, so destroyed before it. The settings are read once, on the first call,
    // even when another updater is set.
    static WindowsUpdater platform(system, [] {
        WindowsUpdateConfig config;
        config.baseUrl = Env::apiUrl();
        config.publicKey = Env::windowsUpdateKey();
        config.runningBuild = Env::buildNumber();
        return config;
    }());
#else
    static NoStagedUpdates platform;
#endif
    return current() ? *current() : platform;
}

void setStagedUpdates(StagedUpdates* updates) {
    current() = updates;
}

} // namespace verallo

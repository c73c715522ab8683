#include "features/updates/data/staged_update.h"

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
    static NoStagedUpdates platform;
    return current() ? *current() : platform;
}

void setStagedUpdates(StagedUpdates* updates) {
    current() = updates;
}

} // namespace verallo

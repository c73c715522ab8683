#pragma once

#include <QCoroTask>

namespace verallo {

// Replacing the installed build by a newer one staged beside it, where the platform updates itself.
class StagedUpdates {
public:
    virtual ~StagedUpdates() = default;
    // True once a verified newer build was staged and the swap has been started: the process must end.
    // False otherwise and on every failure.
    virtual QCoro::Task<bool> applyStagedWindowsUpdate() = 0;
    // Looks for a newer build and stages it for the next start; keeps its failures.
    virtual QCoro::Task<> stageWindowsUpdate() = 0;
};

// Linux builds are replaced by the package manager: nothing is ever staged. The Windows build stages its own
// (WindowsUpdater).
class NoStagedUpdates : public StagedUpdates {
public:
    QCoro::Task<bool> applyStagedWindowsUpdate() override;
    QCoro::Task<> stageWindowsUpdate() override;
};

// The platform's own unless one was set.
StagedUpdates& stagedUpdates();
// Replaces it (tests; a platform build); null goes back to the platform's own. Not owned.
void setStagedUpdates(StagedUpdates* updates);

} // namespace verallo

#pragma once

#include "core/async/lazy_future.h"
#include "core/async/shared_future.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QTimer>

#include <chrono>
#include <functional>
#include <stdexcept>

namespace verallo::test {

// Runs the event loop until `done` holds or `limit` of real time passes (a guard against hangs, not a wait
// the test relies on). Returns whether `done` held. Objects given to deleteLater are deleted on the way, as
// the program's own loop does: a test's loop never reaches the level where that happens by itself.
inline bool runUntil(const std::function<bool()>& done,
                     std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    QDeadlineTimer deadline(limit);
    // processEvents(flags, maxtime) never blocks, so a loop around it would spin a core; block for events
    // instead and let a short timer wake the loop to look at the deadline.
    QTimer wake;
    wake.start(5);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// A few turns of the event loop, without waiting: what is posted (layout requests, a placement after a
// resize) and what that posts in turn is done.
inline void settleLayouts(int turns = 5) {
    for (int i = 0; i < turns; ++i)
        QCoreApplication::processEvents();
}

// Drives `task` to completion on the event loop and gives its result; rethrows its exception.
template <typename T>
T await(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    auto future = SharedFuture<T>::start(std::move(task));
    if (!runUntil([&] { return future.isReady(); }, limit))
        throw std::runtime_error("test::await: the task did not finish in time");
    if constexpr (std::is_void_v<T>)
        future.result();
    else
        return future.result();
}

// The same for a lazy future (a backend call), which starts when awaited.
template <typename T>
T await(const LazyFuture<T>& work, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    return await(work.future().task(), limit);
}

} // namespace verallo::test

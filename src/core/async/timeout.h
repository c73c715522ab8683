#pragma once

#include "core/async/abort_switch.h"
#include "core/async/shared_future.h"
#include "core/errors.h"
#include "core/time/clock.h"

#include <functional>

namespace verallo {

// Waits for `future` at most `limit` on `clock`. When the limit passes first, runs `onExpiry` (what stops the
// work: aborting its request), then raises TimeoutException. Without `onExpiry` the work goes on and its late
// result is simply not delivered here: only for work that must finish anyway (a sync pass, a local write).
template <typename T>
QCoro::Task<T> timeout(SharedFuture<T> future, Millis limit, Clock& clock = appClock(),
                       std::function<void()> onExpiry = {}) {
    Promise<T> race;
    race.follow(future);
    CancelHandle timer = clock.singleShot(limit, [race, limit, onExpiry]() mutable {
        if (onExpiry)
            onExpiry();
        race.fail(TimeoutException(QStringLiteral("Future not completed"), limit.count()));
    });
    co_return co_await race.future();
}

// The same for a task that is already running.
template <typename T>
QCoro::Task<T> timeout(QCoro::Task<T> task, Millis limit, Clock& clock = appClock(),
                       std::function<void()> onExpiry = {}) {
    return timeout(SharedFuture<T>::start(std::move(task)), limit, clock, std::move(onExpiry));
}

// Waits at most `limit` for work that listens to `abort`: past the limit the switch trips with the
// TimeoutException, so the work (its request) stops and ends with that same error.
template <typename T>
QCoro::Task<T> timeout(SharedFuture<T> future, Millis limit, Clock& clock, AbortSwitch abort) {
    return timeout(std::move(future), limit, clock, [abort, limit]() mutable {
        abort.trip(
            std::make_exception_ptr(TimeoutException(QStringLiteral("Future not completed"), limit.count())));
    });
}

template <typename T>
QCoro::Task<T> timeout(QCoro::Task<T> task, Millis limit, Clock& clock, AbortSwitch abort) {
    return timeout(SharedFuture<T>::start(std::move(task)), limit, clock, std::move(abort));
}

} // namespace verallo

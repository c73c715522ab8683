#pragma once

#include "core/async/shared_future.h"
#include "core/errors.h"
#include "core/time/clock.h"

namespace verallo {

// Waits for `future` at most `limit` on `clock`. When the limit passes first, raises TimeoutException; the
// work behind `future` is not cancelled and its late result is simply not delivered here.
template <typename T>
QCoro::Task<T> timeout(SharedFuture<T> future, Millis limit, Clock& clock = appClock()) {
    Promise<T> race;
    race.follow(future);
    CancelHandle timer = clock.singleShot(limit, [race, limit]() mutable {
        race.fail(TimeoutException(QStringLiteral("Future not completed"), limit.count()));
    });
    co_return co_await race.future();
}

// The same for a task that is already running.
template <typename T> QCoro::Task<T> timeout(QCoro::Task<T> task, Millis limit, Clock& clock = appClock()) {
    return timeout(SharedFuture<T>::start(std::move(task)), limit, clock);
}

} // namespace verallo

#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <utility>

namespace verallo {

// Runs `work` on the global thread pool and resumes with its value, or rethrows what it threw, on the
// awaiting thread: a large file is built or unpacked without freezing the screen. `work` must touch nothing
// that lives on the UI thread. It needs Qt Concurrent, which only the layers above the core link: no core
// source includes it.
template <typename T, typename Work> QCoro::Task<T> onWorkerThread(Work work) {
    struct Outcome {
        std::optional<T> value;
        std::exception_ptr error;
    };
    auto run = [work = std::move(work)]() mutable {
        Outcome outcome;
        try {
            outcome.value.emplace(work());
        } catch (...) {
            outcome.error = std::current_exception();
        }
        return outcome;
    };
    Outcome outcome = co_await QtConcurrent::run(std::move(run));
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return std::move(*outcome.value);
}

} // namespace verallo

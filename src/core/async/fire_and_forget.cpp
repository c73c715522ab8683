/*
 * Runs a task detached: loggingFailure() wraps it to catch what escapes, and SharedFuture drives
 * the wrapper to its end.
 */
#include "core/async/fire_and_forget.h"

#include "core/async/shared_future.h"
#include "core/logging/log.h"

namespace verallo {

namespace {

// `category` is a reference used after the wait, so it must outlive the task; `what` is owned
// here.
QCoro::Task<> loggingFailure(QCoro::Task<> task, const QLoggingCategory& category, QString what) {
    try {
        co_await task;
    } catch (...) {
        qCWarning(category).noquote() << what << "failed:" << errorLogText(std::current_exception());
    }
}

} // namespace

void fireAndForget(QCoro::Task<> task, const QLoggingCategory& category, QString what,
                   std::shared_ptr<void> keepAlive) {
    SharedFuture<void>::start(loggingFailure(std::move(task), category, std::move(what)),
                              std::move(keepAlive));
}

} // namespace verallo

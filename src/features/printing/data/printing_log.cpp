/*
 * Wraps a task so that its exception ends as a warning in the printing log, with the caller's
 * description of the work, instead of reaching whoever started it.
 */
#include "features/printing/data/printing_log.h"

#include "core/async/shared_future.h"
#include "core/errors.h"

namespace verallo {

Q_LOGGING_CATEGORY(lcPrinting, "printing")

namespace {

QCoro::Task<> logged(QCoro::Task<> task, QString what) {
    try {
        co_await std::move(task);
    } catch (...) {
        qCWarning(lcPrinting).noquote() << what << "failed:" << errorText(std::current_exception());
    }
}

} // namespace

void startLogged(QCoro::Task<> task, QString what) {
    SharedFuture<void>::start(logged(std::move(task), std::move(what)));
}

} // namespace verallo

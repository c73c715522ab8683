#include "core/backend/reply_finished.h"

#include "core/async/shared_future.h"

#include <QNetworkReply>

namespace verallo {

QCoro::Task<> replyFinished(QNetworkReply* reply) {
    if (reply->isFinished())
        co_return;
    Promise<void> finished;
    QObject::connect(reply, &QNetworkReply::finished, reply, [finished]() mutable { finished.complete(); });
    // A reply deleted unfinished ends the wait too: a waiter that never resumes is a frame never freed.
    QObject::connect(reply, &QObject::destroyed, [finished]() mutable { finished.complete(); });
    co_await finished.future();
}

} // namespace verallo

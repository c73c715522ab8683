/*
 * Streams one HTTP answer into a file while a coroutine waits for a single outcome. The reply's
 * signals, the silence timer and the abort switch all report to the promise in a shared Transfer,
 * and the first to settle it decides the result. Failures go through `fail`, which stops the
 * request; success comes only from the finished signal, after a flush. The coroutine then cleans
 * up the same way for both and rethrows what failed.
 */
#include "features/updates/data/package_download.h"

#include "core/async/shared_future.h"
#include "core/time/clock.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <cerrno>
#include <memory>

namespace verallo {

namespace {

// What the transfer's signals share with the waiting coroutine; the signals may outlive a wait cut short.
struct Transfer {
    QFile file;
    Promise<void> settled;
    CancelHandle silence;
    qint64 received = 0;
    bool checkedStatus = false;
    // Set while the transfer is being stopped: the reply's own end is no news then.
    bool stopping = false;
};

} // namespace

QCoro::Task<> downloadPackage(QString url, QString path, std::function<void(qint64, qint64)> progress,
                              AbortSwitch abort, std::function<void(const QByteArray&)> piece) {
    // Tested before the file is opened, so a switch already tripped leaves an existing file at
    // `path` untouched.
    abort.throwIfTripped();
    auto transfer = std::make_shared<Transfer>();
    transfer->file.setFileName(path);
    // Cleared so that a failure which sets no system error reports 0 and not a number left over
    // from an earlier call.
    errno = 0;
    if (!transfer->file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw PackageDownloadError(PackageDownloadError::Kind::File, transfer->file.errorString(), errno);

    // Deleted later, never from inside one of its reply's signals.
    auto* http = new QNetworkAccessManager;
    QNetworkReply* reply = http->get(QNetworkRequest(QUrl(url)));
    // The callbacks hold Transfer weakly: the silence timer is kept inside it, and a strong
    // pointer in that timer's callback would make Transfer keep itself alive.
    const std::weak_ptr<Transfer> weak = transfer;
    const auto fail = [weak, reply](std::exception_ptr error) {
        auto live = weak.lock();
        if (!live || live->settled.isSettled() || live->stopping)
            return;
        // Must precede abort(), which can emit finished at once; that handler would otherwise
        // report a connection error in place of `error`.
        live->stopping = true;
        reply->abort();
        // May resume the waiting coroutine at once: nothing here touches the reply after it.
        live->settled.fail(error);
    };
    // Starts a new wait for silence and replaces the handle of the one before.
    const auto quietFor = [weak, fail](Millis limit) {
        if (auto live = weak.lock())
            live->silence = appClock().singleShot(limit, [fail, limit] {
                fail(std::make_exception_ptr(
                    TimeoutException(QStringLiteral("The download stalled"), limit.count())));
            });
    };
    // False only on the call that finds a status other than 200, and that call has already failed
    // the transfer. Later calls give true again, so the read and finish handlers test `settled`
    // first.
    const auto statusOk = [weak, reply, fail] {
        auto live = weak.lock();
        if (!live || live->checkedStatus)
            return true;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            return true;
        live->checkedStatus = true;
        if (status.toInt() == 200)
            return true;
        fail(std::make_exception_ptr(PackageDownloadError(PackageDownloadError::Kind::Http,
                                                          QStringLiteral("HTTP %1").arg(status.toInt()))));
        return false;
    };
    // Headers that arrive after 20 s meet the 30 s limit, and the first piece then has 60 s of its
    // own, up to 80 s from the start.
    quietFor(kDownloadStartLimit);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [statusOk, quietFor] {
        if (statusOk())
            quietFor(kDownloadPieceLimit);
    });
    QObject::connect(
        reply, &QNetworkReply::readyRead, reply, [weak, reply, statusOk, quietFor, fail, progress, piece] {
            auto live = weak.lock();
            if (!live || live->settled.isSettled() || !statusOk())
                return;
            const QByteArray bytes = reply->readAll();
            errno = 0;
            // A short write counts as a failure too, so `received` only grows by pieces the file
            // took whole.
            if (live->file.write(bytes) != bytes.size()) {
                fail(std::make_exception_ptr(
                    PackageDownloadError(PackageDownloadError::Kind::File, live->file.errorString(), errno)));
                return;
            }
            live->received += bytes.size();
            if (piece)
                piece(bytes);
            quietFor(kDownloadPieceLimit);
            // A missing length header converts to 0, which tells the listener that the total is
            // unknown.
            if (progress)
                progress(
                    live->received,
                    std::max<qint64>(0, reply->header(QNetworkRequest::ContentLengthHeader).toLongLong()));
        });
    QObject::connect(reply, &QNetworkReply::finished, reply, [weak, reply, statusOk, fail] {
        auto live = weak.lock();
        if (!live || live->settled.isSettled() || live->stopping)
            return;
        if (reply->error() != QNetworkReply::NoError) {
            fail(std::make_exception_ptr(
                PackageDownloadError(PackageDownloadError::Kind::Connection, reply->errorString())));
            return;
        }
        if (!statusOk())
            return;
        errno = 0;
        // QFile buffers its writes, so a full disk may show only here; completing before the flush
        // would pass off a cut file as whole.
        if (!live->file.flush()) {
            fail(std::make_exception_ptr(
                PackageDownloadError(PackageDownloadError::Kind::File, live->file.errorString(), errno)));
            return;
        }
        live->settled.complete();
    });
    // A trip takes the same road as other failures, so the waiting coroutine rethrows the switch's
    // own reason.
    const CancelHandle stop = abort.onTrip([fail, abort] { fail(abort.reason()); });

    std::exception_ptr failure;
    try {
        co_await transfer->settled.future();
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached on success and failure alike. The timer is cancelled first, since its work ends with
    // the wait.
    transfer->silence.cancel();
    transfer->file.close();
    http->deleteLater();
    if (failure) {
        // Removes the partial file, so a failed download does not leave it at `path`.
        transfer->file.remove();
        std::rethrow_exception(failure);
    }
}

} // namespace verallo

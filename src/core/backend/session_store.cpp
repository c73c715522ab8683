/*
 * Turns qtkeychain jobs into awaitable calls with a time limit and keeps the session text on top
 * of them. A keychain call creates its job under m_jobs, runJob starts it and hands out a future,
 * and timeout bounds the wait. SecureSessionStore asks the keystore first and turns to the plain
 * file when that gives no session. Keystore errors end in its log, while a file that cannot be
 * deleted is reported to the caller of write.
 */
#include "core/backend/session_store.h"

#include "core/async/shared_future.h"
#include "core/async/timeout.h"
#include "core/errors.h"
#include "core/logging/log.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <qt6keychain/keychain.h>

namespace verallo {

namespace {

class KeychainError : public VeralloError {
public:
    explicit KeychainError(QString message) : m_message(std::move(message)) {}
    QString toString() const override { return QStringLiteral("KeychainError: ") + m_message; }

private:
    QString m_message;
};

// Starts `job` and completes with it once it finishes. The job is deleted when it finishes or, if the keyring
// never answers, with its parent.
SharedFuture<QKeychain::Job*> runJob(QKeychain::Job* job) {
    // The connection below is made before start(), so a job that finishes quickly is not missed.
    // With auto-delete on, the job is gone soon after it finishes: a caller must read its result
    // right after the wait, with no further co_await in between.
    Promise<QKeychain::Job*> done;
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QObject::connect(job, &QKeychain::Job::finished, job, [done](QKeychain::Job* finished) mutable {
        // A missing entry is an answer, not a failure: read turns it into nullopt, and removing a
        // key that was never stored succeeds.
        if (finished->error() == QKeychain::NoError || finished->error() == QKeychain::EntryNotFound)
            done.complete(finished);
        else
            done.fail(KeychainError(finished->errorString()));
    });
    job->start();
    return done.future();
}

} // namespace

QtKeychainKv::QtKeychainKv(QString service, std::chrono::milliseconds limit)
    : m_service(std::move(service)), m_limit(limit), m_jobs(std::make_unique<QObject>()) {}

QtKeychainKv::~QtKeychainKv() = default;

QCoro::Task<std::optional<QString>> QtKeychainKv::read(QString key) {
    auto* job = new QKeychain::ReadPasswordJob(m_service, m_jobs.get());
    job->setKey(key);
    // The limit ends only the wait. A job still without an answer stays a child of m_jobs.
    auto* finished = co_await timeout(runJob(job), m_limit);
    if (finished->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    // The cast holds because runJob completes with the very job it was given, here a
    // ReadPasswordJob.
    co_return static_cast<QKeychain::ReadPasswordJob*>(finished)->textData();
}

QCoro::Task<void> QtKeychainKv::write(QString key, QString value) {
    auto* job = new QKeychain::WritePasswordJob(m_service, m_jobs.get());
    job->setKey(key);
    job->setTextData(value);
    co_await timeout(runJob(job), m_limit);
}

QCoro::Task<void> QtKeychainKv::remove(QString key) {
    auto* job = new QKeychain::DeletePasswordJob(m_service, m_jobs.get());
    job->setKey(key);
    co_await timeout(runJob(job), m_limit);
}

SecureSessionStore::SecureSessionStore(std::shared_ptr<KeystoreKv> keystore,
                                       std::function<QString()> fallbackFile)
    : m_keystore(std::move(keystore)), m_fallbackFile(std::move(fallbackFile)) {}

// AppDataLocation depends on the application's names, so the path is worked out when a read or
// write asks for it, not when the store is built.
QString SecureSessionStore::defaultFile() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/session.json");
}

QCoro::Task<std::optional<QString>> SecureSessionStore::read() {
    // Declared outside the try because the fallback must run after the handler: co_await is not
    // allowed inside a catch block.
    std::optional<QString> stored;
    try {
        stored = co_await m_keystore->read(kKey);
    } catch (...) {
        // No keyring: the fallback file answers.
        qCInfo(lcAuth).noquote() << "secure store unreadable:" << errorLogText(std::current_exception());
    }
    // A stored session wins over the file. An empty store and a failed read both go on to the
    // file.
    if (stored)
        co_return stored;

    const QString path = m_fallbackFile();
    QFile file(path);
    if (path.isEmpty() || !file.exists() || !file.open(QIODevice::ReadOnly))
        co_return std::nullopt;
    const QString text = QString::fromUtf8(file.readAll());
    // Closed before the removal below, since Windows does not delete a file that is still open.
    file.close();

    // Move the old plain copy into the secure store; the file goes only once the store gives the text back.
    try {
        co_await m_keystore->write(kKey, text);
        auto back = co_await m_keystore->read(kKey);
        if (back && *back == text)
            QFile::remove(path);
    } catch (...) {
        // The plain copy stays until a later start can move it.
        qCWarning(lcAuth).noquote() << "session not moved to the secure store:"
                                    << errorLogText(std::current_exception());
    }
    co_return text;
}

QCoro::Task<void> SecureSessionStore::write(std::optional<QString> value) {
    const QString path = m_fallbackFile();
    try {
        if (value)
            co_await m_keystore->write(kKey, *value);
        else
            co_await m_keystore->remove(kKey);
    } catch (...) {
        // No keyring: the session lives in memory only, and the old file goes below.
        qCWarning(lcAuth).noquote() << "secure store not written:" << errorLogText(std::current_exception());
    }
    // Runs whether or not the keystore call worked. A file left behind would bring the old session
    // back at the next read that finds the store empty, for example after a sign-out. An empty
    // path or a missing file counts as done.
    if (!path.isEmpty() && QFile::exists(path) && !QFile::remove(path))
        throw StateError(QStringLiteral("SESSION_FILE_NOT_DELETED"));
}

} // namespace verallo

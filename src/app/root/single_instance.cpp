#include "app/root/single_instance.h"

#include "core/logging/log.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace verallo {

namespace {

const QByteArray kRaise = QByteArrayLiteral("raise\n");
// How long a later start keeps knocking while the first one is still opening its socket.
constexpr int kKnockMs = 3000;

} // namespace

QString SingleInstance::canonicalPath(const QString& databasePath) {
    const QFileInfo file(QDir::cleanPath(QDir(databasePath).absolutePath()));
    if (const QString canonical = file.canonicalFilePath(); !canonical.isEmpty())
        return canonical;
    // Not made yet: its folder resolved, the name as it will be made.
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? file.absoluteFilePath() : QDir(folder).filePath(file.fileName());
}

QString SingleInstance::keyFor(const QString& databasePath) {
    const QByteArray path = canonicalPath(databasePath).toUtf8();
    return QStringLiteral("verallo-") +
           QString::fromLatin1(QCryptographicHash::hash(path, QCryptographicHash::Sha256).toHex().left(24));
}

QString SingleInstance::lockPathFor(const QString& databasePath) {
    return canonicalPath(databasePath) + QStringLiteral(".lock");
}

SingleInstance::SingleInstance(const QString& databasePath, QObject* parent)
    : QObject(parent), m_key(keyFor(databasePath)), m_lock(lockPathFor(databasePath)) {
    // A lock whose holder is gone is taken over at once; one held by a live program never goes stale.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() {
    if (m_server)
        m_server->close();
    if (m_primary)
        m_lock.unlock();
}

bool SingleInstance::claim() {
    if (m_primary)
        return true;
    if (m_lock.tryLock(0)) {
        m_primary = true;
        listen();
        return true;
    }
    if (m_lock.error() != QLockFile::LockFailedError) {
        // The lock cannot even be written (a folder the user may not write to): better two windows than
        // none; the database itself will say whether it can be used.
        qCWarning(lcApp, "the instance lock %s cannot be taken; starting anyway",
                  qUtf8Printable(m_lock.fileName()));
        m_primary = true;
        return true;
    }
    if (!askRunningToRaise())
        qCWarning(lcApp, "another instance holds the lock but did not answer; not starting a second one");
    return false;
}

bool SingleInstance::askRunningToRaise() {
    QDeadlineTimer deadline(kKnockMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(m_key);
        if (socket.waitForConnected(100)) {
            socket.write(kRaise);
            socket.waitForBytesWritten(500);
            socket.disconnectFromServer();
            return true;
        }
        QThread::msleep(100);
    }
    return false;
}

void SingleInstance::listen() {
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // The lock is ours: a socket of the same name can only be left over from a program that died.
    QLocalServer::removeServer(m_key);
    if (!m_server->listen(m_key)) {
        qCWarning(lcApp, "later starts cannot reach this instance: %s",
                  qUtf8Printable(m_server->errorString()));
        return;
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            const auto read = [this, socket] {
                if (socket->readAll().contains(kRaise.trimmed()))
                    emit raiseRequested();
            };
            connect(socket, &QLocalSocket::readyRead, this, read);
            if (socket->bytesAvailable() > 0)
                read();
        }
    });
}

} // namespace verallo

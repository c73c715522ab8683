#include "core/database/database_worker.h"

#include "core/errors.h"

#include <SQLiteCpp/Database.h>

#include <QDir>
#include <QStandardPaths>

#include <sqlite3.h>

#include <mutex>

namespace verallo {

QString defaultDatabasePath() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        throw ArgumentError(QStringLiteral("The documents folder cannot be resolved to a folder path"));
    QDir().mkpath(documents);
    return QDir(documents).filePath(QStringLiteral("verallo.sqlite"));
}

void useAppTempDirectoryForSqlite() {
    static std::once_flag once;
    std::call_once(once, [] {
        const QByteArray temp = QDir::toNativeSeparators(QDir::tempPath()).toUtf8();
        if (!temp.isEmpty())
            sqlite3_temp_directory = sqlite3_mprintf("%s", temp.constData());
    });
}

DatabaseWorker::DatabaseWorker(QString filePath) : m_filePath(std::move(filePath)) {}

DatabaseWorker::~DatabaseWorker() {
    close();
}

void DatabaseWorker::open() {
    useAppTempDirectoryForSqlite();
    const QString path = m_filePath.isEmpty() ? defaultDatabasePath() : m_filePath;
    auto db =
        std::make_unique<SQLite::Database>(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // Another connection to the file (a second copy of the program) holds the write lock only briefly: wait
    // for it rather than fail the statement at once.
    db->setBusyTimeout(kBusyTimeoutMs);
    db->exec("PRAGMA journal_mode = WAL");
    // A write is on disk when its statement returns: queued operations must survive a crash right after.
    db->exec("PRAGMA synchronous = FULL");
    m_outcome = migrate(*db);
    m_db = std::move(db);
    m_executor = std::make_unique<Executor>(*m_db);
}

Executor& DatabaseWorker::executor() {
    if (!m_executor)
        open();
    return *m_executor;
}

void DatabaseWorker::close() {
    if (m_executor)
        m_executor->clearStatements();
    m_executor.reset();
    m_db.reset();
}

} // namespace verallo

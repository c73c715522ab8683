#pragma once

#include "core/database/executor.h"
#include "core/database/schema.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace SQLite {
class Database;
}

namespace verallo {

// How long a statement waits for another connection's write lock before it fails as "database is locked".
inline constexpr int kBusyTimeoutMs = 5000;

// Owns the SQLite connection; lives on the database thread and is only used there.
class DatabaseWorker : public QObject {
    Q_OBJECT

public:
    // `filePath` empty: "verallo.sqlite" in the documents folder, resolved when the connection opens.
    explicit DatabaseWorker(QString filePath);
    ~DatabaseWorker() override;

    // The executor over the open connection. The first call opens the file and brings its schema up to date;
    // when that fails it throws, and the next call tries again.
    Executor& executor();
    void close();
    std::optional<MigrationOutcome> migrationOutcome() const { return m_outcome; }

private:
    void open();

    QString m_filePath;
    std::unique_ptr<SQLite::Database> m_db;
    std::unique_ptr<Executor> m_executor;
    std::optional<MigrationOutcome> m_outcome;
};

// "verallo.sqlite" in the user's documents folder; ArgumentError when there is no such folder.
QString defaultDatabasePath();

// Makes the application's temporary folder SQLite's temporary directory, once per process, before the first
// connection opens.
void useAppTempDirectoryForSqlite();

} // namespace verallo

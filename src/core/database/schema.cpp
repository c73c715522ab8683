/*
 * Brings an open SQLite file to the table layout described by the info() tables, with the file's
 * user_version as the only record of where it stands. migrate reads that number, picks either the
 * creation or the upgrade statements, and runs them together with the new number in one
 * transaction. Both kinds of statement take their column text from the same descriptions, so
 * created and added columns are defined alike.
 */
#include "core/database/schema.h"

#include "core/database/records.h"
#include "core/logging/log.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QtGlobal>

namespace verallo {

namespace {

// The column must be in the table's description, as indexOf gives -1 for an unknown name. It must
// also be nullable or carry a default, since SQLite refuses to add a NOT NULL column without one.
QString addColumn(const TableInfo& table, const QString& column) {
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2;")
        .arg(Col(table.name).quoted(), table.columns[table.indexOf(column)].definition());
}

template <typename Fn> void inTransaction(SQLite::Database& db, Fn&& body) {
    // IMMEDIATE takes the write lock up front, so a busy file fails before the body runs. It
    // stands outside the try because a failed BEGIN leaves nothing to roll back.
    db.exec("BEGIN IMMEDIATE");
    try {
        body();
        db.exec("COMMIT");
    } catch (...) {
        try {
            db.exec("ROLLBACK");
        } catch (...) {
            // The original error is the one worth reporting.
            qCWarning(lcDatabase).noquote()
                << "migration rollback failed:" << errorLogText(std::current_exception());
        }
        throw;
    }
}

void setUserVersion(SQLite::Database& db, int version) {
    // PRAGMA takes no bound parameters; the number comes from this file, never from data.
    db.exec("PRAGMA user_version = " + std::to_string(version));
}

} // namespace

QStringList schemaEntities() {
    return {LocalProducts::info().name, OutboxOps::info().name, CachedRates::info().name,
            KeyValues::info().name};
}

QStringList creationStatements() {
    return {LocalProducts::info().createStatement(), OutboxOps::info().createStatement(),
            CachedRates::info().createStatement(), KeyValues::info().createStatement()};
}

// The steps add up: version 2 gets image_url, show_in_catalog and pack_size, while version 4 gets
// an empty list.
QStringList upgradeStatements(int fromVersion) {
    const auto& products = LocalProducts::info();
    QStringList statements;
    if (fromVersion < 2)
        statements << addColumn(products, QStringLiteral("category_id"));
    if (fromVersion < 3) {
        statements << addColumn(products, QStringLiteral("image_url"));
        statements << addColumn(products, QStringLiteral("show_in_catalog"));
    }
    if (fromVersion < 4)
        statements << addColumn(products, QStringLiteral("pack_size"));
    return statements;
}

int readUserVersion(SQLite::Database& db) {
    return db.execAndGet("PRAGMA user_version").getInt();
}

MigrationOutcome migrate(SQLite::Database& db) {
    const int stored = readUserVersion(db);
    if (stored == schemaVersion)
        return MigrationOutcome::UpToDate;
    if (stored > schemaVersion) {
        qCWarning(lcDatabase,
                  "verallo.sqlite has schema version %d, newer than this build's %d; using it as it is",
                  stored, schemaVersion);
        return MigrationOutcome::NewerFile;
    }
    // SQLite reports 0 for a file whose version was never set, so 0 selects creation.
    const QStringList statements = stored == 0 ? creationStatements() : upgradeStatements(stored);
    inTransaction(db, [&] {
        for (const auto& statement : statements)
            db.exec(statement.toStdString());
        // Kept inside the transaction: were the columns committed without the number, the next
        // start would add them again and fail.
        setUserVersion(db, schemaVersion);
    });
    return stored == 0 ? MigrationOutcome::Created : MigrationOutcome::Upgraded;
}

} // namespace verallo

#pragma once

#include <QString>
#include <QStringList>

namespace SQLite {
class Database;
}

namespace verallo {

// The schema version this build writes. Files at a lower version are upgraded; a file written by a later
// build (a higher version) is used as it stands and keeps its version.
constexpr int schemaVersion = 4;

// The tables in creation order.
QStringList schemaEntities();

// CREATE TABLE statements of the current schema, in creation order.
QStringList creationStatements();

// The ALTER TABLE statements that bring a file at `fromVersion` (1..3) to the current schema, in order.
QStringList upgradeStatements(int fromVersion);

// What opening did to the file's schema.
enum class MigrationOutcome { Created, Upgraded, UpToDate, NewerFile };

// Brings the open file to the current schema: the creation step for a new file, the upgrade step for an older
// one, each in one transaction together with the version write, so a failure leaves the file as it was. A
// newer file is left untouched.
MigrationOutcome migrate(SQLite::Database& db);

int readUserVersion(SQLite::Database& db);

} // namespace verallo

/*
 * Mirrors a TestBackend into five SQLite tables and back, with in-memory copies of what the
 * database holds to decide what has to be written. The constructor takes the lock and checks the
 * file before it creates the tables. load fills the backend and the copies from the same rows, so
 * a save after it writes only the differences. The copies start empty, so a store that already
 * holds state has to be loaded before its first save: otherwise stored rows past the end of a
 * shorter table would not be cut.
 */
#include "support/backend/backend_store.h"

#include "support/backend/test_backend.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <set>
#include <stdexcept>

namespace verallo {

namespace {

// "VRLD": marks a database as this backend's store, so that another file given by mistake is not taken over.
constexpr int kApplicationId = 0x56524C44;
// Kept in the database's user_version; a store with another number is refused. The tables are
// created only if they do not exist, so a change of their layout needs a new number here.
constexpr int kFormat = 1;

// Stands for an object in the comparison at each save, so that the store keeps 32 bytes per object
// instead of a second copy of its content. The zero byte between type and content keeps the pairs
// "a" + "bc" and "ab" + "c" apart.
QByteArray digestOf(const TestBackend::StoredObject& object) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(object.contentType);
    hash.addData(QByteArray(1, '\0'));
    hash.addData(object.bytes);
    return hash.result();
}

std::runtime_error failure(const QString& text) {
    return std::runtime_error(text.toStdString());
}

} // namespace

BackendStore::BackendStore(const QString& path) : m_path(path) {
    const QFileInfo info(path);
    // SQLite creates a missing file but not the folders above it.
    if (!QDir().mkpath(info.absolutePath()))
        throw failure(QStringLiteral("cannot create the folder %1").arg(info.absolutePath()));
    try {
        m_db = std::make_unique<SQLite::Database>(path.toStdString(),
                                                  SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // Held from the first statement until the store closes: a second dev backend on the same folder
        // fails at once instead of both writing.
        m_db->exec("PRAGMA locking_mode = EXCLUSIVE");
        // Set after the locking mode: SQLite then keeps the index of the write-ahead log in its
        // own memory and needs no shared-memory file beside the database.
        m_db->exec("PRAGMA journal_mode = WAL");
        // In WAL mode this syncs the log at each commit, so a finished save outlives a power cut;
        // NORMAL could lose the latest ones.
        m_db->exec("PRAGMA synchronous = FULL");
    } catch (const SQLite::Exception& e) {
        const bool locked = e.getErrorCode() == SQLITE_BUSY || e.getErrorCode() == SQLITE_LOCKED;
        throw failure(locked ? QStringLiteral("another dev backend is using %1").arg(path)
                             : QStringLiteral("cannot open %1: %2").arg(path, QString::fromUtf8(e.what())));
    }
    // The failures thrown in this block are plain runtime errors, so they pass the handler below
    // with their own text; it rewords only what SQLite raises.
    try {
        const int application = m_db->execAndGet("PRAGMA application_id").getInt();
        // A new file has application id 0 and no tables, and is accepted. With id 0 and three
        // tables it is somebody else's database, and with another id it is refused even when
        // empty.
        const int tables = m_db->execAndGet("SELECT count(*) FROM sqlite_master").getInt();
        if (application != kApplicationId && (application != 0 || tables != 0))
            throw failure(QStringLiteral("%1 is not a dev backend store").arg(path));
        if (application == kApplicationId && m_db->execAndGet("PRAGMA user_version").getInt() != kFormat)
            throw failure(
                QStringLiteral("%1 was written by another version of the dev backend; start it with "
                               "--reset to begin again")
                    .arg(path));
        // The exclusive lock, taken here, stays (locking mode above) until the store closes.
        SQLite::Transaction transaction(*m_db, SQLite::TransactionBehavior::EXCLUSIVE);
        m_db->exec("CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)");
        // Table names are kept apart from their rows so that a table without rows is remembered
        // too and loads as an empty array.
        m_db->exec("CREATE TABLE IF NOT EXISTS tables (name TEXT PRIMARY KEY)");
        // `pos` is the row's index in the backend's array, so a row is found again by its place
        // and not by an id within its body.
        m_db->exec(
            "CREATE TABLE IF NOT EXISTS rows (tbl TEXT NOT NULL, pos INTEGER NOT NULL, body TEXT NOT NULL, "
            "PRIMARY KEY (tbl, pos))");
        m_db->exec("CREATE TABLE IF NOT EXISTS objects (path TEXT PRIMARY KEY, content_type TEXT NOT NULL, "
                   "bytes BLOB NOT NULL)");
        m_db->exec("CREATE TABLE IF NOT EXISTS answers (procedure TEXT NOT NULL, key TEXT NOT NULL, "
                   "body TEXT NOT NULL, PRIMARY KEY (procedure, key))");
        // Both stamps lie in the database header and belong to the transaction: if creation is cut
        // short, the file stays unmarked and without tables, and the next start takes it as new.
        m_db->exec("PRAGMA application_id = " + std::to_string(kApplicationId));
        m_db->exec("PRAGMA user_version = " + std::to_string(kFormat));
        transaction.commit();
    } catch (const SQLite::Exception& e) {
        const bool locked = e.getErrorCode() == SQLITE_BUSY || e.getErrorCode() == SQLITE_LOCKED;
        throw failure(locked ? QStringLiteral("another dev backend is using %1").arg(path)
                             : QStringLiteral("cannot read %1: %2").arg(path, QString::fromUtf8(e.what())));
    }
}

// Defined here because the header only declares SQLite::Database, and destroying the unique_ptr
// needs the complete type.
BackendStore::~BackendStore() = default;

// Other meta texts do not count: a store where only setMeta was called is still empty. Any
// completed save ends that, even of a backend without tables, because it writes the accounts.
bool BackendStore::isEmpty() const {
    return m_db->execAndGet("SELECT count(*) FROM tables").getInt() == 0 && !meta(QStringLiteral("accounts"));
}

// Removes the meta texts as well. The copies are emptied only after the commit, so that if a
// deletion fails and is rolled back they still match the database.
void BackendStore::clear() {
    SQLite::Transaction transaction(*m_db);
    for (const char* table : {"meta", "tables", "rows", "objects", "answers"})
        m_db->exec(std::string("DELETE FROM ") + table);
    transaction.commit();
    m_rows.clear();
    m_objectDigests.clear();
    m_accounts.clear();
    m_answers.clear();
}

// A missing key gives nullopt, a stored empty text an empty string; load relies on this to tell
// whether accounts were saved.
std::optional<QString> BackendStore::meta(const QString& key) const {
    SQLite::Statement query(*m_db, "SELECT value FROM meta WHERE key = ?");
    query.bind(1, key.toStdString());
    if (!query.executeStep())
        return std::nullopt;
    return QString::fromStdString(query.getColumn(0).getString());
}

// Commits on its own when called from outside, and joins the open transaction when write calls it.
// The key "accounts" belongs to write: a text put there by another caller would go unnoticed by
// the comparison with m_accounts.
void BackendStore::setMeta(const QString& key, const QString& value) {
    SQLite::Statement write(*m_db, "INSERT OR REPLACE INTO meta (key, value) VALUES (?, ?)");
    write.bind(1, key.toStdString());
    write.bind(2, value.toStdString());
    write.exec();
}

// write brings the copies up to date row by row, before its commit. When it throws, its
// transaction is rolled back while the exception leaves it, and the copies are then ahead of the
// database.
void BackendStore::save(const TestBackend& backend) {
    try {
        write(backend);
    } catch (...) {
        // What the caches say was written may not be: the next save writes everything again.
        m_rows.clear();
        m_objectDigests.clear();
        m_accounts.clear();
        m_answers.clear();
        // Empty copies alone would not do, as they no longer tell which old rows are in excess:
        // with five rows stored and three in the backend, positions 3 and 4 would stay.
        m_rewrite = true;
        throw;
    }
}

void BackendStore::write(const TestBackend& backend) {
    SQLite::Transaction transaction(*m_db);
    // "meta" is spared because it also holds texts the backend does not know. The accounts are
    // written again anyway, as a failed save emptied m_accounts.
    if (m_rewrite)
        for (const char* table : {"tables", "rows", "objects", "answers"})
            m_db->exec(std::string("DELETE FROM ") + table);

    SQLite::Statement writeRow(*m_db, "INSERT OR REPLACE INTO rows (tbl, pos, body) VALUES (?, ?, ?)");
    for (const auto& [name, table] : backend.tables()) {
        const std::string tbl = name.toStdString();
        // A new entry means that the table's name is not known to be stored yet; it is added even
        // when the table has no rows.
        auto [saved, inserted] = m_rows.try_emplace(name);
        if (inserted) {
            SQLite::Statement add(*m_db, "INSERT OR IGNORE INTO tables (name) VALUES (?)");
            add.bind(1, tbl);
            add.exec();
        }
        std::vector<Json>& written = saved->second;
        // Rows are compared by position. One changed row among a thousand costs one write, while
        // removing the first of three different rows rewrites positions 0 and 1 and cuts position
        // 2.
        for (size_t i = 0; i < table.size(); ++i) {
            if (i < written.size() && written[i] == table[i])
                continue;
            writeRow.bind(1, tbl);
            writeRow.bind(2, static_cast<int64_t>(i));
            writeRow.bind(3, table[i].dump());
            writeRow.exec();
            // SQLite refuses new bindings on a statement that has run until it is reset.
            writeRow.reset();
            // `i` is never past the end of `written`, since each earlier turn filled its position,
            // so the appended row lands at index `i`.
            if (i < written.size())
                written[i] = table[i];
            else
                written.push_back(table[i]);
        }
        // The table shrank: with five rows written and three left, positions 3 and 4 go from the
        // database and from the copy.
        if (written.size() > table.size()) {
            SQLite::Statement cut(*m_db, "DELETE FROM rows WHERE tbl = ? AND pos >= ?");
            cut.bind(1, tbl);
            cut.bind(2, static_cast<int64_t>(table.size()));
            cut.exec();
            written.resize(table.size());
        }
    }

    const auto& objects = backend.objects();
    // Objects the backend no longer has are deleted first. erase returns the following entry, so
    // the loop advances only where it keeps one.
    for (auto it = m_objectDigests.begin(); it != m_objectDigests.end();) {
        if (objects.count(it->first)) {
            ++it;
            continue;
        }
        SQLite::Statement remove(*m_db, "DELETE FROM objects WHERE path = ?");
        remove.bind(1, it->first.toStdString());
        remove.exec();
        it = m_objectDigests.erase(it);
    }
    // Each object is hashed at every save, but its bytes are written only when the digest is new
    // or differs.
    for (const auto& [path, object] : objects) {
        const QByteArray digest = digestOf(object);
        if (auto known = m_objectDigests.find(path);
            known != m_objectDigests.end() && known->second == digest)
            continue;
        SQLite::Statement put(*m_db,
                              "INSERT OR REPLACE INTO objects (path, content_type, bytes) VALUES (?, ?, ?)");
        put.bind(1, path.toStdString());
        put.bind(2, object.contentType.toStdString());
        put.bind(3, object.bytes.constData(), static_cast<int>(object.bytes.size()));
        put.exec();
        m_objectDigests[path] = digest;
    }

    // All accounts form one text, so a change in any of them writes the whole text again.
    std::string accounts = backend.accountsJson().dump();
    if (accounts != m_accounts) {
        setMeta(QStringLiteral("accounts"), QString::fromStdString(accounts));
        m_accounts = std::move(accounts);
    }

    // A kept answer never changes: only new keys are written.
    SQLite::Statement keep(*m_db, "INSERT OR REPLACE INTO answers (procedure, key, body) VALUES (?, ?, ?)");
    for (const auto& [slot, answer] : backend.keptAnswers()) {
        auto known = std::make_pair(slot.first.toStdString(), slot.second.toStdString());
        if (m_answers.count(known))
            continue;
        keep.bind(1, known.first);
        keep.bind(2, known.second);
        keep.bind(3, answer.dump());
        keep.exec();
        keep.reset();
        m_answers.insert(std::move(known));
    }

    transaction.commit();
    // Cleared only once the commit has succeeded; until then the old rows are still in the
    // database.
    m_rewrite = false;
}

void BackendStore::load(TestBackend& backend) {
    std::map<QString, Json> tables;
    // A second copy of the parsed rows, for m_rows, since those in `tables` are moved into the
    // backend.
    std::map<QString, std::vector<Json>> texts;
    {
        SQLite::Statement names(*m_db, "SELECT name FROM tables");
        while (names.executeStep()) {
            const QString name = QString::fromStdString(names.getColumn(0).getString());
            tables[name] = Json::array();
            texts[name];
        }
        // The order restores each row to the index it was saved from, which the next save's
        // comparison by position depends on.
        SQLite::Statement rows(*m_db, "SELECT tbl, body FROM rows ORDER BY tbl, pos");
        while (rows.executeStep()) {
            const QString name = QString::fromStdString(rows.getColumn(0).getString());
            Json row = Json::parse(rows.getColumn(1).getString());
            tables[name].push_back(row);
            texts[name].push_back(std::move(row));
        }
    }
    std::map<QString, TestBackend::StoredObject> objects;
    std::map<QString, QByteArray> digests;
    {
        SQLite::Statement query(*m_db, "SELECT path, content_type, bytes FROM objects");
        while (query.executeStep()) {
            const QString path = QString::fromStdString(query.getColumn(0).getString());
            const SQLite::Column bytes = query.getColumn(2);
            // The bytes are copied at once, as SQLite's blob pointer holds only until the next
            // step of the query.
            TestBackend::StoredObject object{
                QByteArray(static_cast<const char*>(bytes.getBlob()), bytes.getBytes()),
                QByteArray::fromStdString(query.getColumn(1).getString())};
            digests[path] = digestOf(object);
            objects[path] = std::move(object);
        }
    }
    Json answers = Json::array();
    std::set<std::pair<std::string, std::string>> answerKeys;
    {
        SQLite::Statement query(*m_db, "SELECT procedure, key, body FROM answers");
        while (query.executeStep()) {
            auto slot = std::make_pair(query.getColumn(0).getString(), query.getColumn(1).getString());
            answers.push_back(Json{{"procedure", slot.first},
                                   {"key", slot.second},
                                   {"answer", Json::parse(query.getColumn(2).getString())}});
            answerKeys.insert(std::move(slot));
        }
    }
    const std::optional<QString> accounts = meta(QStringLiteral("accounts"));

    // Everything read and parsed before the backend changes: a store that does not read leaves it whole.
    if (accounts)
        backend.restoreAccounts(Json::parse(accounts->toStdString()));
    backend.restoreKeptAnswers(answers);
    backend.setObjects(std::move(objects));
    for (auto& [name, rows] : tables)
        backend.setTable(name, std::move(rows));
    // The copies now describe what was just read, so a save right after a load finds the same rows
    // and writes none of them again. Without stored accounts the text stays empty, which makes the
    // next save write them.
    m_rows = std::move(texts);
    m_objectDigests = std::move(digests);
    m_accounts = accounts ? accounts->toStdString() : std::string();
    m_answers = std::move(answerKeys);
}

} // namespace verallo

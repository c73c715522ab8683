#pragma once

#include "core/json/json.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace SQLite {
class Database;
}

namespace verallo {

class TestBackend;

// The dev backend's state on disk: one SQLite database holding every table row, the accounts and sessions
// (their password and token hashes only), the object store and the answers kept for idempotency keys. Saving
// writes only what changed since the last save, in one transaction, so that a restart finds the backend as
// the last answered request left it. One process at a time: the database stays locked while it is open.
class BackendStore {
public:
    // Opens (or creates) the database at `path`. Raises std::runtime_error with a readable text when it
    // cannot: a folder that cannot be written, a file that is no store of this backend, or a store that
    // another dev backend has open.
    explicit BackendStore(const QString& path);
    ~BackendStore();
    BackendStore(const BackendStore&) = delete;
    BackendStore& operator=(const BackendStore&) = delete;

    QString path() const { return m_path; }
    // True when nothing was ever saved (a new file, or one just cleared).
    bool isEmpty() const;
    // Forgets everything (the dev backend's --reset).
    void clear();

    // Writes what differs from the last save or load, in one transaction. Raises on a failed write; nothing
    // is then half written, and the next save writes everything again.
    void save(const TestBackend& backend);
    // Replaces the backend's accounts, kept answers and objects, and every table the store holds, by the
    // stored ones; tables the store does not know keep what the backend has.
    void load(TestBackend& backend);

    // Small texts kept beside the state (the demo account, the address the backend last listened on).
    std::optional<QString> meta(const QString& key) const;
    void setMeta(const QString& key, const QString& value);

private:
    void write(const TestBackend& backend);

    QString m_path;
    std::unique_ptr<SQLite::Database> m_db;
    // What the database holds, as last written: each table's rows (compared, not written again, at every
    // save: a shop of many products is saved at each sale), each object's digest, the accounts' text and the
    // kept answers' texts.
    std::map<QString, std::vector<Json>> m_rows;
    std::map<QString, QByteArray> m_objectDigests;
    std::string m_accounts;
    std::set<std::pair<std::string, std::string>> m_answers;
    // After a failed save: the next one writes everything again.
    bool m_rewrite = false;
};

} // namespace verallo

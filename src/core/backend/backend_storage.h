#pragma once

#include "core/async/lazy_future.h"
#include "core/backend/http_answer.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <vector>

namespace verallo {

class BackendClient;

// A listed object of the store.
struct FileObject {
    QString name;
};

// One bucket of the object store. Object paths are "/"-separated segments of letters, digits, "-", "_" and
// "." (no empty, "." or ".." segment): ids and a file name. Anything else raises ArgumentError before a
// request is made. No time-outs here: callers set theirs with `timeout`, which stops a request given up on
// rather than leaving it to finish (or be sent again) behind their back.
class StorageBucket {
public:
    StorageBucket(BackendClient& client, QString bucket) : m_client(&client), m_bucket(std::move(bucket)) {}

    // Stores a JPEG at `path`, replacing what is there.
    FnFuture<void> uploadBinary(QString path, QByteArray bytes);
    // The objects under `prefix`, in the server's order.
    FnFuture<std::vector<FileObject>> list(QString prefix);
    FnFuture<void> remove(QStringList paths);
    // Where anyone can fetch the object; made here, without a request.
    QString getPublicUrl(const QString& path) const;

    QString bucket() const { return m_bucket; }

private:
    BackendClient* m_client;
    QString m_bucket;
};

// The object store of the backend: product photos and shop images in the bucket "productos".
class BackendStorage {
public:
    static inline const QString kBucket = QStringLiteral("productos");

    explicit BackendStorage(BackendClient& client) : m_client(&client) {}
    StorageBucket from() const { return StorageBucket(*m_client, kBucket); }

private:
    BackendClient* m_client;
};

// The path checked and each segment percent-encoded; raises ArgumentError for an unsafe path.
QString encodedObjectPath(const QString& path);

} // namespace verallo

/*
 * Talks to the backend's object store over HTTP: uploads, lists and removes objects of one bucket,
 * and builds public addresses. The bucket's methods return lazy futures whose lambdas hand copies
 * of their captures to free coroutines, and these send the request through the BackendClient.
 * Paths and prefixes pass through encodedObjectPath before a request is sent, and answers pass
 * through check before a listing is read. The client is borrowed as a raw pointer, so it must
 * outlive the futures and their running work.
 */
#include "core/backend/backend_storage.h"

#include "core/backend/backend_client.h"
#include "core/backend/backend_errors.h"
#include "core/errors.h"
#include "core/json/json_fields.h"

#include <QRegularExpression>
#include <QUrl>

namespace verallo {

namespace {

// Raises StorageException for a status of 400 or more and lets anything lower pass, 0 included.
// The text is the body's "message", else its "error", else the reason phrase: {"message": null,
// "error": "Not found"} gives "Not found".
void check(const HttpAnswer& answer) {
    if (!answer.status.isError())
        return;
    const Json body = BackendClient::decode(answer);
    QString message = answer.reasonPhrase;
    if (body.is_object()) {
        if (auto it = body.find("message"); it != body.end() && !it->is_null())
            message = jsonText(*it);
        else if (auto error = body.find("error"); error != body.end() && !error->is_null())
            message = jsonText(*error);
    }
    throw StorageException(message, answer.status);
}

QString checkedPrefix(const QString& prefix) {
    // A prefix is a path, possibly ending in "/" (a folder), or nothing (the whole bucket).
    if (prefix.isEmpty())
        return prefix;
    QString path = prefix;
    // One trailing slash is dropped for the check alone, since it would split off an empty
    // segment; the prefix itself goes back unchanged. So "a/b/" passes as "a/b", while "/" and
    // "a//" raise ArgumentError.
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    encodedObjectPath(path);
    return prefix;
}

} // namespace

QString encodedObjectPath(const QString& path) {
    static const QRegularExpression segmentPattern(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    const QStringList segments = path.split(QLatin1Char('/'));
    QStringList encoded;
    for (const QString& segment : segments) {
        // Splitting keeps empty segments, so "", "/a" and "a//b" fail the pattern, which wants at
        // least one character. "." and ".." would match it and are therefore refused by name.
        if (!segmentPattern.match(segment).hasMatch() || segment == QLatin1String(".") ||
            segment == QLatin1String(".."))
            throw ArgumentError(QStringLiteral("Invalid object path"));
        encoded << QString::fromLatin1(QUrl::toPercentEncoding(segment));
    }
    return encoded.join(QLatin1Char('/'));
}

namespace {

// The requests themselves, with everything they use taken by value: the work of a lazy future may outlive the
// bucket that made it.
QCoro::Task<void> upload(BackendClient* client, QString bucket, QString path, QByteArray bytes,
                         AbortSwitch abort) {
    const QUrl address =
        client->url(QStringLiteral("/storage/v1/object/%1/%2").arg(bucket, encodedObjectPath(path)));
    BackendClient::SendOptions options;
    options.bytes = std::move(bytes);
    options.abort = std::move(abort);
    options.headers = {
        {"content-type", "image/jpeg"}, {"cache-control", "max-age=86400"}, {"x-upsert", "true"}};
    check(co_await client->send("POST", address, std::move(options)));
}

QCoro::Task<std::vector<FileObject>> listUnder(BackendClient* client, QString bucket, QString prefix,
                                               AbortSwitch abort) {
    const QUrl address = client->url(QStringLiteral("/storage/v1/object/list/") + bucket);
    BackendClient::SendOptions options;
    options.jsonBody = Json{{"prefix", sstr(checkedPrefix(prefix))}};
    options.abort = std::move(abort);
    const HttpAnswer answer = co_await client->send("POST", address, std::move(options));
    check(answer);
    std::vector<FileObject> objects;
    if (answer.body.isEmpty())
        co_return objects;
    const Json body = BackendClient::decode(answer);
    if (!body.is_array())
        throw FormatException(QStringLiteral("A storage listing is not a list"));
    for (const Json& element : body) {
        if (!element.is_object())
            throw FormatException(QStringLiteral("A storage listing holds something that is not an object"));
        auto name = element.find("name");
        // An entry without a name is kept under the text "null" rather than failing the listing.
        objects.push_back({name == element.end() ? QStringLiteral("null") : jsonText(*name)});
    }
    co_return objects;
}

QCoro::Task<void> removeAll(BackendClient* client, QString bucket, QStringList paths, AbortSwitch abort) {
    // Starts as an array so that an empty path list is sent as [], not as null.
    Json prefixes = Json::array();
    for (const QString& path : paths) {
        // Called for its check alone: one bad path raises before the request, so nothing is
        // removed. The body carries the path unencoded.
        encodedObjectPath(path);
        prefixes.push_back(sstr(path));
    }
    const QUrl address = client->url(QStringLiteral("/storage/v1/object/") + bucket);
    BackendClient::SendOptions options;
    options.jsonBody = Json{{"prefixes", prefixes}};
    options.abort = std::move(abort);
    check(co_await client->send("DELETE", address, std::move(options)));
}

} // namespace

FnFuture<void> StorageBucket::uploadBinary(QString path, QByteArray bytes) {
    // Not a coroutine itself: upload's parameters live in its own frame, so this lambda may go
    // while the request runs.
    return FnFuture<void>([client = m_client, bucket = m_bucket, path, bytes](AbortSwitch abort) {
        return upload(client, bucket, path, bytes, std::move(abort));
    });
}

FnFuture<std::vector<FileObject>> StorageBucket::list(QString prefix) {
    return FnFuture<std::vector<FileObject>>(
        [client = m_client, bucket = m_bucket, prefix](AbortSwitch abort) {
            return listUnder(client, bucket, prefix, std::move(abort));
        });
}

FnFuture<void> StorageBucket::remove(QStringList paths) {
    return FnFuture<void>([client = m_client, bucket = m_bucket, paths](AbortSwitch abort) {
        return removeAll(client, bucket, paths, std::move(abort));
    });
}

QString StorageBucket::getPublicUrl(const QString& path) const {
    // A bad path raises straight to the caller here, as no future is involved.
    return m_client->baseUrl() +
           QStringLiteral("/storage/v1/object/public/%1/%2").arg(m_bucket, encodedObjectPath(path));
}

} // namespace verallo

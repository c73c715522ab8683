/*
 * Fetches the release feed, a JSON object, and reads it into typed values. fetchLatest() builds
 * the address, fetchReleaseFile() brings back status and body, and readLatestRelease() goes
 * through the parsed body with the small readers at the top. Those readers share one rule: a
 * missing or null field is an absence the caller may default, while a number, map or map entry of
 * the wrong type raises FormatException. Only fetchLatest() swallows errors; the other functions
 * let them pass to their caller.
 */
#include "features/updates/data/release_feed.h"

#include "core/async/shared_future.h"
#include "core/async/timeout.h"
#include "core/backend/reply_finished.h"
#include "core/errors.h"
#include "core/logging/log.h"
#include "core/time/clock.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>

#include <cmath>
#include <memory>

namespace verallo {

namespace {

constexpr Millis kFeedLimit{15000};

// A number read as a whole one (a fraction is cut); null or missing reads as `fallback`.
std::optional<qint64> integerAt(const Json& object, const char* key) {
    const auto found = object.find(key);
    // Absence comes back as nullopt and the caller picks the default: 0 for the build and the
    // minimum supported one.
    if (found == object.end() || found->is_null())
        return std::nullopt;
    if (found->is_number_integer())
        return found->get<qint64>();
    if (found->is_number_float()) {
        const double value = found->get<double>();
        // 41.9 becomes 41. The bound lies below 2^53, where a double still holds whole numbers
        // exactly, and keeps the cast within qint64; larger or non-finite values fall to the
        // throw.
        if (std::isfinite(value) && std::abs(value) < 9.0e15)
            return static_cast<qint64>(std::trunc(value));
    }
    throw FormatException(
        QStringLiteral("the release feed's \"%1\" is not a number").arg(QLatin1String(key)));
}

// Any value as text, as the feed's free fields are read; null or missing is empty.
QString textAt(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return {};
    if (found->is_string())
        return qstr(found->get<std::string>());
    // A value that is not a string is given as its JSON text, so a version written as 2.5 without
    // quotes reads as "2.5".
    return qstr(found->dump());
}

// The entry of the per-processor map `key` for `processor`; none when the map or the entry is missing.
std::optional<Json> perProcessor(const Json& feed, const char* key, const QString& processor) {
    const auto map = feed.find(key);
    if (map == feed.end() || map->is_null())
        return std::nullopt;
    // A map of the wrong type is an error, unlike a missing one, which only means that the feed
    // says nothing for this processor.
    if (!map->is_object())
        throw FormatException(
            QStringLiteral("the release feed's \"%1\" is not an object").arg(QLatin1String(key)));
    const auto entry = map->find(sstr(processor));
    if (entry == map->end() || entry->is_null())
        return std::nullopt;
    return *entry;
}

std::optional<QString> perProcessorText(const Json& feed, const char* key, const QString& processor) {
    const std::optional<Json> entry = perProcessor(feed, key, processor);
    if (!entry)
        return std::nullopt;
    // Stricter than textAt(): a number here raises and is not turned into text, since a package
    // name or digest must be exact.
    if (!entry->is_string())
        throw FormatException(
            QStringLiteral("the release feed's \"%1\" entry is not text").arg(QLatin1String(key)));
    return qstr(entry->get<std::string>());
}

int buildOf(const Json& feed) {
    const qint64 build = integerAt(feed, "build").value_or(0);
    // Checked before the cast to int, which could turn 4294967297 into 1. A feed without a build
    // reads as 0.
    if (build < 0 || build > std::numeric_limits<int>::max())
        throw FormatException(QStringLiteral("the release feed's build is out of range"));
    return static_cast<int>(build);
}

} // namespace

QString releasesBaseUrl(const QString& baseUrl) {
    return baseUrl + QStringLiteral("/releases");
}

QString downloadLink(const QString& baseUrl) {
    // A fixed name that needs neither the feed nor a processor, unlike the links built in
    // parseUpdate().
    return releasesBaseUrl(baseUrl) + QStringLiteral("/verallo.apk");
}

std::optional<AppUpdate> parseUpdate(const Json& feed, const std::optional<QString>& processorType,
                                     const QString& baseUrl, int runningBuild) {
    // The name becomes part of an address, so it may hold no slash and may not start with a dot:
    // "app-1.apk" matches, "../app.apk" and ".apk" do not.
    static const QRegularExpression packageName(QStringLiteral(R"(^[A-Za-z0-9_-][A-Za-z0-9._-]*\.apk$)"));
    if (!feed.is_object())
        throw FormatException(QStringLiteral("the release feed is not an object"));
    const int build = buildOf(feed);
    std::optional<QString> package;
    if (processorType)
        package = perProcessorText(feed, "apk", *processorType);
    // An equal build is no update: 41 is offered over 40, not over 41. Past this line `package`
    // has a value, which implies that `processorType` has one too, so it can be dereferenced
    // below.
    if (build <= runningBuild || !package || !packageName.match(*package).hasMatch())
        return std::nullopt;
    AppUpdate update;
    update.buildNumber = build;
    update.version = textAt(feed, "version");
    update.notes = textAt(feed, "notes").trimmed();
    // The build in the query gives each release its own address, even when the package name is
    // reused, so a cache keyed by address does not answer with an older package.
    update.downloadUrl = releasesBaseUrl(baseUrl) + QLatin1Char('/') + *package + QStringLiteral("?v=") +
                         QString::number(build);
    // No entry leaves the digest empty and the offer still stands; an entry that is not text
    // raises and there is no offer.
    update.sha256 = perProcessorText(feed, "sha256", *processorType);
    if (const std::optional<Json> size = perProcessor(feed, "size", *processorType)) {
        // integerAt() reads by key, so the bare entry is wrapped in an object to be read by the
        // same number rules.
        Json holder{{"size", *size}};
        update.size = integerAt(holder, "size");
    }
    const qint64 minSupported = integerAt(feed, "min_supported").value_or(0);
    const auto mandatory = feed.find("mandatory");
    // Only a JSON true counts, not the text "true". The minimum forces the update by itself: with
    // 38 required, build 37 must update and build 38 need not.
    update.mandatory = (mandatory != feed.end() && mandatory->is_boolean() && mandatory->get<bool>()) ||
                       minSupported > runningBuild;
    return update;
}

LatestRelease readLatestRelease(const Json& feed, const QString& baseUrl, int runningBuild) {
    if (!feed.is_object())
        throw FormatException(QStringLiteral("the release feed is not an object"));
    return LatestRelease{buildOf(feed), textAt(feed, "version"),
                         parseUpdate(feed, std::nullopt, baseUrl, runningBuild)};
}

QCoro::Task<ReleaseFile> fetchReleaseFile(QString url, Millis limit) {
    auto http = std::make_shared<QNetworkAccessManager>();
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("cache-control", "no-cache");
    // The manager takes its reply along when the wait ends, however it ends.
    QNetworkReply* reply = http->get(request);
    // The time limit's callback may run when the reply is already gone; the guarded pointer is
    // null then and abort() is skipped.
    const QPointer<QNetworkReply> guard(reply);
    co_await timeout(replyFinished(reply), limit, appClock(), [guard] {
        if (guard)
            guard->abort();
    });
    ReleaseFile file;
    // Reads as 0 when the reply carries no HTTP status. The status is not judged here: the caller
    // decides which ones it accepts.
    file.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    file.body = reply->readAll();
    co_return file;
}

QCoro::Task<std::optional<LatestRelease>> fetchLatest(QString baseUrl, int runningBuild) {
    if (baseUrl.isEmpty())
        co_return std::nullopt;
    try {
        // The time in milliseconds makes the address differ from one call to the next, so a cached
        // feed is not taken for the current one.
        const ReleaseFile answer =
            co_await fetchReleaseFile(releasesBaseUrl(baseUrl) + QStringLiteral("/latest.json?t=") +
                                          QString::number(appClock().nowMs()),
                                      kFeedLimit);
        // Gives up without a log entry, unlike the failures caught below.
        if (answer.status != 200)
            co_return std::nullopt;
        // With exceptions off, a body that is not JSON parses to a discarded value. That is no
        // object, so readLatestRelease() raises and the catch below logs it.
        const Json feed = Json::parse(answer.body.toStdString(), nullptr, false);
        co_return readLatestRelease(feed, baseUrl, runningBuild);
    } catch (...) {
        // The caller gets the same empty result as for an empty base address or a refused status;
        // only the log tells them apart.
        qCWarning(lcNetwork).noquote()
            << "release feed unreadable:" << errorLogText(std::current_exception());
    }
    co_return std::nullopt;
}

} // namespace verallo

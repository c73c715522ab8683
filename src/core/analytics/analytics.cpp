/*
 * Counts allowed event keys in memory and posts them as JSON. add() merges a key into m_pending
 * and awaits send() once the list grows long; send() drains it through takeBatch() and post(),
 * with m_sending keeping a second run out. trackOpen() and trackInstallOrUpdate() feed add(), the
 * latter after comparing a version file with the running version. A coroutine that uses members
 * after a wait takes an alive watch first and checks it on resuming.
 */
#include "core/analytics/analytics.h"

#include "core/logging/log.h"

#include "core/async/shared_future.h"
#include "core/async/timeout.h"
#include "core/config/env.h"
#include "core/errors.h"
#include "core/json/json.h"
#include "core/time/clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>

namespace verallo {

namespace {

const QString kVersionMarker = QStringLiteral("analytics_version");

// Keys were bound to these few names so that nothing identifying can ever be counted.
const QRegularExpression& allowedKeyPattern() {
    // Anchored, so the whole key must match: "app:open:v1.2.3" passes, "app:open:v1.2" and
    // "app:open:v1.2.3-beta" do not.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral(
        "app:(open|sale|install|update|feedback)|app:open:v[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}")));
    return pattern;
}

struct VersionMarker {
    bool readable = false;
    std::optional<QString> version; // absent when no install was counted yet
};

// An unknown state (no folder, or a file that won't open) is kept apart from a missing file,
// because only the latter may count as an install.
VersionMarker readVersionMarker(const QString& folder) {
    if (folder.isEmpty())
        return {};
    const QString path = QDir(folder).filePath(kVersionMarker);
    if (!QFileInfo::exists(path))
        return {true, std::nullopt};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return {true, QString::fromUtf8(file.readAll()).trimmed()};
}

void writeVersionMarker(const QString& folder, const QString& version) {
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(kVersionMarker));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(version.toUtf8());
}

} // namespace

Analytics& Analytics::instance() {
    // Never destroyed: the network manager must not outlive the application object at exit.
    static Analytics* const shared =
        new Analytics(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), Env::apiUrl());
    return *shared;
}

Analytics::Analytics(QString supportFolder, QString baseUrl)
    : m_prefs(std::move(supportFolder)), m_baseUrl(std::move(baseUrl)) {
    // The path added in post() starts with a slash, so "base//" is cut to "base" here.
    while (m_baseUrl.endsWith(u'/'))
        m_baseUrl.chop(1);
}

Analytics::~Analytics() {
    // A run waiting for its post resumes here, sees the instance gone and ends.
    m_alive.end();
    // Aborting can resume send() inline through the settled promise, so the token has to be ended
    // before this.
    if (m_inFlight)
        m_inFlight->abort();
}

bool Analytics::isAllowedKey(const QString& key) {
    return allowedKeyPattern().match(key).hasMatch();
}

// "1.4.2+57" gives "1.4.2", the form the key pattern accepts.
QString Analytics::versionTag() {
    const QString version = Env::version();
    const qsizetype plus = version.indexOf(u'+');
    return plus < 0 ? version : version.left(plus);
}

// The task starts running at the call, so the key is already counted when this returns, and a send
// it triggers goes on unawaited.
void Analytics::track(const QString& key) {
    add(key);
}

QCoro::Task<> Analytics::add(QString key) {
    if (!isAllowedKey(key) || !enabled())
        co_return;
    auto entry =
        std::find_if(m_pending.begin(), m_pending.end(), [&](const auto& e) { return e.first == key; });
    // A pending key is counted up to the cap: at 50, another event leaves 50.
    if (entry == m_pending.end())
        m_pending.emplace_back(std::move(key), 1);
    else
        entry->second = std::min(entry->second + 1, kMaxCount);
    // The size is that of distinct keys, so repeats of one key never trigger a send.
    if (m_pending.size() > 9)
        co_await send();
}

QByteArray Analytics::takeBatch() {
    const auto end = m_pending.begin() + std::min<std::ptrdiff_t>(kBatchSize, std::ssize(m_pending));
    Json events = Json::array();
    for (auto it = m_pending.begin(); it != end; ++it) {
        Json event{{"key", sstr(it->first)}};
        // A count of one is left implicit: {"key":"app:open"}, but {"key":"app:sale","n":3}.
        if (it->second != 1)
            event["n"] = it->second;
        events.push_back(std::move(event));
    }
    // Removed before the post begins, so a key counted during the wait gets a new entry instead of
    // changing a batch already on its way.
    m_pending.erase(m_pending.begin(), end);
    return QByteArray::fromStdString(Json{{"events", std::move(events)}}.dump());
}

QCoro::Task<> Analytics::send() {
    if (m_sending || m_pending.empty() || !enabled())
        co_return;
    m_sending = true;
    const auto alive = m_alive.watch();
    try {
        // Checked again after each post, as add() may have queued more meanwhile; 13 keys go out
        // as 10, then 3.
        while (!m_pending.empty()) {
            const bool delivered = co_await post(takeBatch());
            // Must come before any member is touched, m_sending included.
            if (alive.expired())
                co_return;
            if (!delivered) {
                // Counts are a rough signal: losing some beats piling them up across failures.
                m_pending.clear();
                break;
            }
        }
    } catch (...) {
        if (alive.expired())
            co_return;
        // The counts stay queued for the next send.
        qCWarning(lcNetwork).noquote() << "usage counts not sent:" << errorLogText(std::current_exception());
    }
    m_sending = false;
}

QCoro::Task<bool> Analytics::post(QByteArray body) {
    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(QUrl(m_baseUrl + QStringLiteral("/v1/stat")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply* reply = m_network->post(request, body);
    m_inFlight = reply;
    // A local pointer, because the instance may be gone after the wait; it turns null when the
    // reply is deleted.
    const QPointer<QNetworkReply> guard = reply;

    Promise<bool> answered;
    // A 500 answer thus gives true, while a refused connection has no status and gives false.
    auto settle = [reply, answered]() mutable {
        // The status is not looked at: any answer means the counts arrived.
        answered.complete(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid());
        reply->deleteLater();
    };
    QObject::connect(reply, &QNetworkReply::finished, reply, settle);
    if (reply->isFinished())
        settle();

    bool delivered = false;
    try {
        delivered = co_await timeout(answered.future(), kPostLimit, appClock());
    } catch (const TimeoutException&) {
        // Stop the late request so that it does not deliver counts this run already dropped.
        if (guard)
            guard->abort();
    }
    co_return delivered;
}

bool Analytics::enabled() {
    if (!m_enabled)
        m_enabled = m_prefs.enabled();
    return *m_enabled;
}

// The cached value changes first, so the choice holds for this run even if the marker can't be
// written. A post under way is not aborted.
void Analytics::setEnabled(bool on) {
    m_enabled = on;
    if (!on)
        m_pending.clear();
    m_prefs.setEnabled(on);
}

QCoro::Task<> Analytics::trackOpen() {
    const auto alive = m_alive.watch();
    co_await add(QStringLiteral("app:open"));
    if (alive.expired())
        co_return;
    co_await add(QStringLiteral("app:open:v") + versionTag());
    if (alive.expired())
        co_return;
    co_await send();
}

QCoro::Task<> Analytics::trackInstallOrUpdate() {
    const QString version = versionTag();
    const VersionMarker marker = readVersionMarker(m_prefs.folder());
    if (!marker.readable || marker.version == version)
        co_return;
    const auto alive = m_alive.watch();
    co_await add(marker.version ? QStringLiteral("app:update") : QStringLiteral("app:install"));
    if (alive.expired())
        co_return;
    // Written even when add() counted nothing because counting is off, so switching it on later
    // does not report this version.
    writeVersionMarker(m_prefs.folder(), version);
}

} // namespace verallo

#pragma once

#include "core/analytics/file_analytics_prefs.h"
#include "core/async/alive_token.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

namespace verallo {

// The anonymous usage counters: how often the program is installed, updated and opened, sales confirmed and
// feedback sent. Counts live in memory only and are posted in small batches to "<base>/v1/stat"; a post that
// fails drops them instead of retrying, and no user, business or device identity is ever sent. Runs on the UI
// thread.
class Analytics {
public:
    using Counts = std::vector<std::pair<QString, int>>;

    static constexpr int kMaxCount = 50;
    static constexpr int kBatchSize = 10;
    static constexpr std::chrono::milliseconds kPostLimit{8000};

    // The process-wide instance, made at first use, with the backend's base address and the application
    // support folder.
    static Analytics& instance();

    // `supportFolder` holds the opt-out and version markers; `baseUrl` is the service address without a
    // trailing "/".
    Analytics(QString supportFolder, QString baseUrl);
    ~Analytics();
    Analytics(const Analytics&) = delete;
    Analytics& operator=(const Analytics&) = delete;

    // Whether `key` is one of the counted events ("app:open", "app:sale", ..., "app:open:v1.2.3").
    static bool isAllowedKey(const QString& key);
    // The program's version without build metadata (anything from "+").
    static QString versionTag();

    // Counts `key` without waiting.
    void track(const QString& key);
    // Counts `key`; a backlog of more than 9 keys is sent before this completes.
    QCoro::Task<> add(QString key);
    QCoro::Task<> flush() { return send(); }
    // Posts every pending count in batches. Returns at once while another run is under way (that run picks up
    // new counts) and when counting is off (counts stay pending).
    QCoro::Task<> send();

    // Read from the marker on first use, then cached.
    bool enabled();
    // Switching off drops the pending counts.
    void setEnabled(bool on);

    // "app:open" and "app:open:v<version>", then a send.
    QCoro::Task<> trackOpen();
    // "app:install" or "app:update" once per version, remembered in "analytics_version".
    QCoro::Task<> trackInstallOrUpdate();

    Counts pendingCounts() const { return m_pending; }
    bool isSending() const { return m_sending; }

private:
    // Whether the service answered at all (any status) within the limit.
    QCoro::Task<bool> post(QByteArray body);
    QByteArray takeBatch();

    std::unique_ptr<QNetworkAccessManager> m_network;
    FileAnalyticsPrefs m_prefs;
    QString m_baseUrl;
    Counts m_pending;
    std::optional<bool> m_enabled;
    bool m_sending = false;

    QPointer<QNetworkReply> m_inFlight;
    // Coroutines that outlive the instance (a test's, not the process-wide one) check this after every wait.
    AliveToken m_alive;
};

} // namespace verallo

#pragma once

#include "core/async/abort_switch.h"
#include "core/async/alive_token.h"
#include "features/updates/data/release_feed.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <exception>
#include <optional>

namespace verallo {

class AppDatabase;

// The text the download dialog shows for what stopped it.
QString explainUpdateFailure(std::exception_ptr error, std::optional<qint64> size);

// The download dialog's work: ask leave to install, download the offer's package into the installer's
// package folder (kept when it is already there with the offer's digest), note it as pending and hand it to
// the installer. Every call goes through the update channel. Changes announce `changed`; once closed it stops
// its download and announces nothing more.
class DownloadFlow : public QObject {
    Q_OBJECT
public:
    enum class Step { Permission, Downloading, Installing, Failed };

    DownloadFlow(AppUpdate offer, AppDatabase* database, QObject* parent = nullptr);
    ~DownloadFlow() override;

    const AppUpdate& offer() const { return m_offer; }
    Step step() const { return m_step; }
    // 0 to 1; none for an indeterminate bar.
    std::optional<double> progress() const { return m_progress; }
    const QString& message() const { return m_message; }
    // The package downloaded and not refused by the installer.
    const std::optional<QString>& file() const { return m_file; }

    // Asks for leave, downloads when there is no package yet, installs. Never raises: a failure is the step
    // Failed with its text.
    QCoro::Task<> start();
    // "Dar permiso": the system's install settings.
    QCoro::Task<> openInstallSettings();
    // Stops a running download; nothing is announced from now on.
    void close();

signals:
    void changed();

private:
    QCoro::Task<> download();
    QCoro::Task<> install();
    void set(Step step, std::optional<double> progress, QString message);

    AppUpdate m_offer;
    AppDatabase* m_database;
    Step m_step = Step::Downloading;
    std::optional<double> m_progress;
    QString m_message = QStringLiteral("Preparando…");
    std::optional<QString> m_file;
    std::optional<AbortSwitch> m_running;
    bool m_closed = false;
    AliveToken m_alive;
};

} // namespace verallo

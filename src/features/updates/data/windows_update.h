#pragma once

#include "features/updates/data/staged_update.h"
#include "features/updates/data/windows_package.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace verallo {

// What the Windows updater needs of the system; the Windows build answers it with the system's own calls.
class WindowsSystem {
public:
    virtual ~WindowsSystem() = default;
    // The running program's resolved absolute path ("C:/Users/ana/Verallo/verallo.exe").
    virtual QString programPath() const = 0;
    // The user's temporary folder and the system folder ("C:/Windows/System32").
    virtual QString tempFolder() const = 0;
    virtual QString systemFolder() const = 0;
    // Starts `program` (a full path) with `arguments` in `workingFolder`, without a window and without
    // waiting for it; true once it has started.
    virtual bool startDetached(const QString& program, const QStringList& arguments,
                               const QString& workingFolder) = 0;
};

// The decoded verification key: 32 bytes from strict Base64 text. None for an empty key, text that is not
// exactly Base64, another length, or a placeholder (every byte the same), so that a build made without its
// key never trusts anything.
std::optional<QByteArray> decodeUpdateKey(const QString& base64);

// The bytes a Windows release is signed over: "verallo-windows|<build>|<sha256 text as published>".
QByteArray windowsUpdateMessage(qint64 build, const QString& sha256);

// Whether `sig` (strict Base64) is an Ed25519 signature of the release's message under `publicKey`. Any
// decoding failure, and an unusable key, gives false.
bool verifyWindowsUpdate(qint64 build, const QString& sha256, const QString& sig, const QString& publicKey);

struct WindowsUpdateConfig {
    // The maker's service; the feed is "<baseUrl>/releases/windows.json". Empty: nothing is staged.
    QString baseUrl;
    // Base64 of the Ed25519 public key.
    QString publicKey;
    int runningBuild = 0;
    qint64 maxPackageBytes = qint64(512) << 20;
    PackageLimits limits;
    // Swaps tried for one staged build before it is given up and the old build starts normally.
    int maxSwapAttempts = 3;
    // Runs on the worker thread that reads or unpacks a package (tests see where the work runs).
    std::function<void()> onWorker;
};

// Keeps a Windows install up to date: a newer signed build is downloaded beside the install folder while the
// program runs, and swapped in by a script at the next start. The stage ("<install>.new") keeps the verified
// package and its feed entry; the start checks both again before it unpacks anything. The marker
// ("<install>.new.ok") holds the staged build and, on a second line, the swaps tried for it.
class WindowsUpdater : public StagedUpdates {
public:
    WindowsUpdater(WindowsSystem& system, WindowsUpdateConfig config);

    QCoro::Task<bool> applyStagedWindowsUpdate() override;
    // One run at a time: a call while another runs returns at once.
    QCoro::Task<> stageWindowsUpdate() override;

    QString installDir() const;
    QString stage() const;
    QString marker() const;
    // The previous install folder the swap set aside; kept until the new build has started once.
    QString oldInstall() const;
    // Removes the stage and then the marker; a failure on one does not keep the other.
    void cleanStage() const;

private:
    QCoro::Task<> stage(int build, QString sha256, QString sig, QString url);
    QCoro::Task<bool> apply();

    WindowsSystem& m_system;
    WindowsUpdateConfig m_config;
    bool m_staging = false;
};

} // namespace verallo

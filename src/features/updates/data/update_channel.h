#pragma once

#include "core/channel_errors.h"

#include <QCoroTask>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace verallo {

// The native side of the package installer, channel "verallo/updates": "version", "openUrl", "canInstall",
// "cacheDir", "sha256", "install" and "openInstallSettings". Every call may throw: PlatformChannelError for a
// refusal of the native side ("install" refuses with the codes "CHECKSUM", "SIGNATURE", "PACKAGE" and
// "VERSION"), MissingChannelError where the platform has no native side.
class UpdateChannel {
public:
    static constexpr const char* kName = "verallo/updates";

    virtual ~UpdateChannel() = default;
    virtual QCoro::Task<QVariant> invoke(QString method, QVariantMap arguments = {}) = 0;
};

// Desktop builds install no packages: every call reports the missing native side.
class DesktopUpdateChannel : public UpdateChannel {
public:
    QCoro::Task<QVariant> invoke(QString method, QVariantMap arguments) override;
};

// The channel in use: the platform's own unless one was set.
UpdateChannel& updateChannel();
// Replaces it (tests); null goes back to the platform's own. Not owned.
void setUpdateChannel(UpdateChannel* channel);

// What the installed package says of itself.
struct InstalledInfo {
    QString cert;
    int code = 0;
    QString name;
    bool operator==(const InstalledInfo&) const = default;
};

// The channel's "version"; none when it gives nothing or fails (always on the desktop).
QCoro::Task<std::optional<InstalledInfo>> installedInfo();

// Opens `url` in the browser through the channel; fails when nothing answers (on the desktop).
QCoro::Task<> openDownloadInBrowser(QString url);

} // namespace verallo

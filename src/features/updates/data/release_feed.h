#pragma once

#include "core/json/json.h"
#include "core/time/clock.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace verallo {

// A newer package offered by the release feed for this device.
struct AppUpdate {
    AppUpdate() = default;
    AppUpdate(int build, QString versionText, bool isMandatory = false, QString releaseNotes = {})
        : buildNumber(build), version(std::move(versionText)), mandatory(isMandatory),
          notes(std::move(releaseNotes)) {}

    int buildNumber = 0;
    QString version;
    // The offer must be taken: the feed says so, or it no longer supports the running build.
    bool mandatory = false;
    // Trimmed.
    QString notes;
    QString downloadUrl;
    std::optional<QString> sha256;
    std::optional<qint64> size;

    bool operator==(const AppUpdate&) const = default;
};

// What the release feed publishes: its latest build and version, and the offer made of it for this device
// (none when nothing newer fits it).
struct LatestRelease {
    int buildNumber = 0;
    QString version;
    std::optional<AppUpdate> update;

    bool operator==(const LatestRelease&) const = default;
};

// The release feed's folder under the maker's service (`baseUrl` + "/releases"), and the public package link
// the settings share.
QString releasesBaseUrl(const QString& baseUrl);
QString downloadLink(const QString& baseUrl);

// The offer the feed makes to a device of `processorType`: only for a build newer than `runningBuild` whose
// package for that processor is named like "verallo-arm64.apk" (a letter, digit, "_" or "-", then letters,
// digits, ".", "_" or "-", ending in ".apk"). None without a processor type, which is what every desktop
// build passes. Raises FormatException for a value of the wrong type.
std::optional<AppUpdate> parseUpdate(const Json& feed, const std::optional<QString>& processorType,
                                     const QString& baseUrl, int runningBuild);

// The feed object as a release (no processor type: no offer). Raises FormatException for a value of the
// wrong type or a feed that is not an object.
LatestRelease readLatestRelease(const Json& feed, const QString& baseUrl, int runningBuild);

// A file of the releases folder as the server answered it.
struct ReleaseFile {
    int status = 0;
    QByteArray body;
};

// GETs `url` uncached, waiting at most `limit` on the application clock (the request is aborted then). Raises
// TimeoutException past the limit; a connection failure answers status 0.
QCoro::Task<ReleaseFile> fetchReleaseFile(QString url, Millis limit);

// GET `releasesBaseUrl` + "/latest.json?t=<now in ms>" uncached, within 15 s on the application clock; none
// when it cannot be read (no address, no answer, a status other than 200, a body that is not a readable
// feed).
QCoro::Task<std::optional<LatestRelease>> fetchLatest(QString baseUrl, int runningBuild);

} // namespace verallo

#pragma once

#include "core/errors.h"

#include <QString>

#include <optional>

namespace verallo {

// Why an update package was refused or could not be unpacked.
class PackageError : public VeralloError {
public:
    explicit PackageError(QString message) : m_message(std::move(message)) {}
    QString toString() const override { return QStringLiteral("PackageError: ") + m_message; }

private:
    QString m_message;
};

// What a package may hold. An archive is read from outside: its own sizes are not trusted, the bytes written
// are counted.
struct PackageLimits {
    qint64 maxEntries = 20000;
    qint64 maxTotalBytes = qint64(2) << 30;
};

// Whether `name`, an entry name of an archive, is a plain relative path that stays under the folder it is
// unpacked into on every system: "/"-separated, no "." or ".." segment, no empty segment but a last one (a
// folder), no "\\", no ":" (drive letters, alternate streams), no leading "/", no control characters, no
// segment that Windows would alter (a trailing dot or blank) or treat as a device ("CON", "nul.txt").
bool isSafeEntryName(const QString& name);

// Reads the archive at `zipPath` without unpacking it: every entry must have a safe name, be a plain file or
// folder (no link), and the count and the sizes it declares stay within `limits`. Gives the payload's folder
// inside the archive: "" when "verallo.exe" lies at its root, "<top>/" when it lies in its only top folder.
// Raises PackageError otherwise.
QString checkPackage(const QString& zipPath, const PackageLimits& limits);

// Checks the archive as above, then unpacks it into `folder`, which must not exist yet: nothing is ever
// written outside it. Raises PackageError; what was unpacked so far stays for the caller to remove.
void unpackPackage(const QString& zipPath, const QString& folder, const PackageLimits& limits);

// The unpacked install folder under `folder`: `folder` itself when it holds "verallo.exe", else its only
// sub-folder when that holds it (files beside it do not count); none otherwise.
std::optional<QString> findPayload(const QString& folder);

} // namespace verallo

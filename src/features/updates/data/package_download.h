#pragma once

#include "core/async/abort_switch.h"
#include "core/errors.h"
#include "core/time/clock.h"

#include <QCoroTask>
#include <QString>

#include <functional>

namespace verallo {

// Why a package download failed.
class PackageDownloadError : public VeralloError {
public:
    enum class Kind {
        // The server answered another status than 200.
        Http,
        // The connection failed or was cut.
        Connection,
        // The package could not be written; `osError` is the system's error number (28: no space).
        File,
    };
    PackageDownloadError(Kind kind, QString message, int osError = 0)
        : m_kind(kind), m_message(std::move(message)), m_osError(osError) {}
    Kind kind() const { return m_kind; }
    int osError() const { return m_osError; }
    QString toString() const override { return QStringLiteral("PackageDownloadError: ") + m_message; }

private:
    Kind m_kind;
    QString m_message;
    int m_osError;
};

// The answer must start within this long, and each piece must follow the one before within the next.
inline constexpr Millis kDownloadStartLimit{30000};
inline constexpr Millis kDownloadPieceLimit{60000};

// GETs `url` into the file `path` piece by piece, telling `progress` (bytes so far, announced length or 0)
// after each piece; `piece` sees each piece's bytes as they are written (to hash them on the way). Raises
// PackageDownloadError, TimeoutException (on the application clock) or, once `abort` trips, its reason; the
// file is removed then. Whatever stops it, its request stops too.
QCoro::Task<> downloadPackage(QString url, QString path, std::function<void(qint64, qint64)> progress,
                              AbortSwitch abort = {}, std::function<void(const QByteArray&)> piece = {});

} // namespace verallo

/*
 * Takes one update offer from permission to the system's installer, as coroutines that report
 * through set(). start() asks the channel whether installing is allowed, runs download() unless
 * m_file already names a package, then install(); what is thrown on the way ends in its catch,
 * where explainUpdateFailure() picks the text to show. A wait may outlive the object, so members
 * are touched after one only once the alive token has been tested. m_file carries the package from
 * download() to install() and from one try to the next, while m_running gives close() a hold on
 * the transfer.
 */
#include "features/updates/data/download_flow.h"

#include "core/backend/backend_errors.h"
#include "core/channel_errors.h"
#include "core/database/app_database.h"
#include "core/logging/log.h"
#include "core/money/decimal.h"
#include "features/updates/data/package_download.h"
#include "features/updates/data/update_channel.h"
#include "features/updates/data/update_records.h"
#include "features/updates/update_keys.h"

#include <QDir>
#include <QFileInfo>

namespace verallo {

namespace {

constexpr int kMiB = 1048576;

// Bytes over 1048576, to one decimal: 1572864 reads as 1.5.
QString megabytes(qint64 bytes) {
    return Decimal::fraction(Decimal(static_cast<long long>(bytes)), Decimal(kMiB)).toFixed(1);
}

// The codes that speak against the package itself rather than the opening of the installer:
// start() forgets the file on these and keeps it on others.
bool isRefusal(const QString& code) {
    return code == QLatin1String("CHECKSUM") || code == QLatin1String("SIGNATURE") ||
           code == QLatin1String("PACKAGE") || code == QLatin1String("VERSION");
}

} // namespace

QString explainUpdateFailure(std::exception_ptr error, std::optional<qint64> size) {
    try {
        // Rethrowing is how the type behind the pointer is found, so `error` must not be null. A
        // handler that returns nothing falls through to the general text at the end.
        std::rethrow_exception(error);
    } catch (const PlatformChannelError& refusal) {
        if (refusal.code() == QLatin1String("CHECKSUM"))
            return QStringLiteral("El archivo llegó dañado. Toca «Reintentar».");
        if (refusal.code() == QLatin1String("SIGNATURE"))
            return QStringLiteral("El archivo no tiene la firma digital de Verallo, así que no se instala.");
        if (refusal.code() == QLatin1String("PACKAGE"))
            return QStringLiteral("El archivo descargado no es Verallo, así que no se instala.");
        if (refusal.code() == QLatin1String("VERSION"))
            return QStringLiteral("El archivo no es más nuevo que la versión instalada.");
        return QStringLiteral("Android no pudo abrir el instalador. Usa «Descargar con el navegador».");
    } catch (const PackageDownloadError& failure) {
        // Error 28 is told apart because the user can act on it. Another file error also fails the
        // next test and gets the general text, since checking the connection would not help.
        if (failure.kind() == PackageDownloadError::Kind::File && failure.osError() == 28) {
            QString text = QStringLiteral("No hay espacio suficiente en el teléfono");
            if (size)
                text += QStringLiteral(" (hacen falta ") + megabytes(*size) + QStringLiteral(" MB)");
            return text + QStringLiteral(". Libera espacio y toca «Reintentar».");
        }
        if (failure.kind() != PackageDownloadError::Kind::File)
            return QStringLiteral("Se cortó la descarga. Revisa la conexión y toca «Reintentar».");
    } catch (const TimeoutException&) {
        return QStringLiteral("Se cortó la descarga. Revisa la conexión y toca «Reintentar».");
    } catch (const TransportException&) {
        return QStringLiteral("Se cortó la descarga. Revisa la conexión y toca «Reintentar».");
    } catch (...) {
    }
    return QStringLiteral("No se pudo completar la actualización. Prueba con «Descargar con el navegador».");
}

DownloadFlow::DownloadFlow(AppUpdate offer, AppDatabase* database, QObject* parent)
    : QObject(parent), m_offer(std::move(offer)), m_database(database) {}

DownloadFlow::~DownloadFlow() {
    // close() comes first, so the transfer stops and nothing is emitted from a dying object;
    // ending m_alive then makes coroutines that resume later return before they touch a member.
    close();
    m_alive.end();
}

void DownloadFlow::close() {
    // Set before the trip, because tripping may resume the waiting coroutine at once: its failure
    // then reaches set(), which must already be mute.
    m_closed = true;
    if (m_running)
        m_running->trip(std::make_exception_ptr(StateError(QStringLiteral("DOWNLOAD_CLOSED"))));
}

void DownloadFlow::set(Step step, std::optional<double> progress, QString message) {
    if (m_closed)
        return;
    m_step = step;
    m_progress = progress;
    m_message = std::move(message);
    emit changed();
}

QCoro::Task<> DownloadFlow::start() {
    const auto alive = m_alive.watch();
    try {
        const QVariant allowed = co_await updateChannel().invoke(QStringLiteral("canInstall"));
        if (alive.expired())
            co_return;
        // Anything but a true of type Bool, an empty answer included, counts as no permission. The
        // flow rests at Permission until start() is called again.
        if (!(allowed.typeId() == QMetaType::Bool && allowed.toBool())) {
            set(Step::Permission, std::nullopt,
                QStringLiteral("Android necesita tu permiso para que Verallo instale sus actualizaciones.\n\n"
                               "Toca «Dar permiso», activa «Permitir de esta fuente» y vuelve a la app."));
            co_return;
        }
        // A package kept from an earlier try is not fetched twice.
        if (!m_file)
            co_await download();
        if (alive.expired())
            co_return;
        co_await install();
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (alive.expired())
            co_return;
        qCWarning(lcApp).noquote() << "update not installed:" << errorLogText(failure);
        // Rethrown once more just to read the code. After a failure that is no refusal m_file
        // stays, so the next start() goes straight to install().
        try {
            std::rethrow_exception(failure);
        } catch (const PlatformChannelError& refusal) {
            // A package the installer refused is downloaded again on the next try.
            if (isRefusal(refusal.code()))
                m_file.reset();
        } catch (...) {
        }
        set(Step::Failed, std::nullopt, explainUpdateFailure(failure, m_offer.size));
    }
}

QCoro::Task<> DownloadFlow::download() {
    const auto alive = m_alive.watch();
    set(Step::Downloading, std::nullopt, QStringLiteral("Descargando…"));
    const QString cacheDir = (co_await updateChannel().invoke(QStringLiteral("cacheDir"))).toString();
    if (alive.expired())
        co_return;
    const QString folder = packageFolderIn(cacheDir);
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("verallo-%1.apk").arg(m_offer.buildNumber));
    // A file left by an earlier run is reused only when the offer has a digest to compare it with;
    // without one it is downloaded again over the old file.
    if (QFileInfo::exists(path) && m_offer.sha256 && !m_offer.sha256->isEmpty()) {
        const QString digest = (co_await updateChannel().invoke(QStringLiteral("sha256"),
                                                                QVariantMap{{QStringLiteral("path"), path}}))
                                   .toString();
        if (alive.expired())
            co_return;
        // Only the offer's digest is lowered, so the channel's must come in lower case to match.
        // On a match m_file is set and no transfer starts.
        if (digest == m_offer.sha256->toLower()) {
            m_file = path;
            co_return;
        }
        QFile::remove(path);
    }
    // close() trips the copy in m_running to stop the transfer that is given `abort` below.
    AbortSwitch abort;
    m_running = abort;
    const auto progress = [this, alive](qint64 received, qint64 total) {
        // A total of 0 means the length was not announced: the bar stays indeterminate and nothing
        // is divided by zero. With 5242880 of 10485760 bytes the step reports 0.5.
        if (alive.expired() || total < 1)
            return;
        set(Step::Downloading, double(received) / double(total),
            QStringLiteral("Descargando… %1 de %2 MB").arg(megabytes(received), megabytes(total)));
    };
    co_await downloadPackage(m_offer.downloadUrl, path, progress, abort);
    if (alive.expired())
        co_return;
    // The transfer is over, so a later close() has nothing left to trip.
    m_running.reset();
    m_file = path;
}

QCoro::Task<> DownloadFlow::install() {
    const auto alive = m_alive.watch();
    set(Step::Installing, 1.0,
        QStringLiteral(
            "Verificado. Toca «Actualizar» (o «Instalar») en la ventana de Android que se abre.\n\n"
            "Si no se abre ninguna ventana, usa «Descargar con el navegador»."));
    // Noted before the installer is called, so the record is already there when the installer
    // takes over; a failed call does not take it back here.
    if (m_database)
        co_await kv::updatePending.write(*m_database, QString::number(m_offer.buildNumber));
    // The token is tested first: m_file is a member and may be read only while the object stands.
    if (alive.expired() || !m_file)
        co_return;
    co_await updateChannel().invoke(
        QStringLiteral("install"),
        QVariantMap{{QStringLiteral("path"), *m_file},
                    {QStringLiteral("sha256"), m_offer.sha256 ? QVariant(*m_offer.sha256) : QVariant()}});
}

QCoro::Task<> DownloadFlow::openInstallSettings() {
    try {
        // A failure is only logged and the step stays as it was. No member is used after the wait,
        // so no alive token is needed.
        co_await updateChannel().invoke(QStringLiteral("openInstallSettings"));
    } catch (...) {
        qCWarning(lcApp).noquote() << "install settings not opened:"
                                   << errorLogText(std::current_exception());
    }
}

} // namespace verallo

/*
 * Closes a business on the server and then clears what it leaves behind: its stored files and its
 * queued operations on this device. The files are listed before the closing call and removed only
 * after it succeeds. Only that call decides the result. The steps around it catch and log their
 * own failures, so a failed listing or removal does not change the answer.
 */
#include "features/settings/data/close_business.h"

#include "app/errors/friendly_error.h"
#include "core/backend/backend_client.h"
#include "core/backend/backend_storage.h"
#include "core/config/env.h"
#include "core/database/app_database.h"
#include "core/errors.h"
#include "core/logging/log.h"

#include <QStringList>

#include <vector>

namespace verallo {

namespace {

// The files of the business, as paths of the bucket; the unsafe names a listing may hold are left out.
QCoro::Task<QStringList> businessFiles(BackendClient* backend, QString businessId) {
    // Declared outside the try block so that a failed listing still returns a list, here an empty
    // one, which removeFiles turns into no request.
    QStringList paths;
    try {
        const std::vector<FileObject> listed =
            co_await backend->storage().from().list(businessId + QLatin1Char('/'));
        for (const FileObject& object : listed) {
            // Names come relative to the folder: "logo.png" in business "b1" becomes
            // "b1/logo.png". A name that fails the check is dropped alone and the rest go on.
            if (isSafeStorageName(object.name))
                paths << businessId + QLatin1Char('/') + object.name;
            else
                qCWarning(lcNetwork) << "a listed object name that leaves the business's folder was skipped";
        }
    } catch (...) {
        // The files stay for the server to purge; closing does not depend on them.
        qCWarning(lcNetwork).noquote()
            << "the business's files could not be listed:" << errorLogText(std::current_exception());
    }
    co_return paths;
}

QCoro::Task<> removeFiles(BackendClient* backend, QStringList paths) {
    if (paths.isEmpty())
        co_return;
    try {
        co_await backend->storage().from().remove(paths);
    } catch (...) {
        // What could not be removed stays for the server's own purge of the closed business.
        qCWarning(lcNetwork).noquote()
            << "the closed business's files were not removed:" << errorLogText(std::current_exception());
    }
}

} // namespace

// Only case and outer spaces are forgiven: " Mi Tienda " matches "mi tienda", but "Cafe" does not
// match "Café". Two blank texts match. closeBusiness does not call this; there the server judges
// the name.
bool closeNameMatches(const QString& typed, const QString& businessName) {
    return typed.trimmed().toLower() == businessName.trimmed().toLower();
}

bool isSafeStorageName(const QString& name) {
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return false;
    // Compared step by step, so "a/../b" is refused while "a..b.png" passes. A slash inside the
    // name is allowed, as in "fotos/a.png".
    const QStringList steps = name.split(QLatin1Char('/'));
    return !steps.contains(QStringLiteral(".."));
}

// `container` is used again after the awaits and must outlive the task; the membership and the
// name are the coroutine's own copies.
QCoro::Task<BusinessClosing> closeBusiness(ProviderContainer& container, Membership membership,
                                           QString typedName) {
    BackendClient* backend = container.read(backendProvider);
    const std::shared_ptr<AppDatabase> db = container.read(databaseProvider);
    const QString businessId = membership.businessId();
    const QStringList files = co_await businessFiles(backend, businessId);
    try {
        co_await backend->rpc(
            QStringLiteral("close_business"),
            Json{{"p_business", sstr(businessId)}, {"p_confirm_name", sstr(typedName.trimmed())}});
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        qCInfo(lcNetwork).noquote() << "the business was not closed:" << errorLogText(failure);
        // The code is searched for within the error's text, so it is found with other words around
        // it.
        if (errorSearchText(failure).contains(QLatin1String("NAME_MISMATCH")))
            co_return BusinessClosing{false, QStringLiteral("El nombre no coincide.")};
        co_return BusinessClosing{false, friendlyError(failure)};
    }
    // From here on the business is closed, and no later failure caught here may turn the result
    // into a refusal.
    co_await removeFiles(backend, files);
    try {
        co_await db->deleteOpsOfBusiness(businessId);
    } catch (...) {
        // Those operations can no longer be sent to a closed business; they stay unsent and harmless.
        qCWarning(lcDatabase).noquote()
            << "the closed business's queue was not cleared:" << errorLogText(std::current_exception());
    }
    // Comes after the clean-up, because the new reading of the membership moves the user on.
    container.invalidate(membershipProvider);
    co_return BusinessClosing{true, QStringLiteral("Negocio cerrado. Si fue un error, escribe a ") +
                                        Env::supportEmail() + QString::fromUtf8(" en los próximos 30 días.")};
}

} // namespace verallo

/*
 * Checks a new password, adds it to the account and deletes the account, and turns the failures of
 * both operations into sentences for the user. Adding a password lets its exceptions out, and the
 * caller hands them to createPasswordMessage. Deleting catches the failures of its server calls
 * itself and returns them as text through deleteAccountMessage. The deletion keeps a strict order:
 * the server's yes first, then the wipe of the local tables, then the sign-out, so a refusal
 * leaves this device as it was.
 */
#include "features/settings/data/account_security.h"

#include "core/async/timeout.h"
#include "core/backend/api_session.h"
#include "core/backend/backend_auth.h"
#include "core/backend/backend_client.h"
#include "core/backend/google_id_token_source.h"
#include "core/database/app_database.h"
#include "core/errors.h"
#include "core/logging/log.h"

namespace verallo {

namespace {

// Either sign is enough: the error code, or status 403 with some other code. The status is
// optional, so it is tested before it is read. createPasswordMessage asks this first, so a 403
// never reaches its checks for 422 and 429.
bool isReauthRefusal(const AuthException& error) {
    return error.code() == QLatin1String("reauth_required") ||
           (error.statusCode() && error.statusCode()->code() == 403);
}

} // namespace

// The first broken rule wins, so "abc" repeated as "abd" is reported as too short and not as
// different.
std::optional<QString> passwordRuleError(const QString& password, const QString& repeated) {
    // Counted in code points, because QString::size() counts UTF-16 units: four emoji outside the
    // basic plane have size 8 but are only 4 characters here, and are refused.
    if (password.toUcs4().size() < kPasswordMinChars)
        return QStringLiteral("Usa al menos 8 caracteres.");
    // The upper limit counts UTF-8 bytes, not characters: 40 times "ñ" is 80 bytes and is refused,
    // while 36 times is exactly 72 and passes.
    if (password.toUtf8().size() > kPasswordMaxBytes)
        return QString::fromUtf8("Usa 72 caracteres como máximo.");
    if (password != repeated)
        return QStringLiteral("Las contraseñas no coinciden.");
    return std::nullopt;
}

// The strings are taken by value so that the coroutine owns them while it is suspended; `backend`
// is a plain pointer and must outlive the task.
QCoro::Task<> createPassword(BackendClient* backend, QString password, QString idToken) {
    co_await timeout(backend->auth().updateUser(UserAttributes{password, idToken}), kCreatePasswordLimit);
}

// Rethrows the stored exception to choose the sentence by its type, so `error` must not be null.
// Nothing escapes: what no branch answers ends at the last return.
QString createPasswordMessage(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const AuthException& refusal) {
        if (isReauthRefusal(refusal)) {
            const QString message = refusal.message();
            // The marker may stand anywhere in the server's text, so it is searched for with its
            // parentheses instead of compared whole.
            if (message.contains(QLatin1String("(other_account)")))
                return QString::fromUtf8("Esa cuenta de Google no es la de esta cuenta de Verallo. Elige la "
                                         "misma con la que entraste (código: other_account).");
            if (message.contains(QLatin1String("(stale_token)")))
                return QString::fromUtf8("Google devolvió una confirmación antigua. Inténtalo otra vez y "
                                         "elige tu cuenta (código: stale_token).");
            if (message.contains(QLatin1String("(invalid_token)")))
                return QString::fromUtf8("No pudimos validar la respuesta de Google. Inténtalo de nuevo "
                                         "(código: invalid_token).");
            // A refusal to confirm the identity that carries none of the three markers.
            return QString::fromUtf8("No pudimos confirmar que eres tú. Vuelve a elegir tu cuenta de Google "
                                     "(la misma con la que entraste) e inténtalo de nuevo.");
        }
        if (refusal.code() == QLatin1String("weak_password") ||
            (refusal.statusCode() && refusal.statusCode()->code() == 422))
            return QString::fromUtf8("Esa contraseña no es válida. Usa entre 8 y 72 caracteres.");
        // A refusal that matches nothing so far, a status 500 for example, leaves the try block
        // and gets the general sentence.
        if (refusal.statusCode() && refusal.statusCode()->code() == 429)
            return QStringLiteral("Demasiados intentos. Espera un momento.");
    } catch (const GoogleSignInUnavailable&) {
        return QStringLiteral("No se pudo abrir Google en este teléfono.");
    } catch (const TransportException&) {
        return QString::fromUtf8("Sin conexión: la contraseña no se creó. Inténtalo con internet.");
    } catch (const TimeoutException&) {
        return QString::fromUtf8("Sin conexión: la contraseña no se creó. Inténtalo con internet.");
    } catch (...) {
        // Any other failure gets the general sentence below; the caller has logged it.
    }
    return QStringLiteral("No se pudo crear la contraseña. Inténtalo de nuevo.");
}

QString deleteAccountMessage(const std::exception_ptr& error) {
    try {
        // `error` must hold an exception here too. The codes below are compared whole, so a
        // message with more text around a code counts as unknown.
        std::rethrow_exception(error);
    } catch (const PostgrestException& refusal) {
        const QString message = refusal.message();
        if (message == QLatin1String("INVALID_PASSWORD"))
            return QString::fromUtf8("La contraseña no es correcta.");
        if (message == QLatin1String("PASSWORD_REQUIRED"))
            return QString::fromUtf8("Escribe tu contraseña.");
        if (message == QLatin1String("REAUTH_REQUIRED"))
            return QStringLiteral("Para eliminar la cuenta vuelve a entrar con Google e inténtalo de nuevo.");
        if (message == QLatin1String("RATE_LIMITED"))
            return QString::fromUtf8("Demasiados intentos. Espera unos minutos e inténtalo de nuevo.");
        // An unknown refusal shows the server's own text after the prefix.
        return QStringLiteral("No se pudo eliminar la cuenta: ") + message;
    } catch (...) {
        return QString::fromUtf8("Sin conexión: la cuenta no se eliminó. Inténtalo con internet.");
    }
}

// The coroutine holds its own share of the database and its own copy of `params`, so both last
// until it ends, even if the caller lets go of them.
QCoro::Task<AccountDeletion> deleteAccount(BackendClient* backend, std::shared_ptr<AppDatabase> db,
                                           Json params) {
    bool done = false;
    try {
        // Answers of {"ok": false}, {"ok": false} and {"ok": true} make three calls, the third
        // setting `done`. An exception leaves the loop at once and is not tried again.
        for (int call = 0; call < kDeleteAccountCalls && !done; ++call) {
            const Json answer = co_await backend->rpc(QStringLiteral("delete_my_account"), params)
                                    .timeout(kDeleteAccountCallLimit);
            // Only an explicit "not yet" asks again; any other answer is the server's yes.
            done = !(answer.is_object() && answer.value("ok", Json()) == Json(false));
        }
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        qCInfo(lcAuth).noquote() << "the account was not deleted:" << errorLogText(failure);
        co_return AccountDeletion{false, deleteAccountMessage(failure)};
    }
    // Reached without a yes only when all the calls answered "not yet"; a failed call has returned
    // above.
    if (!done) {
        // The server never said the account is gone: the unsent sales on this device stay.
        qCWarning(lcAuth) << "the account deletion was still not done after" << kDeleteAccountCalls
                          << "calls";
        co_return AccountDeletion{
            false, QString::fromUtf8("La cuenta aún no se eliminó. Tus datos siguen en este equipo; "
                                     "inténtalo de nuevo en unos minutos.")};
    }
    try {
        co_await db->wipeAll();
    } catch (...) {
        // The account is gone all the same: signing out must not wait on the local copy.
        qCWarning(lcDatabase).noquote()
            << "local data not wiped after the account deletion:" << errorLogText(std::current_exception());
    }
    // Runs whether or not the wipe worked, but only after the server's yes, so an account that
    // still exists is not signed out here.
    co_await backend->auth().signOut();
    co_return AccountDeletion{true, QString()};
}

} // namespace verallo

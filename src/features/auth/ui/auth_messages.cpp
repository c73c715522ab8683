/*
 * Turns failures and form input into the sentences and margins of the sign-in forms. Errors arrive
 * as exception pointers; googleMessage picks out the cases that need their own words and leaves
 * the rest to authMessage, which tries codes and text fragments before exception types and ends in
 * a general sentence. The form rules build on each other: textProblem and boxProblem judge one
 * field, signinProblem and signupProblem run them in a fixed order and stop at the first that
 * fails. Nothing here keeps state between calls.
 */
#include "features/auth/ui/auth_messages.h"

#include "core/backend/backend_errors.h"
#include "core/backend/google_id_token_source.h"
#include "core/database/sql.h"
#include "core/errors.h"
#include "core/time/clock.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace verallo {

namespace {

const QString kTermsText =
    QStringLiteral("Para crear la cuenta debes aceptar los Términos y la Política de privacidad.");

bool containsAny(const QString& text, std::initializer_list<const char*> parts) {
    return std::any_of(parts.begin(), parts.end(),
                       [&](const char* part) { return text.contains(QLatin1String(part)); });
}

// Rethrows the error to test its type, so classes derived from E match too. The match is copied
// into `holder`, and the returned pointer is good for as long as the caller keeps that holder. A
// null error gives null.
template <typename E> const E* as(const std::exception_ptr& error, std::optional<E>& holder) {
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const E& e) {
        holder.emplace(e);
        return &*holder;
    } catch (...) {
        // Only asks whether the error is an E: any other kind simply is not.
    }
    return nullptr;
}

} // namespace

QString localDataText() {
    return QStringLiteral(
        "No se pueden guardar datos en este equipo: el archivo local está dañado, es de solo "
        "lectura o el disco está lleno.");
}

QString authMessage(const std::exception_ptr& error) {
    std::optional<AuthException> holder;
    const AuthException* auth = as<AuthException>(error, holder);
    if (auth && auth->code() == authCode::termsRequired)
        return kTermsText;
    // Lower-cased once, so every fragment compared below has to be written in lower case. The
    // first match decides, which makes the order of the tests part of the result.
    const QString text = (auth ? auth->message() : errorText(error)).toLower();

    if (text.contains(authCode::termsRequired))
        return kTermsText;
    if (text.contains(QLatin1String("invalid login")))
        return QStringLiteral("Correo o contraseña incorrectos.");
    if (text.contains(QLatin1String("email not confirmed")))
        return QStringLiteral("Primero confirma tu correo con el mensaje que te enviamos.");
    if (containsAny(text, {"already registered", "already been registered"}))
        return QStringLiteral("Ya existe una cuenta con ese correo.");
    // The pair "after" and "seconds" catches a wait whose number varies, as in "try again after 42
    // seconds".
    if (containsAny(text, {"rate limit", "too many"}) ||
        (text.contains(QLatin1String("after")) && text.contains(QLatin1String("seconds"))))
        return QStringLiteral("Demasiados intentos seguidos. Espera unos minutos e inténtalo de nuevo.");
    // "invalid" alone is too broad and needs "token" beside it, while "expired" is enough by
    // itself.
    if (text.contains(QLatin1String("expired")) ||
        (text.contains(QLatin1String("invalid")) && text.contains(QLatin1String("token"))))
        return QStringLiteral("El código no es válido o ya caducó.");
    if (text.contains(QLatin1String("password")) && text.contains(QLatin1String("characters")))
        return QStringLiteral("La contraseña debe tener al menos 8 caracteres.");
    if (text.contains(QLatin1String("not authorized")))
        return QStringLiteral("Ese correo no puede recibir mensajes todavía. Escribe a soporte.");
    // The local file, not the network: asking to check the internet would send the user the wrong way.
    std::optional<DatabaseException> database;
    // Comes before the connection test, so a database error whose text mentions a timeout still
    // gets the sentence about the local file.
    if (as<DatabaseException>(error, database))
        return localDataText();
    // Our transport error stands for the platform's socket failure, whatever words its text holds.
    std::optional<TransportException> transport;
    if (containsAny(text, {"socket", "network", "timeout", "failed host"}) ||
        as<TransportException>(error, transport))
        return QStringLiteral("No hay conexión con el servidor. Revisa tu internet.");
    // A phone whose clock is far behind fails every signed request; the date is then the likely culprit.
    if (appClock().now().toLocalTime().date().year() < 2026)
        return QStringLiteral("La fecha de este teléfono está mal. Actívala en automático (Ajustes → Fecha "
                              "y hora) e inténtalo de nuevo.");
    return QStringLiteral(
        "No se pudo completar. Revisa tu internet y la fecha y hora del teléfono, e inténtalo de nuevo.");
}

QString googleMessage(const std::exception_ptr& error) {
    std::optional<AuthException> auth;
    if (as<AuthException>(error, auth)) {
        // Other status codes fall through to authMessage at the end.
        if (auth->statusCode() == HttpStatus::Unauthorized)
            return QStringLiteral("No pudimos verificar tu cuenta de Google. Inténtalo de nuevo.");
        if (auth->statusCode() == HttpStatus::TooManyRequests)
            return QStringLiteral("Demasiados intentos. Espera un momento.");
    }
    std::optional<GoogleSignInUnavailable> unavailable;
    std::optional<TransportException> transport;
    std::optional<TimeoutException> timedOut;
    // Connection failures and timeouts are caught here and point to the e-mail form, so they do
    // not reach the connection sentence of authMessage.
    if (as<GoogleSignInUnavailable>(error, unavailable) || as<TransportException>(error, transport) ||
        as<TimeoutException>(error, timedOut))
        return QStringLiteral("No se pudo abrir Google en este teléfono. Usa tu correo y contraseña.");
    return authMessage(error);
}

QMargins authPadFor(double width) {
    // Not a number is replaced first because it would pass through min and max unchanged, and
    // converting it to int is undefined.
    const double clamped = std::isnan(width) ? 2400.0 : std::min(width, 2400.0);
    // A width of 1,000 gives 290 on each side; 460 would give 20 and is raised to 24, leaving 412
    // for the column. From 2,400 up the sides stay at 990.
    const int side = int(std::max((clamped - 420.0) / 2.0, 24.0));
    return QMargins(side, 24, side, 24);
}

QMargins authPad(const QWidget* widget) {
    // Without a widget the width counts as 2,400.
    const QWidget* window = widget ? widget->window() : nullptr;
    return authPadFor(window ? window->width() : 2400.0);
}

// The e-mail is trimmed and needs no more than an "@"; the password is measured as typed, spaces
// included, so 7 characters fail and 8 pass. Other fields have no text rule and give none.
std::optional<FormProblem> textProblem(SignInField field, const QString& text) {
    if (field == SignInField::Email) {
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty() || !trimmed.contains(QLatin1Char('@')))
            return FormProblem{field, QStringLiteral("Escribe tu correo.")};
    } else if (field == SignInField::Password && text.size() < 8) {
        return FormProblem{field, QStringLiteral("La contraseña debe tener al menos 8 caracteres.")};
    }
    return std::nullopt;
}

std::optional<FormProblem> boxProblem(SignInField field, bool ticked) {
    if (ticked)
        return std::nullopt;
    if (field == SignInField::Adult)
        return FormProblem{field, QStringLiteral("Verallo es solo para mayores de 18 años.")};
    if (field == SignInField::Terms)
        return FormProblem{
            field, QStringLiteral("Para crear la cuenta acepta los Términos y la Política de privacidad.")};
    return std::nullopt;
}

std::optional<FormProblem> signinProblem(const QString& email, const QString& password) {
    if (auto problem = textProblem(SignInField::Email, email))
        return problem;
    return textProblem(SignInField::Password, password);
}

// With a bad e-mail and both boxes unticked, the e-mail alone is reported; the boxes get their
// turn once both texts pass.
std::optional<FormProblem> signupProblem(bool acceptedTerms, bool adult, const QString& email,
                                         const QString& password) {
    if (auto problem = signinProblem(email, password))
        return problem;
    if (auto problem = boxProblem(SignInField::Adult, adult))
        return problem;
    return boxProblem(SignInField::Terms, acceptedTerms);
}

std::optional<QString> signupBlocker(bool acceptedTerms, bool adult, const QString& email,
                                     const QString& password) {
    if (auto problem = signupProblem(acceptedTerms, adult, email, password))
        return problem->text;
    return std::nullopt;
}

// Decided by the error code, so the wording of the message has no influence.
bool isPasswordRejected(const AuthException& error) {
    return error.code() == authCode::invalidCredentials || error.code() == authCode::passwordInvalidated;
}

} // namespace verallo

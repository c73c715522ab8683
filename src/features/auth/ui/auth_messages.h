#pragma once

#include <QMargins>
#include <QString>

#include <exception>
#include <optional>

class QWidget;

namespace verallo {

class AuthException;

// The sentence for a local database that cannot be written (damaged, read-only, disk full).
QString localDataText();

// The Spanish sentence for any failure of an authentication call.
QString authMessage(const std::exception_ptr& error);
// The sentence for a failed Google sign-in.
QString googleMessage(const std::exception_ptr& error);

// The padding that centres a form column of at most 420 wide in `width` (clamped to 2,400; not a number
// counts as 2,400): (width − 420) / 2 on each side but at least 24, and 24 above and below.
QMargins authPadFor(double width);
// authPadFor of the width of `widget`'s window.
QMargins authPad(const QWidget* widget);

// The part of the account form a refusal is about, so that it shows at that part.
enum class SignInField { None, Email, Password, Adult, Terms };

// A rule of the account form that is not met: where, and what to tell.
struct FormProblem {
    SignInField field = SignInField::None;
    QString text;
    bool operator==(const FormProblem&) const = default;
};

// The rule `text` breaks as the e-mail ("Escribe tu correo.") or the password (at least 8 characters), or
// none.
std::optional<FormProblem> textProblem(SignInField field, const QString& text);
// The rule of the box of being 18 or older, or of accepting the terms, when it is not ticked; else none.
std::optional<FormProblem> boxProblem(SignInField field, bool ticked);

// The first rule a sign-in breaks, or none: e-mail, then 8-character password.
std::optional<FormProblem> signinProblem(const QString& email, const QString& password);
// The first rule a sign-up breaks, or none: e-mail, 8-character password, 18 or older, terms.
std::optional<FormProblem> signupProblem(bool acceptedTerms, bool adult, const QString& email,
                                         const QString& password);
// The text of signupProblem.
std::optional<QString> signupBlocker(bool acceptedTerms, bool adult, const QString& email,
                                     const QString& password);

// The service refused the password: "invalid_credentials" or "password_invalidated".
bool isPasswordRejected(const AuthException& error);

} // namespace verallo

/*
 * Checks the texts shown for failed sign-ins, the side padding of the sign-in column and the
 * checks that hold back a sign-up. Most tests are tables whose rows run through one function, with
 * the row's name or input printed on failure. The message tests set a fake clock, because the text
 * for an unknown failure depends on the device's date.
 */
#include "core/backend/backend_errors.h"
#include "core/backend/google_id_token_source.h"
#include "core/errors.h"
#include "core/time/clock.h"
#include "features/auth/ui/auth_messages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace verallo;

namespace {

// The error is an exception_ptr so that one table can hold unrelated exception types, as the
// message functions take them.
struct MessageCase {
    const char* name;
    std::exception_ptr error;
    QString expected;
};

// Status and code are left unset unless given, so a row with only a message shows that the text
// alone decides.
std::exception_ptr auth(const char* message, std::optional<HttpStatus> status = {},
                        std::optional<QString> code = {}) {
    return std::make_exception_ptr(AuthException(QString::fromUtf8(message), status, code));
}

const QString kNoConnection = QStringLiteral("No hay conexión con el servidor. Revisa tu internet.");
const QString kGoogleCannotOpen =
    QStringLiteral("No se pudo abrir Google en este teléfono. Usa tu correo y contraseña.");
const QString kGeneral = QStringLiteral(
    "No se pudo completar. Revisa tu internet y la fecha y hora del teléfono, e inténtalo de nuevo.");

} // namespace

TEST(AuthMessage, EachRuleGivesItsTextAndTheFirstMatchWins) {
    // The last row expects the general text, so this clock's default time must not count as a
    // wrong date.
    FakeClock clock;
    ScopedClock scoped(clock);
    const QString terms =
        QStringLiteral("Para crear la cuenta debes aceptar los Términos y la Política de privacidad.");
    // Some rows pin more than a text. "whatever" is matched by its code alone, and
    // "TERMS_REQUIRED" without regard to case. "Rate limit: token expired" fits two rules, and the
    // rate limit must win. The server's message speaks of 6 characters while the user is told 8,
    // the same minimum that signupBlocker applies.
    const MessageCase cases[] = {
        {"terms code", auth("whatever", HttpStatus(422), QStringLiteral("terms_required")), terms},
        {"terms in text", auth("Error TERMS_REQUIRED"), terms},
        {"invalid login", auth("Invalid login credentials"),
         QStringLiteral("Correo o contraseña incorrectos.")},
        {"not confirmed", auth("Email not confirmed"),
         QStringLiteral("Primero confirma tu correo con el mensaje que te enviamos.")},
        {"already registered", auth("User already registered"),
         QStringLiteral("Ya existe una cuenta con ese correo.")},
        {"already been registered", auth("A user has already been registered"),
         QStringLiteral("Ya existe una cuenta con ese correo.")},
        {"after seconds", auth("For security purposes, you can only request this after 42 seconds"),
         QStringLiteral("Demasiados intentos seguidos. Espera unos minutos e inténtalo de nuevo.")},
        {"rate limit before expired", auth("Rate limit: token expired"),
         QStringLiteral("Demasiados intentos seguidos. Espera unos minutos e inténtalo de nuevo.")},
        {"expired", auth("Token has expired or is invalid"),
         QStringLiteral("El código no es válido o ya caducó.")},
        {"weak password", auth("Password should be at least 6 characters."),
         QStringLiteral("La contraseña debe tener al menos 8 caracteres.")},
        {"not authorized", auth("Email address not authorized"),
         QStringLiteral("Ese correo no puede recibir mensajes todavía. Escribe a soporte.")},
        {"time-out", std::make_exception_ptr(TimeoutException(QStringLiteral("Future not completed"), 20000)),
         kNoConnection},
        {"transport", std::make_exception_ptr(TransportException(QStringLiteral("Connection refused"))),
         kNoConnection},
        {"failed host", std::make_exception_ptr(StateError(QStringLiteral("Failed host lookup"))),
         kNoConnection},
        {"anything else", auth("Database error saving new user"), kGeneral},
    };
    // EXPECT and not ASSERT, so one wrong row does not hide the ones after it.
    for (const auto& c : cases)
        EXPECT_EQ(authMessage(c.error), c.expected) << c.name;
}

TEST(AuthMessage, AnUnknownFailureOnADeviceStuckBefore2026BlamesTheDate) {
    FakeClock clock(QDateTime(QDate(2025, 6, 1), QTime(12, 0), Qt::UTC));
    ScopedClock scoped(clock);
    // The same error gives kGeneral in the table above; only the clock differs.
    EXPECT_EQ(authMessage(auth("Database error saving new user")),
              QStringLiteral("La fecha de este teléfono está mal. Actívala en automático (Ajustes → Fecha y "
                             "hora) e inténtalo de nuevo."));
    // A known text still wins over the date.
    EXPECT_EQ(authMessage(auth("Invalid login credentials")),
              QStringLiteral("Correo o contraseña incorrectos."));
}

TEST(GoogleMessage, StatusAndFacilityFailuresHaveTheirOwnTexts) {
    FakeClock clock;
    ScopedClock scoped(clock);
    // Status 401 and 429 decide before the message is looked at. Time-out and transport failures,
    // which authMessage puts down to the connection, here send the user to email and password. A
    // 400 with "Invalid id token" ends in the same text as authMessage's row for an expired token.
    const MessageCase cases[] = {
        {"401", auth("bad", HttpStatus(401)),
         QStringLiteral("No pudimos verificar tu cuenta de Google. Inténtalo de nuevo.")},
        {"429", auth("slow down", HttpStatus(429)),
         QStringLiteral("Demasiados intentos. Espera un momento.")},
        {"no facility", std::make_exception_ptr(GoogleSignInUnavailable()), kGoogleCannotOpen},
        {"time-out", std::make_exception_ptr(TimeoutException(QStringLiteral("Future not completed"), 20000)),
         kGoogleCannotOpen},
        {"transport", std::make_exception_ptr(TransportException(QStringLiteral("closed"))),
         kGoogleCannotOpen},
        {"other", auth("Invalid id token", HttpStatus(400)),
         QStringLiteral("El código no es válido o ya caducó.")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(googleMessage(c.error), c.expected) << c.name;
}

TEST(AuthPad, CentresAColumnOfAtMost420WithAtLeast24AtTheSides) {
    // The side is half of what 420 leaves over, held between 24 and 990. For 500 it is (500 - 420)
    // / 2 = 40, for 320 the result is negative and becomes 24, and for 5000 it would be 2290 and
    // stops at 990. NaN has to be settled before the conversion to int, which C++ leaves undefined
    // for it; it takes the upper limit.
    const struct {
        double width;
        int side;
    } cases[] = {{320, 24},
                 {468, 24},
                 {500, 40},
                 {1280, 430},
                 {2400, 990},
                 {5000, 990},
                 {std::numeric_limits<double>::quiet_NaN(), 990}};
    // Only the sides vary with the width; top and bottom stay at 24.
    for (const auto& c : cases)
        EXPECT_EQ(authPadFor(c.width), QMargins(c.side, 24, c.side, 24)) << c.width;
}

TEST(SignupBlocker, ChecksEmailThenPasswordThenAgeThenTerms) {
    const QString email = QStringLiteral("Escribe tu correo.");
    const QString shortPassword = QStringLiteral("La contraseña debe tener al menos 8 caracteres.");
    const QString age = QStringLiteral("Verallo es solo para mayores de 18 años.");
    const QString terms =
        QStringLiteral("Para crear la cuenta acepta los Términos y la Política de privacidad.");
    const struct {
        bool terms, adult;
        const char* email;
        const char* password;
        // nullopt means that nothing stands in the way of the sign-up.
        std::optional<QString> expected;
    } cases[] = {
        {false, false, "sin-arroba", "1234567", email},       {true, true, "   ", "12345678", email},
        {false, false, "a@b.cu", "1234567", shortPassword},   {false, false, "a@b.cu", "1234 67 ", age},
        {false, true, "a@b.cu", "12345678", terms},           {true, false, "a@b.cu", "12345678", age},
        {true, true, "  a@b.cu  ", "12345678", std::nullopt},
    };
    // The flags go in as terms, then adult, although the age is checked before the terms: the row
    // with terms accepted but not adult gives the age text.
    for (const auto& c : cases)
        EXPECT_EQ(signupBlocker(c.terms, c.adult, QString::fromUtf8(c.email), QString::fromUtf8(c.password)),
                  c.expected)
            << c.email << " / " << c.password;
}

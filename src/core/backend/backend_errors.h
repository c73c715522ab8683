#pragma once

#include "core/backend/http_status.h"
#include "core/errors.h"
#include "core/json/json.h"

#include <QString>

#include <exception>
#include <optional>

namespace verallo {

// An error answer of a table read or a remote procedure. Business errors arrive as an upper-case code inside
// the message ("INSUFFICIENT_STOCK"); database errors as an SQL state in `code`.
class PostgrestException : public VeralloError {
public:
    explicit PostgrestException(QString message, std::optional<QString> code = std::nullopt,
                                std::optional<Json> details = std::nullopt,
                                std::optional<QString> hint = std::nullopt)
        : m_message(std::move(message)), m_code(std::move(code)), m_details(std::move(details)),
          m_hint(std::move(hint)) {}

    QString message() const { return m_message; }
    std::optional<QString> code() const { return m_code; }
    std::optional<Json> details() const { return m_details; }
    std::optional<QString> hint() const { return m_hint; }
    QString toString() const override;
    // The details and the hint may quote the request's data.
    QString logText() const override;

private:
    QString m_message;
    std::optional<QString> m_code;
    std::optional<Json> m_details;
    std::optional<QString> m_hint;
};

// The codes of AuthException::code() that the program branches on.
namespace authCode {
inline const QString invalidCredentials = QStringLiteral("invalid_credentials");
inline const QString passwordInvalidated = QStringLiteral("password_invalidated");
inline const QString termsRequired = QStringLiteral("terms_required");
inline const QString otpExpired = QStringLiteral("otp_expired");
} // namespace authCode

// The codes of PostgrestException::code() that say the server refused the user's credentials: PostgREST's
// JWT errors ("PGRST3..."), the HTTP status 401 given as the code, PostgreSQL's invalid authorization.
namespace postgrestCode {
inline const QString jwtErrorPrefix = QStringLiteral("PGRST3");
inline const QString unauthorized = QStringLiteral("401");
inline const QString invalidAuthorization = QStringLiteral("28000");
} // namespace postgrestCode

// A refusal of the authentication service (wrong password, unknown account, "terms_required").
class AuthException : public VeralloError {
public:
    explicit AuthException(QString message, std::optional<HttpStatus> statusCode = std::nullopt,
                           std::optional<QString> code = std::nullopt)
        : m_message(std::move(message)), m_statusCode(std::move(statusCode)), m_code(std::move(code)) {}

    QString message() const { return m_message; }
    std::optional<HttpStatus> statusCode() const { return m_statusCode; }
    std::optional<QString> code() const { return m_code; }
    QString toString() const override;

private:
    QString m_message;
    std::optional<HttpStatus> m_statusCode;
    std::optional<QString> m_code;
};

// An error answer of the object store.
class StorageException : public VeralloError {
public:
    explicit StorageException(QString message, std::optional<HttpStatus> statusCode = std::nullopt)
        : m_message(std::move(message)), m_statusCode(statusCode) {}

    QString message() const { return m_message; }
    std::optional<HttpStatus> statusCode() const { return m_statusCode; }
    QString toString() const override;

private:
    QString m_message;
    std::optional<HttpStatus> m_statusCode;
};

// Whether `error` refuses the user's credentials (see postgrestCode): signing in again is the only way on.
bool refusesCredentials(const PostgrestException& error);

// The request never got an HTTP answer: no network, refused or dropped connection, name resolution, TLS.
// Callers that sync treat it as "offline"; it is never a PostgrestException.
class TransportException : public VeralloError {
public:
    explicit TransportException(QString message, int networkError = 0)
        : m_message(std::move(message)), m_networkError(networkError) {}

    QString message() const { return m_message; }
    // QNetworkReply::NetworkError of the failed transfer.
    int networkError() const { return m_networkError; }
    QString toString() const override { return QStringLiteral("TransportException: ") + m_message; }

private:
    QString m_message;
    int m_networkError;
};

// Whether a failed write was the server's own refusal: it answered, and did nothing. Any other failure (no
// answer in time, no connection, an answer that did not read, a gateway that gave up on the server) leaves
// open whether the write was done: what the server holds must be read back before anything is sent again.
bool wasRefused(const std::exception_ptr& error);

} // namespace verallo

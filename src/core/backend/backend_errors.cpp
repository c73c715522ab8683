/*
 * Turns backend exceptions into text and sorts failures by what the caller may do next. The text
 * functions print absent fields as "null" through the orNull overloads, while the two classifiers
 * look at an exception's type and code, not at its message.
 */
#include "core/backend/backend_errors.h"

namespace verallo {

namespace {

const QString kNull = QStringLiteral("null");

QString orNull(const std::optional<QString>& value) {
    return value ? *value : kNull;
}

QString orNull(const std::optional<HttpStatus>& value) {
    return value ? value->toString() : kNull;
}

} // namespace

QString PostgrestException::toString() const {
    QString details = kNull;
    // A JSON string is shown without quotes and other JSON as its dump; absent details and a JSON
    // null both stay "null".
    if (m_details && m_details->is_string())
        details = qstr(m_details->get<std::string>());
    else if (m_details && !m_details->is_null())
        details = qstr(m_details->dump());
    // One arg call fills every place in a single pass, so a "%2" inside the server's message stays
    // as it is.
    return QStringLiteral("PostgrestException(message: %1, code: %2, details: %3, hint: %4)")
        .arg(m_message, orNull(m_code), details, orNull(m_hint));
}

QString PostgrestException::logText() const {
    return QStringLiteral("PostgrestException(message: %1, code: %2)").arg(m_message, orNull(m_code));
}

bool refusesCredentials(const PostgrestException& error) {
    const QString code = error.code().value_or(QString());
    // A missing code became an empty string, which matches none of these; "PGRST301" matches by
    // its prefix.
    return code.startsWith(postgrestCode::jwtErrorPrefix) || code == postgrestCode::unauthorized ||
           code == postgrestCode::invalidAuthorization;
}

QString AuthException::toString() const {
    return QStringLiteral("AuthException(message: %1, statusCode: %2)").arg(m_message, orNull(m_statusCode));
}

QString StorageException::toString() const {
    return QStringLiteral("StorageException(message: %1, statusCode: %2)")
        .arg(m_message, orNull(m_statusCode));
}

bool wasRefused(const std::exception_ptr& error) {
    try {
        // Rethrowing gives the type back; `error` must not be null.
        std::rethrow_exception(error);
    } catch (const PostgrestException& refused) {
        // A gateway that gave up on the server ("502", "504") says nothing of what the server did.
        const QString code = refused.code().value_or(QString());
        // The length check keeps five-character SQL states apart: "503" gives false, "53300" gives
        // true, as does a missing code.
        return !(code.size() == 3 && code.startsWith(QLatin1Char('5')));
    } catch (...) {
        // No answer, or one that did not read: the server may have done it.
    }
    return false;
}

} // namespace verallo

#include "core/backend/backend_errors.h"

namespace verallo {

namespace {

const QString kNull = QStringLiteral("null");

QString orNull(const std::optional<QString>& value) {
    return value ? *value : kNull;
}

} // namespace

QString PostgrestException::toString() const {
    QString details = kNull;
    if (m_details && m_details->is_string())
        details = qstr(m_details->get<std::string>());
    else if (m_details && !m_details->is_null())
        details = qstr(m_details->dump());
    return QStringLiteral("PostgrestException(message: %1, code: %2, details: %3, hint: %4)")
        .arg(m_message, orNull(m_code), details, orNull(m_hint));
}

QString AuthException::toString() const {
    return QStringLiteral("AuthException(message: %1, statusCode: %2)").arg(m_message, orNull(m_statusCode));
}

QString StorageException::toString() const {
    const QString status = m_statusCode ? QString::number(*m_statusCode) : kNull;
    return QStringLiteral("StorageException(message: %1, statusCode: %2)").arg(m_message, status);
}

} // namespace verallo

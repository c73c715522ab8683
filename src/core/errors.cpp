/*
 * Turns errors into text: each error class builds its own form, and the two public lookups share
 * one helper, differing only in which text a VeralloError supplies.
 */
#include "core/errors.h"

namespace verallo {

// The text is rebuilt on every call, so the returned pointer holds only until the next what() or
// the end of the error. Building it may throw, which noexcept would turn into termination.
const char* VeralloError::what() const noexcept {
    try {
        m_what = toString().toStdString();
    } catch (...) {
        return "VeralloError";
    }
    return m_what.c_str();
}

QString TimeoutException::toString() const {
    if (m_limitMs < 0)
        return QStringLiteral("TimeoutException: ") + m_message;
    return QStringLiteral("TimeoutException after %1 ms: %2").arg(m_limitMs).arg(m_message);
}

QString FormatException::toString() const {
    if (m_source.isNull())
        return QStringLiteral("FormatException: ") + m_message;
    return QStringLiteral("FormatException: %1 (%2)").arg(m_message, m_source);
}

namespace {

template <typename OwnText> QString describe(const std::exception_ptr& error, OwnText ownText) {
    if (!error)
        return QStringLiteral("null");
    try {
        // Rethrowing reveals the type. VeralloError has to be caught first, because it is a
        // std::exception too.
        std::rethrow_exception(error);
    } catch (const VeralloError& e) {
        return ownText(e);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace

QString errorText(const std::exception_ptr& error) {
    return describe(error, [](const VeralloError& e) { return e.toString(); });
}

QString errorSearchText(const std::exception_ptr& error) {
    return describe(error, [](const VeralloError& e) { return e.searchText(); });
}

} // namespace verallo

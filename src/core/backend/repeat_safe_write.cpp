#include "core/backend/repeat_safe_write.h"

#include "core/backend/backend_errors.h"
#include "core/errors.h"

#include <QRegularExpression>

namespace verallo {

bool mayHaveBeenApplied(std::exception_ptr error) {
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const PostgrestException& refusal) {
        // A business code is the server's own refusal. Otherwise the code stands for the HTTP status when the
        // server gave none: only a gateway's or an overloaded server's 5xx leaves it open whether the write
        // went through behind it.
        static const QRegularExpression businessCode(
            QRegularExpression::anchoredPattern(QStringLiteral("[A-Z][A-Z0-9_]{3,}")));
        static const QRegularExpression serverStatus(
            QRegularExpression::anchoredPattern(QStringLiteral("5[0-9][0-9]")));
        if (businessCode.match(refusal.message()).hasMatch())
            return false;
        return serverStatus.match(refusal.code().value_or(QString())).hasMatch();
    } catch (const AuthException&) {
        return false;
    } catch (...) {
        // No answer, or one that cannot be read: the server may have done it.
        return true;
    }
}

bool isTimeOut(std::exception_ptr error) {
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const TimeoutException&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace verallo

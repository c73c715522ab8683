/*
 * Defines the logging categories and turns a held exception into log text by rethrowing it and
 * letting the catch clauses sort it. The specific types stand before std::exception, because the
 * first matching clause wins and Json::exception derives from it.
 */
#include "core/logging/log.h"

#include "core/errors.h"
#include "core/json/json.h"

Q_LOGGING_CATEGORY(lcSync, "verallo.sync")
Q_LOGGING_CATEGORY(lcAuth, "verallo.auth")
Q_LOGGING_CATEGORY(lcDatabase, "verallo.database")
Q_LOGGING_CATEGORY(lcPrinting, "verallo.printing")
Q_LOGGING_CATEGORY(lcNetwork, "verallo.network")
Q_LOGGING_CATEGORY(lcApp, "verallo.app")

namespace verallo {

QString errorLogText(const std::exception_ptr& error) {
    // Rethrowing a null exception_ptr is undefined, so it is answered first.
    if (!error)
        return QStringLiteral("null");
    try {
        std::rethrow_exception(error);
    } catch (const VeralloError& e) {
        return e.logText();
    } catch (const Json::exception& e) {
        // Its message quotes the bytes it stopped at, which may be a body's.
        return QStringLiteral("JSON error %1").arg(e.id);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace verallo

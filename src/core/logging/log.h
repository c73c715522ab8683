#pragma once

#include <QLoggingCategory>
#include <QString>

#include <exception>

// The program's logging categories, one per area, for every layer. Turn one up with QT_LOGGING_RULES, e.g.
// "verallo.sync.debug=true". A line says what failed and why; it never carries a token, a password or a
// body (log errors through errorLogText).
Q_DECLARE_LOGGING_CATEGORY(lcSync)
Q_DECLARE_LOGGING_CATEGORY(lcAuth)
Q_DECLARE_LOGGING_CATEGORY(lcDatabase)
Q_DECLARE_LOGGING_CATEGORY(lcPrinting)
Q_DECLARE_LOGGING_CATEGORY(lcNetwork)
// Everything else the application survives: cues, notifications, screens, preferences.
Q_DECLARE_LOGGING_CATEGORY(lcApp)

namespace verallo {

// What a log line may say of an error: its kind and message, never the text it was read from.
QString errorLogText(const std::exception_ptr& error);

} // namespace verallo

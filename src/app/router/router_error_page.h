#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace verallo {

// Why a location could not be shown.
struct RouteError {
    enum class Kind { NotFound, RedirectLoop };
    Kind kind = Kind::NotFound;
    // The location asked for (the first of the chain for a redirect loop).
    QString location;
};

using ErrorPageBuilder = std::function<QWidget*(const RouteError&)>;

// The user-facing text of `error`: a title line, a blank line and the location.
QString routeErrorText(const RouteError& error);

// The router's default error page: the text of `error`, plain and centred.
QWidget* makeRouterErrorPage(const RouteError& error);

} // namespace verallo

/*
 * Fills in table entries: each factory sets only the fields its kind of route needs, and the two
 * modifiers change a temporary route and move it on, so they can be chained in one expression.
 */
#include "app/router/route.h"

namespace verallo {

// A parameter present without text gives an empty string, not nothing.
std::optional<QString> RouteMatch::query(const QString& name) const {
    const auto found = queryParameters.constFind(name);
    if (found == queryParameters.constEnd())
        return std::nullopt;
    return *found;
}

Route Route::page(QString path, RouteBuilder builder, std::vector<Route> routes) {
    Route route;
    route.path = std::move(path);
    route.builder = std::move(builder);
    route.routes = std::move(routes);
    return route;
}

Route Route::redirecting(QString path, RouteRedirect redirect) {
    Route route;
    route.path = std::move(path);
    route.redirect = std::move(redirect);
    return route;
}

Route Route::redirectTo(QString path, QString target) {
    return redirecting(std::move(path), [target = std::move(target)](const RouteMatch&) { return target; });
}

Route Route::keyedBy(RouteKey routeKey) && {
    key = std::move(routeKey);
    return std::move(*this);
}

Route Route::withFormat(const QString& name, const QString& pattern) && {
    // Anchored at both ends, so "[0-9]+" takes "12" but refuses "12a".
    formats.insert(name, QRegularExpression(QRegularExpression::anchoredPattern(pattern)));
    return std::move(*this);
}

RouteKey queryKey(const QString& name) {
    return [name](const RouteMatch& match) { return match.queryParameters.value(name); };
}

} // namespace verallo

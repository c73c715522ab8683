#pragma once

#include <QHash>
#include <QRegularExpression>
#include <QString>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

class QWidget;

namespace verallo {

class Router;

// What a route's builder, redirect and key see of the location being opened. Values are decoded text.
struct RouteMatch {
    // The whole location, with its query.
    QString location;
    // The matched location: the path without its query.
    QString path;
    // The part of the path matched down to the route being asked (a parent sees its own prefix).
    QString routePath;
    // Every path parameter of the match, the children's included.
    QHash<QString, QString> pathParameters;
    QHash<QString, QString> queryParameters;

    // A path parameter; empty when the route has none of that name.
    QString param(const QString& name) const { return pathParameters.value(name); }
    // A query parameter; nothing when the query does not name it.
    std::optional<QString> query(const QString& name) const;
};

using RouteBuilder = std::function<QWidget*(const RouteMatch&)>;
// A location to open instead, or nothing to let the route show its own screen.
using RouteRedirect = std::function<std::optional<QString>(const RouteMatch&)>;
using RouteKey = std::function<QString(const RouteMatch&)>;

// One entry of the route table. `path` is absolute ("/productos") at the top and relative ("nuevo", ":id",
// "grupo/:id") for children; a ":name" segment is a required path parameter that takes one whole segment.
// A route builds a screen, or redirects and has no screen. Without a key the same matched location keeps its
// screen; with a key, another key value builds a new screen. A parameter given a format only matches decoded
// text that fits it whole, so ids reach screens (and what they call) already checked.
struct Route {
    QString path;
    RouteBuilder builder;
    RouteRedirect redirect;
    RouteKey key;
    QHash<QString, QRegularExpression> formats;
    std::vector<Route> routes;

    static Route page(QString path, RouteBuilder builder, std::vector<Route> routes = {});
    static Route redirecting(QString path, RouteRedirect redirect);
    // A route that always sends its location to `target`.
    static Route redirectTo(QString path, QString target);
    // This route, keyed by `key`.
    Route keyedBy(RouteKey key) &&;
    // This route, matching only when path parameter `name` fits `pattern` whole.
    Route withFormat(const QString& name, const QString& pattern) &&;
};

// A key that is the value of the query parameter `name` (empty when absent).
RouteKey queryKey(const QString& name);

// The branch container's owner: builds the shell page around `branches`, the widget that shows the current
// branch. The builder must place `branches` inside the page it returns.
using ShellBuilder = std::function<QWidget*(Router& router, QWidget* branches)>;

// A page with branches that each keep their own navigation stack; only the current branch is shown and the
// stacks survive switching. Each branch is a route with an absolute path and no path parameters (its root
// screen and initial location) and its children.
struct ShellRoute {
    std::vector<Route> branches;
    ShellBuilder builder;
};

using RouteEntry = std::variant<Route, ShellRoute>;

} // namespace verallo

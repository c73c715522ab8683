#pragma once

#include "app/router/route.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

class QWidget;

namespace verallo {

class ProviderContainer;

// Builds the screen of one route pattern for a match of it.
using ScreenBuilder = std::function<QWidget*(ProviderContainer& container, const RouteMatch& match)>;

// The application's screens by the full pattern of their route ("/productos/:id", "/mas/ajustes/:id"). The
// route table names every pattern once; each feature fills its own patterns from its folder at start, and a
// pattern nobody fills shows the placeholder page.
class ScreenRegistry {
public:
    // Builds the screen of `pattern` with `builder` from now on; a later registration of a pattern wins.
    void add(const QString& pattern, ScreenBuilder builder);
    // The builder registered for `pattern`; empty when none is.
    ScreenBuilder builderFor(const QString& pattern) const;
    // Every registered pattern, in the order of their first registration.
    QStringList patterns() const;

private:
    std::vector<std::pair<QString, ScreenBuilder>> m_screens;
};

} // namespace verallo

#pragma once

#include "app/router/router.h"

#include <QHash>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace verallo::test {

// A small table shaped like the application's: top-level pages, redirecting routes and a shell of four
// branches ("/inicio", "/venta", "/productos", "/mas") with children. Screens are QLabels named after their
// route whose text shows what the builder received.
class RouterTest : public ::testing::Test {
protected:
    ~RouterTest() override;

    RouterConfig config();
    Router& start();

    // The name of the shown screen ("error" for an error page) and its text.
    QString shownName() const;
    QString shownText() const;
    // Runs pending deleteLater calls.
    static void flushDeletes();

    std::unique_ptr<Router> router;
    // The top-level redirect of the table; lets everything pass while empty.
    std::function<std::optional<QString>(const Location&)> rule;
    // Every location the top-level redirect saw, in order.
    QStringList seenByRule;
    QHash<QString, int> builds;
    int routeRedirects = 0;
    // For rules that act as the sign-in guard.
    bool signedOut = true;
};

} // namespace verallo::test

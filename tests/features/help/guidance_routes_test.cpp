/*
 * Opens each place the guidance lists point to, as a user would from /mas, and checks that it can
 * be left again. guidancePlaces gathers the routes from help topics, tasks and news. The test then
 * goes through them with one router, returning to /mas before each, so one place cannot affect the
 * next.
 */
#include "features/tour/tour_fixture.h"

#include "app/router/placeholder_page.h"
#include "app/ui/key_button.h"
#include "features/help/data/help_topics.h"
#include "features/help/data/what_to_do.h"
#include "features/help/data/whats_new.h"
#include "features/help/ui/guidance_place.h"
#include "features/tour/data/tour_steps.h"

#include <QSet>

using namespace verallo;
using namespace verallo::test;

namespace {

// Every place the help, the task picker and what is new lead to.
QStringList guidancePlaces() {
    QStringList places;
    // Keeps the first of equal routes, since several topics and tasks may share one.
    const auto add = [&places](const QString& route) {
        if (!places.contains(route))
            places << route;
    };
    // A topic may have no destination; it then adds nothing.
    for (const HelpTopic& topic : helpTopics())
        if (const auto route = helpDestination(topic.id))
            add(*route);
    for (const WhatToDoTask& task : whatToDoTasks()) {
        add(task.route);
        if (task.secondRoute)
            add(*task.secondRoute);
    }
    for (const auto& [version, items] : whatsNew())
        for (const WhatsNewItem& item : items)
            add(item.route);
    return places;
}

class GuidanceRoutesTest : public TourTest {};

TEST_F(GuidanceRoutesTest, EveryPlaceOpensAScreenOrAPlaceholderWithAWayBack) {
    openAt("admin", {1280, 800}, QStringLiteral("/mas"));
    const QStringList places = guidancePlaces();
    // An empty or shrunken list would let the loop pass without testing much.
    ASSERT_GT(places.size(), 30);
    for (const QString& place : places) {
        // A tab root is not popped below, so the start must be set again here.
        router().go(QStringLiteral("/mas"));
        ASSERT_TRUE(waitFor([&] { return router().currentLocation() == QStringLiteral("/mas"); }));
        openGuidancePlace(*container, place);
        if (isTourTabRoot(place)) {
            // A tab is reached by switching to it; the navigation leads away from it.
            EXPECT_TRUE(waitFor([&] { return router().currentLocation() == place; })) << place.toStdString();
            EXPECT_NE(router().currentScreen()->objectName(), QStringLiteral("routerErrorPage"));
            continue;
        }
        // Having something to pop shows that the place opened above /mas and did not replace it.
        ASSERT_TRUE(waitFor([&] { return router().canPop(); })) << place.toStdString();
        QWidget* screen = router().currentScreen();
        ASSERT_NE(screen, nullptr) << place.toStdString();
        EXPECT_NE(screen->objectName(), QStringLiteral("routerErrorPage")) << place.toStdString();
        if (auto* placeholder = qobject_cast<PlaceholderPage*>(screen)) {
            settle();
            EXPECT_TRUE(placeholder->backButton()->isVisible()) << place.toStdString();
        }
        // One pop must be enough to be back.
        router().pop();
        EXPECT_TRUE(waitFor([&] { return router().currentLocation() == QStringLiteral("/mas"); }))
            << place.toStdString();
    }
}

} // namespace

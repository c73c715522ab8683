/*
 * Checks that a ScreenRegistry holds one builder per route pattern and that the patterns
 * registered by the features belong to the application's route table. The first test uses a local
 * registry whose builders return labels named after their registration, so a widget's name tells
 * which builder answered. The second fills the shared registry through registerFeatures and
 * compares it with appScreenPatterns.
 */
#include "app/router/screen_registry.h"

#include "app/root/app_registry.h"
#include "app/router/app_routes.h"
#include "features/features.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace verallo;

namespace {

ScreenBuilder named(const QString& name) {
    return [name](ProviderContainer&, const RouteMatch&) -> QWidget* {
        auto* label = new QLabel;
        label->setObjectName(name);
        return label;
    };
}

// The builder returns an unparented widget, so the unique_ptr has to delete it once its name is
// read.
QString built(const ScreenBuilder& builder, ProviderContainer& container) {
    std::unique_ptr<QWidget> widget(builder(container, RouteMatch{}));
    return widget->objectName();
}

TEST(ScreenRegistry, ALaterRegistrationOfAPatternWinsAndKeepsItsPlace) {
    ProviderContainer container;
    ScreenRegistry screens;
    screens.add(QStringLiteral("/inicio"), named(QStringLiteral("first")));
    screens.add(QStringLiteral("/venta"), named(QStringLiteral("sale")));
    screens.add(QStringLiteral("/inicio"), named(QStringLiteral("second")));
    EXPECT_EQ(screens.patterns(), (QStringList{"/inicio", "/venta"}));
    EXPECT_EQ(built(screens.builderFor(QStringLiteral("/inicio")), container), "second");
    EXPECT_FALSE(screens.builderFor(QStringLiteral("/mas")));
}

TEST(ScreenRegistry, TheTableNamesEachPatternOnceAndEveryRegisteredOne) {
    const QStringList table = appScreenPatterns();
    // A set drops duplicates, so the sizes differ as soon as one pattern is listed twice.
    EXPECT_EQ(table.size(), QSet<QString>(table.begin(), table.end()).size())
        << table.join(u' ').toStdString();
    EXPECT_TRUE(table.contains(QStringLiteral("/mas/catalogo/entrega")));
    EXPECT_TRUE(table.contains(QStringLiteral("/productos/:id")));
    EXPECT_FALSE(table.contains(QStringLiteral("/mas/gastos"))) << "a redirecting route shows no screen";

    registerFeatures();
    const QStringList registered = appRegistry().screens.patterns();
    // With nothing registered the loop below would pass without checking anything.
    EXPECT_FALSE(registered.isEmpty());
    for (const QString& pattern : registered)
        EXPECT_TRUE(table.contains(pattern)) << pattern.toStdString() << " is not a route of the table";
}

} // namespace

/*
 * Checks the providers that the rest of the application builds on: the backend client, the id of
 * the signed-in user, the database and the push watcher. Most tests use the fixture's container
 * and change the session through its client, then wait for the providers to follow. The first test
 * needs a container without overrides, since it looks at the backend provider itself.
 */
#include "core/backend/backend_auth.h"
#include "core/database/app_database.h"
#include "core/errors.h"
#include "core/notifications/push_service.h"
#include "core/providers/providers_fixture.h"

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

TEST(BackendProvider, FailsBeforeTheClientIsInitialised) {
    // The client instance is shared by the process, so one left by an earlier test has to go
    // first.
    BackendClient::resetInstance();
    ProviderContainer container;
    try {
        container.read(backendProvider);
        FAIL() << "no error";
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("BACKEND_NOT_INITIALIZED"));
    }
}

TEST_F(ProvidersTest, TheUserIdComesFromTheRestoredSessionAtOnce) {
    signIn();
    auto restarted = newClient();
    await(restarted->auth().restore());
    ProviderContainer next({backendProvider.overrideWithValue(restarted.get())});
    // The first read already has the id; no sign-in event is waited for.
    EXPECT_EQ(next.read(currentUserIdProvider), userId);
}

TEST_F(ProvidersTest, TheUserIdFollowsEverySignInAndSignOut) {
    std::vector<std::optional<QString>> heard;
    // The last argument asks for the current value at once, so the empty id is entry one and the
    // sign-in makes two.
    auto listening = container->listen(
        currentUserIdProvider, [&](const std::optional<QString>& next) { heard.push_back(next); }, true);
    signIn();
    ASSERT_TRUE(runUntil([&] { return heard.size() == 2; }));
    // A renewed session is the same user: nothing changes for the watchers.
    ASSERT_TRUE(await(client->auth().refresh().task()));
    await(client->auth().signOut());
    ASSERT_TRUE(runUntil([&] { return heard.size() == 3; }));
    spinEvents();
    EXPECT_EQ(heard, (std::vector<std::optional<QString>>{std::nullopt, userId, std::nullopt}));
}

TEST_F(ProvidersTest, TheDatabaseOpensOnFirstReadAndClosesWithTheContainer) {
    EXPECT_FALSE(container->contains(databaseProvider));
    std::shared_ptr<AppDatabase> database = container->read(databaseProvider);
    EXPECT_EQ(container->read(databaseProvider), database);
    await(database->setValue(QStringLiteral("k"), QStringLiteral("v")));

    container->dispose();
    EXPECT_THROW(await(database->getValue(QStringLiteral("k"))), StateError);
    // Gives up the test's own reference, without which the database could not expire.
    std::weak_ptr<AppDatabase> closing = std::exchange(database, nullptr);
    ASSERT_TRUE(runUntil([&] { return closing.expired(); }));

    container = newContainer();
    EXPECT_EQ(await(db().getValue(QStringLiteral("k"))), QStringLiteral("v"));
}

TEST_F(ProvidersTest, OnTheDesktopPushStaysInactiveAndNeverCallsTheBackend) {
    std::shared_ptr<PushService> service = container->read(pushServiceProvider);
    EXPECT_EQ(container->read(pushWatcherProvider), std::nullopt);
    EXPECT_FALSE(service->isSignedIn());

    auto watching = container->listen(pushWatcherProvider, [](const auto&) {});
    signIn();
    ASSERT_TRUE(runUntil([&] { return container->read(pushWatcherProvider) == userId; }));
    ASSERT_TRUE(runUntil([&] { return service->isSignedIn(); }));
    // Leaves time for a registration request that should not come.
    spinEvents();
    EXPECT_FALSE(service->isActive());
    EXPECT_EQ(backend.count(QStringLiteral("POST"), QStringLiteral("/rpc/register_push_token")), 0);
}

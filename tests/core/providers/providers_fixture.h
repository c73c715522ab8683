#pragma once

#include "core/backend/backend_fixture.h"
#include "core/database/app_database.h"
#include "core/providers.h"
#include "support/business_time_guard.h"

#include <memory>

namespace verallo::test {

// The test backend and client of BackendTest, a database in a temporary folder, and a container whose
// backend and database providers are those two.
class ProvidersTest : public BackendTest {
protected:
    BusinessTimeGuard timeGuard;
    QTemporaryDir dataDir;
    std::unique_ptr<ProviderContainer> container;

    void SetUp() override {
        BackendTest::SetUp();
        ASSERT_TRUE(dataDir.isValid());
        container = newContainer();
    }

    void TearDown() override {
        closeContainer();
        BackendTest::TearDown();
    }

    // Drops the container and waits until its database has closed and let go of the file.
    void closeContainer() {
        std::weak_ptr<AppDatabase> database;
        if (container && container->contains(databaseProvider))
            database = container->read(databaseProvider);
        container.reset();
        ASSERT_TRUE(runUntil([&] { return database.expired(); }));
    }

    QString databasePath() const { return dataDir.filePath(QStringLiteral("verallo.sqlite")); }

    std::unique_ptr<ProviderContainer> newContainer() {
        const QString path = databasePath();
        return std::make_unique<ProviderContainer>(std::vector<Override>{
            backendProvider.overrideWithValue(client.get()),
            databaseProvider.overrideWith([path](Ref& ref) { return openAppDatabase(ref, path); })});
    }

    AppDatabase& db() { return *container->read(databaseProvider); }

    // Rebuilds the membership and waits for its result.
    std::optional<Membership> reloadMembership() {
        container->invalidate(membershipProvider);
        return await(container->readFuture(membershipProvider).task());
    }
};

} // namespace verallo::test

#pragma once

#include "app/messages/message_bar.h"
#include "core/database/app_database.h"
#include "core/providers.h"
#include "core/sync/sync_fixture.h"
#include "features/team/team_keys.h"
#include "support/backend/account_procedures.h"
#include "support/backend/onboarding_procedures.h"
#include "support/backend/sale_change_procedures.h"
#include "support/backend/team_procedures.h"
#include "support/business_time_guard.h"
#include "support/settle.h"

#include <QTest>

namespace verallo::test {

inline QString u(const char* text) {
    return QString::fromUtf8(text);
}

// The message bar shown over the page of `context`; null when none.
inline MessageBar* shownMessage(QWidget* context) {
    MessageBarManager* manager = MessageBarManager::forContext(context);
    return manager ? manager->current() : nullptr;
}

// The demo shop ("Bodega La Esquina") with the account, onboarding and team procedures, its owner Ana signed
// in, a local database and a provider container over them, on one fake clock. Luis is a seller of the shop.
class TeamTest : public SyncTest {
protected:
    static inline const QString kShopName = QStringLiteral("Bodega La Esquina");
    static inline const QString kSellerEmail = QStringLiteral("luis@example.com");

    BusinessTimeGuard timeGuard;
    std::unique_ptr<ProviderContainer> container;
    QString sellerId;

    void SetUp() override {
        SyncTest::SetUp();
        installAccountProcedures(backend);
        installOnboardingProcedures(backend);
        installTeamProcedures(backend);
        setProfile(backend, shop.userId, Json("Ana Pérez"));
        sellerId = backend.addUser(kSellerEmail, kPassword);
        addMember(backend, shop.businessId, sellerId, "seller", "2026-11-02T09:00:00Z");
        setProfile(backend, sellerId, Json("Luis Gómez"));
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            backendProvider.overrideWithValue(client.get()), databaseProvider.overrideWithValue(db)});
    }

    void TearDown() override {
        backend.clearFaults();
        backend.releaseHangingConnections();
        settle(*db, {.network = client.get(), .container = container.get()});
        container->dispose();
        container.reset();
        SyncTest::TearDown();
    }

    // The membership once it has loaded.
    std::optional<Membership> membership() {
        container->read(membershipProvider);
        EXPECT_TRUE(runUntil([&] {
            container->flush();
            return !container->read(membershipProvider).isLoading();
        }));
        return container->read(membershipProvider).valueOrNull().value_or(std::nullopt);
    }

    // Signs `email` in instead and waits for its membership.
    void signInAs(const QString& email) {
        await(client->auth().signInWithPassword(email, kPassword));
        container->invalidate(membershipProvider);
        membership();
    }

    // A new account without a business, signed in.
    QString signInNewcomer(const QString& email = QStringLiteral("marta@example.com")) {
        const QString id = backend.addUser(email, kPassword);
        signInAs(email);
        return id;
    }

    int calls(const char* procedure) const {
        return backend.count(QStringLiteral("POST"), QStringLiteral("/rpc/") + QLatin1String(procedure));
    }
    // The parameters of the last call of `procedure`.
    Json lastParams(const char* procedure) const {
        const QString path = QStringLiteral("/rpc/") + QLatin1String(procedure);
        for (auto it = backend.requests().rbegin(); it != backend.requests().rend(); ++it)
            if (it->path == path)
                return it->json();
        return nullptr;
    }

    std::optional<QString> stored(const SettingKey<QString>& key) { return await(db->getValue(key.name())); }
    void store(const SettingKey<QString>& key, const QString& value) {
        await(db->setValue(key.name(), value));
    }

    // Runs the loop until `done`, bringing the providers up to date on the way.
    bool waitFor(const std::function<bool()>& done) {
        return runUntil([&] {
            container->flush();
            return done();
        });
    }

    void hang(const char* procedure) {
        backend.addFault(QStringLiteral("POST"), rpcPath(QLatin1String(procedure)), Fault::hanging());
    }
    void refuse(const char* procedure, const char* code, int status = 400) {
        backend.addFault(QStringLiteral("POST"), rpcPath(QLatin1String(procedure)),
                         Fault::answer(status, Json{{"message", code}}));
    }
};

} // namespace verallo::test

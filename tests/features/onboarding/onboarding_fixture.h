#pragma once

#include "app/messages/message_bar.h"
#include "core/providers/providers_fixture.h"
#include "features/catalog/data/cuba_geo.h"
#include "support/backend/demo_shop.h"
#include "support/backend/onboarding_procedures.h"
#include "support/pick_in_list.h"

#include <QTest>

#include <gtest/gtest.h>

namespace verallo::test {

inline QString u(const char* text) {
    return QString::fromUtf8(text);
}

inline const GeoMap& sampleGeo() {
    static const GeoMap geo{{u("Artemisa"), {u("Mariel"), u("Bauta")}},
                            {u("La Habana"), {u("Playa"), u("Cerro"), u("Regla")}}};
    return geo;
}

// The message bar shown over the page of `context`; null when none.
inline MessageBar* shownMessage(QWidget* context) {
    MessageBarManager* manager = MessageBarManager::forContext(context);
    return manager ? manager->current() : nullptr;
}

// The test backend with the onboarding procedures, the demo user signed in without any business, and a
// container that also holds a small province list.
class OnboardingTest : public ProvidersTest {
protected:
    void SetUp() override {
        ProvidersTest::SetUp();
        installOnboardingProcedures(backend);
        closeContainer();
        const QString path = databasePath();
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            backendProvider.overrideWithValue(client.get()),
            databaseProvider.overrideWith([path](Ref& ref) { return openAppDatabase(ref, path); }),
            cubaGeoProvider.overrideWithValue(sampleGeo())});
        signIn();
    }

    // The membership once no build is running any more.
    AsyncValue<std::optional<Membership>> settledMembership() {
        container->read(membershipProvider);
        EXPECT_TRUE(runUntil([&] { return !container->read(membershipProvider).isLoading(); }));
        return container->read(membershipProvider);
    }

    int rpcCount(const char* name) const {
        return backend.count(QStringLiteral("POST"), QStringLiteral("/rpc/") + QString::fromLatin1(name));
    }

    // Makes the signed-in user a member of a new business with no location; gives the business id.
    QString joinBusiness(const std::string& role) {
        const std::string id = "b-" + role;
        backend.table(QStringLiteral("businesses"))
            .push_back(Json{
                {"id", id}, {"name", "Kiosko"}, {"timezone", "America/Havana"}, {"tz_rules", Json::array()}});
        addMember(backend, qstr(id), userId, role.c_str(), "2026-12-01T10:00:00Z");
        return qstr(id);
    }
};

} // namespace verallo::test

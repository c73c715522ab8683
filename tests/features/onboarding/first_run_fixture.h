#pragma once

#include "../products/products_fixture.h"
#include "support/backend/account_procedures.h"
#include "support/backend/onboarding_procedures.h"
#include "support/backend/setup_procedures.h"

namespace verallo::test {

// The products fixture's demo shop with every procedure of the first-run screens (payment settings, cost
// method, business profile, user profile, categories, products through the outbox) and a seller beside its
// administrator; signInAs chooses who uses it.
class FirstRunTest : public ProductsTest {
protected:
    static inline const QString kSellerEmail = QStringLiteral("luis@example.com");

    QString sellerId;

    void SetUp() override {
        ProductsTest::SetUp();
        installOnboardingProcedures(backend);
        installAccountProcedures(backend);
        installSetupProcedures(backend);
        sellerId = backend.addUser(kSellerEmail, kPassword);
        addMember(backend, shop.businessId, sellerId, "seller", "2026-12-01T10:00:00Z");
    }

    // Signs `email` in and waits until the membership is known.
    void signInAs(const QString& email) {
        await(client->auth().signInWithPassword(email, kPassword));
        container->flush();
        await(container->readFuture(membershipProvider).task());
    }

    std::optional<QString> value(const QString& key) { return await(db->getValue(key)); }
    void setValue(const QString& key, const QString& value) { await(db->setValue(key, value)); }

    Json& business() { return backend.table(QStringLiteral("businesses"))[0]; }
};

} // namespace verallo::test

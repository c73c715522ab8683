#pragma once

#include "../products/products_fixture.h"

#include "core/money/money.h"
#include "features/payments/data/payments_providers.h"
#include "support/backend/payment_procedures.h"
#include "support/backend/setup_procedures.h"

#include <QUuid>

namespace verallo::test {

// The demo shop with the procedures of its payment set-up and rates, its admin signed in and a seller of the
// same shop who can sign in instead.
class PaymentsTest : public ProductsTest {
protected:
    static inline const QString kSellerEmail = QStringLiteral("leo@example.com");

    void SetUp() override {
        ProductsTest::SetUp();
        installSetupProcedures(backend);
        installPaymentProcedures(backend);
        sellerId =
            backend.addUser(kSellerEmail, kPassword, Json{{"full_name", "Leo"}}, Json{{"provider", "email"}});
        addMember(backend, business(), sellerId, "seller", "2026-11-02T09:00:00.000Z");
        membership();
    }
    void TearDown() override {
        Money::setBaseCurrencyLabel(QStringLiteral("CUP"));
        ProductsTest::TearDown();
    }

    // The seller signs in instead of the admin; the membership follows.
    void signInAsSeller() {
        await(client->auth().signOut());
        await(client->auth().signInWithPassword(kSellerEmail, kPassword));
        runUntil([this] {
            const auto current = container->read(membershipProvider).valueOrNull();
            return current && *current && !(*current)->isAdmin();
        });
    }

    Json& settings() {
        Json& row = backend.table(QStringLiteral("businesses"))[0]["settings"];
        if (!row.is_object())
            row = Json::object();
        return row;
    }
    // The payment set-up as the application reads it now.
    PaymentConfig config() {
        container->invalidate(paymentConfigProvider);
        return await(container->readFuture(paymentConfigProvider).task());
    }
    // Adds a rate of this shop on the server, as the current one of its currency.
    void serverRate(const char* currency, Json value, const char* mode = "manual",
                    const char* fetchedAt = "2026-12-15T11:00:00Z") {
        backend.table(QStringLiteral("exchange_rates"))
            .push_back(Json{{"id", sstr(QUuid::createUuid().toString(QUuid::WithoutBraces))},
                            {"business_id", sstr(business())},
                            {"currency_code", currency},
                            {"cup_per_unit", std::move(value)},
                            {"mode", mode},
                            {"source", std::string(mode) == "auto" ? "eltoque" : "manual"},
                            {"fetched_at", fetchedAt}});
    }

    QString sellerId;
};

} // namespace verallo::test

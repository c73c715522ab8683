#pragma once

#include <QString>

namespace verallo {

class TestBackend;

// The demo shop of the dev backend, also used by tests that want a realistic account.
struct DemoShop {
    QString email;
    QString password;
    QString userId;
    QString businessId;
};

// Where seedDemoShop puts each of its products in "products".
inline constexpr int kCola = 0, kWater = 1, kBeer = 2, kRice = 3, kBeans = 4, kOil = 5, kSoap = 6;

// Fills `backend` with one business (its location set), `email` as its admin member, a few categories and
// products, and two pending catalogue orders.
DemoShop seedDemoShop(TestBackend& backend, const QString& email, const QString& password);

// Gives the shop an automatic dollar rate and a manual euro rate, and the market a dollar and a euro value
// to refresh to. Apart from the shop itself: tests of the rate download set the rates they need.
void seedDemoRates(TestBackend& backend, const DemoShop& shop);

// Makes `userId` an active member of `businessId` with `role` since `since`, beside those it has.
void addMember(TestBackend& backend, const QString& businessId, const QString& userId, const char* role,
               const char* since = "2025-01-01T10:00:00Z");

} // namespace verallo

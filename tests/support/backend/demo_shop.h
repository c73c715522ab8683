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

// Fills `backend` with one business (its location set), `email` as its admin member, a few categories and
// products.
DemoShop seedDemoShop(TestBackend& backend, const QString& email, const QString& password);

} // namespace verallo

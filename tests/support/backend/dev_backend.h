#pragma once

#include "support/backend/demo_shop.h"

#include <QString>

#include <memory>

namespace verallo {

class BackendStore;
class TestBackend;

// Every procedure of the backend, and the demo data around `shop` (made by seedDemoShop and
// seedDemoCatalogue): purchases, customers, suppliers, rates, sellers and the last days' sales.
// `releaseBuild` and `releaseVersion` are what the maker's release feed publishes.
void installDemoBackend(TestBackend& backend, const DemoShop& shop, int releaseBuild = 0,
                        const QString& releaseVersion = {});

// How the dev backend starts.
struct DevBackendOptions {
    // The folder of its database ("backend.sqlite").
    QString dataDir;
    // Forget what the folder holds and start again from the demo shop.
    bool reset = false;
    // The demo account of a new demo shop.
    QString email = QStringLiteral("demo@verallo.test");
    // Empty: a random one for a new demo shop, the one kept for a shop started before. Given: the demo
    // account's password from now on.
    QString password;
    // Made-up products added to a new demo shop.
    int extraProducts = 0;
    // The demo shop requires its sellers to open a cash shift before selling.
    bool requireShift = false;
    // What the maker's release feed publishes.
    int releaseBuild = 0;
    QString releaseVersion;
};

// The runnable stand-in of the online backend: the test backend with every procedure and the demo shop,
// kept in a database so that stopping and starting it keeps shops, accounts, sessions, sales, stock and
// photos. The first start (or one with `reset`) seeds the demo shop; later starts take up what the last one
// left. Every request that changes something is saved before it is answered.
class DevBackend {
public:
    // Opens the store and seeds or restores. Raises std::runtime_error with a text for the user when the
    // store cannot be used.
    explicit DevBackend(DevBackendOptions options);
    ~DevBackend();
    DevBackend(const DevBackend&) = delete;
    DevBackend& operator=(const DevBackend&) = delete;

    // Listens on 127.0.0.1 (`port` 0: a free one); false when it cannot. Addresses of stored photos follow
    // the port when it changed since the last start.
    bool listen(quint16 port);

    TestBackend& backend() { return *m_backend; }
    // The demo shop; its password is empty when it was kept from an earlier start and not given again.
    const DemoShop& shop() const { return m_shop; }
    // True when this start took up an earlier one's state.
    bool restored() const { return m_restored; }
    // A code a second account can use to join the demo shop as a seller, made at this start.
    QString inviteCode() const { return m_inviteCode; }
    QString storePath() const;

private:
    void seed(const DevBackendOptions& options);
    void restore(const DevBackendOptions& options);
    bool save();

    std::unique_ptr<TestBackend> m_backend;
    std::unique_ptr<BackendStore> m_store;
    DemoShop m_shop;
    bool m_restored = false;
    bool m_seeded = false;
    QString m_inviteCode;
};

} // namespace verallo

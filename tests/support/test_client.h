#pragma once

#include "core/backend/backend_client.h"
#include "core/backend/session_store.h"
#include "core/time/clock.h"
#include "support/backend/test_backend.h"

#include <QTemporaryDir>

#include <map>
#include <memory>

namespace verallo::test {

// A secure store held in memory.
class InMemoryKeystore : public KeystoreKv {
public:
    std::map<QString, QString> values;

    QCoro::Task<std::optional<QString>> read(QString key) override {
        auto it = values.find(key);
        co_return it == values.end() ? std::nullopt : std::optional<QString>(it->second);
    }
    QCoro::Task<void> write(QString key, QString value) override {
        values[key] = value;
        co_return;
    }
    QCoro::Task<void> remove(QString key) override {
        values.erase(key);
        co_return;
    }
};

// A test backend on a free loopback port and a client of it whose session is kept in memory and in a
// temporary folder. `clock` runs the backend's sessions; null for the application clock. `google` answers
// the client's Google sign-in; none: Google is not offered.
struct TestClient {
    explicit TestClient(Clock* clock = nullptr, std::shared_ptr<GoogleIdTokenSource> google = {})
        : backend(clock) {
        port = backend.listen();
        const QString file = folder.filePath(QStringLiteral("session.json"));
        store = std::make_shared<SecureSessionStore>(keystore, [file] { return file; });
        client = std::make_unique<BackendClient>(backend.url(), store, std::move(google));
    }
    ~TestClient() {
        backend.releaseHangingConnections();
        client.reset();
    }

    QTemporaryDir folder;
    std::shared_ptr<InMemoryKeystore> keystore = std::make_shared<InMemoryKeystore>();
    std::shared_ptr<SecureSessionStore> store;
    TestBackend backend;
    // The backend's port; 0 when it could not listen.
    quint16 port = 0;
    std::unique_ptr<BackendClient> client;
};

} // namespace verallo::test

/*
 * Gives the client tests their shared setting: a fake clock, a test backend, one registered
 * account and a client wired to them. SetUp starts the backend first, because the account's id and
 * the client's address both come from it. Clients made here each get a new session store, but the
 * stores are built over the same keystore object and fallback path, so they work on the same saved
 * data. The keystore's flag, counter and map are public, so a test can make it fail or inspect it.
 */
#pragma once

#include "core/backend/backend_auth.h"
#include "core/backend/backend_client.h"
#include "core/backend/session_store.h"
#include "core/time/clock.h"
#include "support/backend/test_backend.h"
#include "support/event_loop.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace verallo::test {

// An in-memory secure store that can be told to fail.
class MemoryKeystore : public KeystoreKv {
public:
    std::map<QString, QString> values;
    bool failing = false;
    int writes = 0;

    QCoro::Task<std::optional<QString>> read(QString key) override {
        if (failing)
            throw StateError(QStringLiteral("KEYSTORE_DOWN"));
        auto it = values.find(key);
        // A missing key yields nullopt and not an error, while an empty stored value still comes
        // back as a value.
        co_return it == values.end() ? std::nullopt : std::optional<QString>(it->second);
    }
    QCoro::Task<void> write(QString key, QString value) override {
        // Counted before the failure check, so attempts that throw are included too.
        ++writes;
        if (failing)
            throw StateError(QStringLiteral("KEYSTORE_DOWN"));
        values[key] = value;
        co_return;
    }
    QCoro::Task<void> remove(QString key) override {
        if (failing)
            throw StateError(QStringLiteral("KEYSTORE_DOWN"));
        values.erase(key);
        co_return;
    }
};

// A fake clock shared by the client and a test backend on a free loopback port, a demo account, and a session
// store over an in-memory secure store with its fallback file in a temporary folder.
class BackendTest : public ::testing::Test {
protected:
    static inline const QString kEmail = QStringLiteral("ana@example.com");
    static inline const QString kPassword = QStringLiteral("correct horse");

    // Declared first, so it is destroyed last: scopedClock and backend below both refer to it.
    FakeClock clock;
    ScopedClock scopedClock{clock};
    QTemporaryDir folder;
    std::shared_ptr<MemoryKeystore> keystore = std::make_shared<MemoryKeystore>();
    TestBackend backend{&clock};
    QString userId;
    std::unique_ptr<BackendClient> client;

    void SetUp() override {
        ASSERT_NE(backend.listen(), 0);
        userId = backend.addUser(kEmail, kPassword);
        // Answers with the caller's user id and its own parameters, so a test can see who the
        // backend took the caller for and what arrived.
        backend.registerProcedure(QStringLiteral("ping"), ProcedureParams{{}, {"p_x"}},
                                  [](const Json& params, const RequestContext& context) {
                                      return Json{{"user", sstr(context.userId)}, {"echo", params}};
                                  });
        client = newClient();
    }

    void TearDown() override {
        backend.releaseHangingConnections();
        client.reset();
    }

    QString fallbackFile() const { return folder.filePath(QStringLiteral("session.json")); }

    std::shared_ptr<SecureSessionStore> newStore() {
        const QString file = fallbackFile();
        return std::make_shared<SecureSessionStore>(keystore, [file] { return file; });
    }

    std::unique_ptr<BackendClient> newClient(std::shared_ptr<GoogleIdTokenSource> google = {}) {
        return std::make_unique<BackendClient>(backend.url(), newStore(), std::move(google));
    }

    ApiSession signIn() { return await(client->auth().signInWithPassword(kEmail, kPassword)); }

    int refreshRequests() const {
        return backend.count(QStringLiteral("POST"), QStringLiteral("/auth/v1/token"),
                             QStringLiteral("grant_type=refresh_token"));
    }

    // Lets queued network work run without waiting for anything in particular.
    static void spinEvents() {
        // At most 20 rounds of up to 5 ms each; this lets a test check that something did not
        // happen.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
};

} // namespace verallo::test

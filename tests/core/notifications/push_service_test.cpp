/*
 * Drives the push service from start through sign-in and sign-out without a network. A fake
 * messaging client feeds tokens, messages and taps in, while the fixture supplies the backend
 * call, the message display and the route opener as callbacks that record what reaches them. Tests
 * then compare those records with the expected calls. The recurring rule is that one failing step
 * must neither escape to the caller nor stop the steps after it. Two free functions, the route
 * filter and the notification id, are tested on their own.
 */
#include "core/errors.h"
#include "core/notifications/desktop_firebase_push.h"
#include "core/notifications/push_service.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace verallo;

namespace {

// A messaging client that works, with streams the test feeds.
class FakeFirebasePush : public FirebasePush {
public:
    QCoro::Task<bool> init() override {
        ++initCalls;
        co_return true;
    }
    // The throw happens inside the coroutine, so the service meets it when it awaits the token, as
    // with a real failed fetch.
    QCoro::Task<std::optional<QString>> token() override {
        if (tokenThrows)
            throw std::runtime_error("no token");
        co_return deviceToken;
    }
    QCoro::Task<> subscribe(QString topic) override {
        calls.push_back("subscribe " + topic);
        co_return;
    }
    QCoro::Task<> unsubscribe(QString topic) override {
        calls.push_back("unsubscribe " + topic);
        co_return;
    }
    // Each stream has a single slot, so a second listener would replace the first. Tests feed a
    // stream by calling the slot directly.
    CancelHandle onTokenRefresh(std::function<void(const QString&)> listener) override {
        return hold(tokenListener, std::move(listener));
    }
    CancelHandle onMessage(std::function<void(const PushMessage&)> listener) override {
        return hold(messageListener, std::move(listener));
    }
    CancelHandle onMessageOpened(std::function<void(const PushData&)> listener) override {
        return hold(openedListener, std::move(listener));
    }
    QCoro::Task<std::optional<PushData>> initialData() override { co_return launchData; }

    // The handle keeps a reference to the slot, not a copy, so cancelling empties the member that
    // the test can see. This object must therefore outlive its handles. Cancelling clears whatever
    // listener is in the slot at that moment.
    template <typename F> CancelHandle hold(std::function<F>& slot, std::function<F> listener) {
        slot = std::move(listener);
        return CancelHandle([&slot] { slot = nullptr; });
    }

    // No value means the device has no token yet; an empty string is a separate case, and the
    // service must not register either of them.
    std::optional<QString> deviceToken = QStringLiteral("tok-1");
    bool tokenThrows = false;
    std::optional<PushData> launchData;
    int initCalls = 0;
    // Topic calls in the order they came, written as "subscribe updates". Token and init calls are
    // not listed here.
    std::vector<QString> calls;
    std::function<void(const QString&)> tokenListener;
    std::function<void(const PushMessage&)> messageListener;
    std::function<void(const PushData&)> openedListener;
};

struct RpcCall {
    QString name;
    Json params;
};

class PushServiceTest : public ::testing::Test {
protected:
    // The service owns the client through the unique_ptr made below; this raw pointer is for
    // feeding and inspecting it, and is valid only as long as the service lives. It must be
    // declared before the service, whose initialiser reads it.
    FakeFirebasePush* client = new FakeFirebasePush;
    std::vector<RpcCall> rpcCalls;
    bool rpcFails = false;
    std::vector<PushMessage> shownMessages;
    std::vector<QString> opened;
    // Declared last so that it is built after the lists its callbacks write to, and destroyed
    // before them.
    std::unique_ptr<PushService> service = make(std::unique_ptr<FirebasePush>(client));

    std::unique_ptr<PushService> make(std::unique_ptr<FirebasePush> pushClient) {
        // The lambdas are not coroutines themselves: they pass this on to static coroutines, whose
        // frames hold their own copies of the arguments. A coroutine lambda would read its
        // captures from the lambda object, which may be gone when it resumes.
        auto made = std::make_unique<PushService>(
            std::move(pushClient),
            [this](QString name, Json params) -> QCoro::Task<Json> { return rpc(this, name, params); },
            [this](PushMessage message) -> QCoro::Task<> { return show(this, message); });
        made->setRouteOpener([this](const QString& route) { opened.push_back(route); });
        return made;
    }
    static QCoro::Task<Json> rpc(PushServiceTest* self, QString name, Json params) {
        // Recorded before the failure, so that a failed attempt still counts as a call.
        self->rpcCalls.push_back({name, params});
        if (self->rpcFails)
            throw StateError(QStringLiteral("PGRST301"));
        co_return Json();
    }
    static QCoro::Task<> show(PushServiceTest* self, PushMessage message) {
        // As with rpc, the message is recorded first; the title "boom" then makes the display
        // fail.
        self->shownMessages.push_back(message);
        if (message.title == QStringLiteral("boom"))
            throw std::runtime_error("cannot show");
        co_return;
    }
};

// The path must equal an allowed one as written, while the query after it is free.
// "/mas/%70edidos" would decode to an allowed path and is still refused, as are a trailing slash,
// "..", a backslash and anything with a host.
TEST(SafeRouteTest, AcceptsOnlyPlainAllowedRoutes) {
    struct Row {
        std::optional<QString> route;
        bool accepted;
    };
    const std::vector<Row> rows{
        {QStringLiteral("/mas/novedades"), true},
        {QStringLiteral("/mas/pedidos?id=42&x=1"), true},
        {QStringLiteral("/mas/configuracion"), true},
        {std::nullopt, false},
        {QString(), false},
        {QStringLiteral("/mas/clientes"), false},
        {QStringLiteral("//evil.example/mas/pedidos"), false},
        {QStringLiteral("https://evil.example/mas/pedidos"), false},
        {QStringLiteral("mas/pedidos"), false},
        {QStringLiteral("/mas/pedidos/../clientes"), false},
        {QStringLiteral("/mas/%70edidos"), false},
        {QStringLiteral("/\\evil.example/mas/pedidos"), false},
        {QStringLiteral("/mas/pedidos/"), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.route.value_or(QStringLiteral("<none>")).toStdString());
        const auto result = safeRoute(row.route);
        EXPECT_EQ(result.has_value(), row.accepted);
        // An accepted route comes back unchanged, query included.
        if (row.accepted)
            EXPECT_EQ(*result, *row.route);
    }
}

TEST(PushNotificationIdTest, IsStableAndNonNegative) {
    EXPECT_EQ(pushNotificationId(QStringLiteral("Pedido nuevo")),
              pushNotificationId(QStringLiteral("Pedido nuevo")));
    EXPECT_NE(pushNotificationId(QStringLiteral("Pedido nuevo")), pushNotificationId(QStringLiteral("Pago")));
    // An absent title and a null one share the same id.
    EXPECT_EQ(pushNotificationId(std::nullopt), pushNotificationId(QString()));
    EXPECT_GE(pushNotificationId(QStringLiteral("Pago")), 0);
}

TEST_F(PushServiceTest, StartRunsOnceAndOpensTheLaunchRoute) {
    client->launchData = PushData{{QStringLiteral("route"), QStringLiteral("/mas/pedidos?id=7")}};
    test::await(service->start());
    // The second start must neither initialise the client again nor open the launch route twice.
    test::await(service->start());
    EXPECT_EQ(client->initCalls, 1);
    EXPECT_TRUE(service->isActive());
    EXPECT_EQ(opened, std::vector<QString>{QStringLiteral("/mas/pedidos?id=7")});
}

TEST_F(PushServiceTest, SignedInRegistersTheTokenAndJoinsTheTopic) {
    test::await(service->signedIn());
    ASSERT_EQ(rpcCalls.size(), 1u);
    EXPECT_EQ(rpcCalls[0].name, QStringLiteral("register_push_token"));
    // Compared as text, so the order of the keys counts as well as their values.
    EXPECT_EQ(rpcCalls[0].params.dump(), R"({"p_token":"tok-1","p_platform":"android","p_app":"verallo"})");
    EXPECT_EQ(client->calls, std::vector<QString>{QStringLiteral("subscribe updates")});
    EXPECT_EQ(service->token(), QStringLiteral("tok-1"));
}

TEST_F(PushServiceTest, AFailedStepSkipsOnlyThatStep) {
    struct Row {
        const char* name;
        std::optional<QString> token;
        bool tokenThrows;
        bool rpcFails;
        // The number of registration attempts expected, which includes one that fails.
        size_t rpcCalls;
    };
    const std::vector<Row> rows{
        {"registration fails", QStringLiteral("tok-1"), false, true, 1},
        {"token fetch fails", QStringLiteral("tok-1"), true, false, 0},
        {"no token yet", std::nullopt, false, false, 0},
        {"empty token", QString(), false, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto* rowClient = new FakeFirebasePush;
        rowClient->deviceToken = row.token;
        rowClient->tokenThrows = row.tokenThrows;
        // The failure flag and the call list belong to the fixture and are shared by the rows, so
        // both are set afresh before the row's service is used.
        rpcFails = row.rpcFails;
        rpcCalls.clear();
        auto rowService = make(std::unique_ptr<FirebasePush>(rowClient));

        EXPECT_NO_THROW(test::await(rowService->signedIn()));
        EXPECT_EQ(rpcCalls.size(), row.rpcCalls);
        // The topic does not depend on the token: it is joined even when there is none or its
        // registration failed.
        EXPECT_EQ(rowClient->calls, std::vector<QString>{QStringLiteral("subscribe updates")});
    }
}

TEST_F(PushServiceTest, StreamsStoreTokensShowMessagesAndOpenRoutes) {
    test::await(service->start());
    client->tokenListener(QStringLiteral("tok-early"));
    EXPECT_TRUE(rpcCalls.empty()); // nobody signed in yet
    EXPECT_EQ(service->token(), QStringLiteral("tok-early"));

    test::await(service->signedIn());
    // Drops the registration made by signing in, so that the next one counted comes from the
    // refreshed token.
    rpcCalls.clear();
    client->tokenListener(QStringLiteral("tok-2"));
    ASSERT_EQ(rpcCalls.size(), 1u);
    EXPECT_EQ(rpcCalls[0].params.at("p_token"), "tok-2");

    // The first message fails to display after being recorded. A count of 2 shows that the failure
    // stayed inside the service and the stream went on.
    client->messageListener(PushMessage{QStringLiteral("boom"), std::nullopt, {}});
    client->messageListener(PushMessage{QStringLiteral("Pago"), QStringLiteral("Llegó"), {}});
    EXPECT_EQ(shownMessages.size(), 2u);

    // Three taps: an allowed route, a foreign address and no route at all. The first alone reaches
    // the opener.
    client->openedListener(PushData{{QStringLiteral("route"), QStringLiteral("/mas/novedades")}});
    client->openedListener(PushData{{QStringLiteral("route"), QStringLiteral("https://evil.example")}});
    client->openedListener(PushData{});
    EXPECT_EQ(opened, std::vector<QString>{QStringLiteral("/mas/novedades")});

    service->dispose();
    // Disposing must cancel the three streams. The client can still be read because the service
    // object itself is alive.
    EXPECT_FALSE(client->tokenListener || client->messageListener || client->openedListener);
}

TEST_F(PushServiceTest, SigningOutWithdrawsTheTokenAndLeavesTheTopic) {
    test::await(service->signedIn());
    rpcCalls.clear();
    // The withdrawal call fails, yet signing out must finish and still leave the topic.
    rpcFails = true;
    EXPECT_NO_THROW(test::await(service->signingOut()));
    EXPECT_FALSE(service->isSignedIn());
    ASSERT_EQ(rpcCalls.size(), 1u);
    EXPECT_EQ(rpcCalls[0].name, QStringLiteral("unregister_push_token"));
    EXPECT_EQ(rpcCalls[0].params.dump(), R"({"p_token":"tok-1"})");
    EXPECT_EQ(client->calls.back(), QStringLiteral("unsubscribe updates"));

    rpcCalls.clear();
    // This test never calls start, so signing in must itself have connected the token stream;
    // calling an empty std::function would throw.
    client->tokenListener(QStringLiteral("tok-3")); // signed out: stored, not registered
    EXPECT_TRUE(rpcCalls.empty());
}

TEST_F(PushServiceTest, OnTheDesktopNothingReachesTheBackend) {
    // Uses the client that the factory picks for this build in place of the fake. Its lack of a
    // token keeps sign-in and sign-out from calling the backend.
    auto desktop = make(FirebasePush::create());
    test::await(desktop->start());
    test::await(desktop->signedIn());
    test::await(desktop->signingOut());
    EXPECT_FALSE(desktop->isActive());
    EXPECT_TRUE(rpcCalls.empty());
    EXPECT_EQ(desktop->token(), std::nullopt);

    desktop->openRoute(QStringLiteral("/mas/pedidos")); // taps on local notifications still open screens
    EXPECT_EQ(opened, std::vector<QString>{QStringLiteral("/mas/pedidos")});
}

} // namespace

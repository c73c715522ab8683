/*
 * These tests drive the backend client at three depths: as plain functions on addresses, error
 * texts and bodies, against a raw socket server on a second thread, and through a fixture whose
 * in-process backend logs requests and injects faults. A typical fixture test signs in, arms a
 * fault, makes a call, and then compares the exception or JSON it got with the number of requests
 * the backend logged. Time moves by advancing the fixture's clock, so a request has to reach the
 * server before the clock is moved past its limit. The client instance is global to the process,
 * so tests of it reset it before they begin.
 */
#include "core/backend/backend_client.h"

#include "core/backend/backend_errors.h"
#include "core/backend/backend_fixture.h"
#include "core/errors.h"
#include "support/backend/demo_shop.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <thread>

using namespace verallo;
using namespace verallo::test;

namespace {

// Turns the future that rpc() returns into a task, the form that await, failureOf and
// SharedFuture::start are given here. The parameter is taken by value so that it lives in the
// coroutine frame; a reference to a temporary such as client->rpc("ping") would dangle once the
// task is suspended.
QCoro::Task<Json> awaitJson(FnFuture<Json> future) {
    co_return co_await future;
}

// Runs the task to its end and returns a copy of the E it threw, so that a test can look at its
// fields. An exception of another type is not caught and fails the test by escaping, and a task
// that succeeds ends in the runtime_error below.
template <typename E> E failureOf(QCoro::Task<Json> task) {
    try {
        await(std::move(task));
    } catch (const E& error) {
        return error;
    }
    throw std::runtime_error("expected an error");
}

} // namespace

TEST(BackendClientAddress, DropsExactlyOneTrailingSlash) {
    const auto store =
        std::make_shared<SecureSessionStore>(std::make_shared<MemoryKeystore>(), [] { return QString(); });
    struct Row {
        QString base;
        QString query;
        QString expected;
    };
    const Row rows[] = {
        {"https://api.example.com/", "", "https://api.example.com/rest/v1/products"},
        {"https://api.example.com//", "", "https://api.example.com//rest/v1/products"},
        {"https://api.example.com", "", "https://api.example.com/rest/v1/products"},
        {"http://127.0.0.1:8080", "select=id", "http://127.0.0.1:8080/rest/v1/products?select=id"},
    };
    for (const Row& row : rows) {
        BackendClient client(row.base, store);
        EXPECT_EQ(client.url(QStringLiteral("/rest/v1/products"), row.query).toString(QUrl::FullyEncoded),
                  row.expected)
            << row.base.toStdString();
    }
}

TEST(BackendClientAddress, RefusesAnythingButHttpsOrLocalHttp) {
    const auto store =
        std::make_shared<SecureSessionStore>(std::make_shared<MemoryKeystore>(), [] { return QString(); });
    // Each base breaks one rule: plain http to a remote host, a scheme other than http even on
    // loopback, no host, no scheme, credentials in the address, and a query. The constructor
    // itself throws, so a bad address is found before there is a client to send with.
    for (const char* base : {"http://api.example.com", "ftp://127.0.0.1", "https://", "api.example.com",
                             "https://user:pw@api.example.com", "https://api.example.com?x=1"})
        EXPECT_THROW(BackendClient(QString::fromLatin1(base), store), ArgumentError) << base;
    EXPECT_NO_THROW(BackendClient(QStringLiteral("http://localhost:1"), store));
}

// A server on a thread of its own that takes one connection and hands over the first line it reads, then
// closes without answering.
class FirstLineServer {
public:
    // Binds to a free loopback port and starts the thread. If a socket call fails, port stays 0
    // and no thread runs, which is why a test has to check port before using the server.
    FirstLineServer() {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroing the struct leaves sin_port at 0, which asks the kernel for a free port.
        // getsockname then writes the chosen port back into the same struct.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(m_listener, 4) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port = ntohs(address.sin_port);
        // Started last, from the constructor body, because serve() uses m_listener and also
        // m_line, which is declared after m_thread. By now all members are initialised and port
        // has its final value.
        m_thread = std::thread([this] { serve(); });
    }
    // The join comes first because serve() closes the listener and writes m_listener. After it the
    // value can be read without a race, and -1 prevents a second close. The join can take as long
    // as the poll timeouts in serve().
    ~FirstLineServer() {
        if (m_thread.joinable())
            m_thread.join();
        if (m_listener >= 0)
            ::close(m_listener);
    }

    quint16 port = 0;
    // May be called once per server: a second get_future on the same promise throws
    // std::future_error.
    std::future<std::string> firstLine() { return m_line.get_future(); }

private:
    void serve() {
        std::string read;
        // The wait is bounded so that the thread ends, and the destructor's join returns, even if
        // no client connects. In that case the promise is still fulfilled, with an empty line.
        pollfd waiting{m_listener, POLLIN, 0};
        if (::poll(&waiting, 1, 10000) == 1) {
            const int connection = ::accept(m_listener, nullptr, nullptr);
            pollfd incoming{connection, POLLIN, 0};
            char buffer[512];
            // TCP may deliver the request line in pieces, so reading goes on until a line end has
            // arrived. Each further piece gets its own ten seconds.
            while (read.find("\r\n") == std::string::npos && ::poll(&incoming, 1, 10000) == 1) {
                const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
                // Zero means the peer closed the connection and a negative value is an error; what
                // was read so far is still handed over.
                if (got <= 0)
                    break;
                read.append(buffer, size_t(got));
            }
            ::close(connection);
        }
        // No second connection: a retry is refused.
        ::close(m_listener);
        m_listener = -1;
        // Set after both sockets are closed, so whoever receives the line knows that a retry can
        // no longer connect. Without a line end, find gives npos and substr returns all that was
        // read.
        m_line.set_value(read.substr(0, read.find("\r\n")));
    }

    int m_listener = -1;
    std::thread m_thread;
    std::promise<std::string> m_line;
};

// What the caller does next in the same turn (building the page the user moves to) must not hold the
// request back: it is on its way before the event loop runs again.
TEST(BackendClientSend, ARequestLeavesBeforeTheEventLoopRunsAgain) {
    FirstLineServer server;
    ASSERT_NE(server.port, 0);
    std::future<std::string> line = server.firstLine();
    const auto store =
        std::make_shared<SecureSessionStore>(std::make_shared<MemoryKeystore>(), [] { return QString(); });
    BackendClient client(QStringLiteral("http://127.0.0.1:%1").arg(server.port), store);
    // The task is kept rather than awaited, because awaiting would run the event loop and hide a
    // request that was merely queued.
    QCoro::Task<HttpAnswer> sent = client.send("GET", client.url(QStringLiteral("/rest/v1/ping")));
    // Blocks this thread, and with it the event loop, until the server has read the request.
    ASSERT_EQ(line.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(line.get(), "GET /rest/v1/ping HTTP/1.1");
    // Awaiting now lets the loop deliver the closed connection as an error, and finishes the task
    // before the client and the server are destroyed.
    EXPECT_THROW(await(std::move(sent)), TransportException);
}

TEST(BackendClientInstance, FailsBeforeInitialisation) {
    // An earlier test in the same process may have left an instance behind, so the uninitialised
    // state has to be made first.
    BackendClient::resetInstance();
    EXPECT_FALSE(BackendClient::isInitialized());
    EXPECT_THROW(BackendClient::instance(), StateError);
}

TEST(BackendClientInstance, InitializeKeepsTheClientAsTheGlobalInstance) {
    BackendClient::resetInstance();
    BackendClient* client = await(BackendClient::initialize(QStringLiteral("http://127.0.0.1:9/")));
    ASSERT_TRUE(BackendClient::isInitialized());
    EXPECT_EQ(&BackendClient::instance(), client);
    // The trailing slash is dropped on this path too, as it is when a client is constructed
    // directly.
    EXPECT_EQ(client->baseUrl(), "http://127.0.0.1:9");
    BackendClient::resetInstance();
    EXPECT_THROW(BackendClient::instance(), StateError);
}

TEST(BackendErrors, TextFormsPrintAbsentValuesAsNull) {
    EXPECT_EQ(PostgrestException("INSUFFICIENT_STOCK", QStringLiteral("P0001")).toString(),
              "PostgrestException(message: INSUFFICIENT_STOCK, code: P0001, details: null, hint: null)");
    // Details are JSON, yet a JSON string is printed without its quotes: Key exists, not "Key
    // exists".
    EXPECT_EQ(
        PostgrestException("m", QStringLiteral("23505"), Json("Key exists"), QStringLiteral("h")).toString(),
        "PostgrestException(message: m, code: 23505, details: Key exists, hint: h)");
    EXPECT_EQ(AuthException("Invalid login credentials", HttpStatus(400)).toString(),
              "AuthException(message: Invalid login credentials, statusCode: 400)");
    EXPECT_EQ(AuthException("x").toString(), "AuthException(message: x, statusCode: null)");
    EXPECT_EQ(StorageException("not found", 404).toString(),
              "StorageException(message: not found, statusCode: 404)");
    EXPECT_EQ(StorageException("x").toString(), "StorageException(message: x, statusCode: null)");
}

TEST(BackendErrors, ErrorOfTakesMessageThenMsgThenReasonAndCodeElseStatus) {
    struct Row {
        int status;
        QByteArray body;
        QString message;
        QString code;
        std::optional<QString> hint;
    };
    // A JSON null counts as absent, so {"message":null,"msg":"after null","code":null} gives
    // "after null" and the status 400 as code. Numbers become text: 42 and 7 give "42" and "7". A
    // body that is not an object, such as HTML, nothing or an array, falls back to the reason
    // phrase and the status.
    const Row rows[] = {
        {400, R"({"message":"INSUFFICIENT_STOCK","code":"P0001"})", "INSUFFICIENT_STOCK", "P0001", {}},
        {409, R"({"message":"duplicate key","code":"23505","hint":"h"})", "duplicate key", "23505",
         QString("h")},
        {400, R"({"msg":"only msg"})", "only msg", "400", {}},
        {400, R"({"message":null,"msg":"after null","code":null})", "after null", "400", {}},
        {422, R"({"message":42,"code":7})", "42", "7", {}},
        {403, R"({"details":"d"})", "Forbidden", "403", {}},
        {502, "<html>bad gateway</html>", "Bad Gateway", "502", {}},
        {503, "", "Service Unavailable", "503", {}},
        {400, R"(["an array"])", "Bad Request", "400", {}},
    };
    for (const Row& row : rows) {
        HttpAnswer answer{row.status, QString(), row.body};
        // The 422 row also gets "Bad Request" here, but its body has a message, so the phrase is
        // not used.
        answer.reasonPhrase = row.status == 403   ? "Forbidden"
                              : row.status == 502 ? "Bad Gateway"
                              : row.status == 503 ? "Service Unavailable"
                                                  : "Bad Request";
        const PostgrestException error = BackendClient::errorOf(answer);
        EXPECT_EQ(error.message(), row.message) << row.body.toStdString();
        EXPECT_EQ(error.code(), row.code) << row.body.toStdString();
        EXPECT_EQ(error.hint(), row.hint) << row.body.toStdString();
    }
}

// Decoding reports failure as null instead of throwing, for a truncated object and for bytes that
// are not UTF-8 alike. A caller therefore can't tell a broken body from a literal null by the
// result alone.
TEST(BackendErrors, DecodeGivesNullForEmptyOrBrokenBodies) {
    EXPECT_TRUE(BackendClient::decode({200, {}, ""}).is_null());
    EXPECT_TRUE(BackendClient::decode({200, {}, "{broken"}).is_null());
    EXPECT_TRUE(BackendClient::decode({200, {}, "\xff\xfe"}).is_null());
    EXPECT_EQ(BackendClient::decode({200, {}, R"({"a":1})"}), Json({{"a", 1}}));
}

using BackendClientTest = BackendTest;

TEST_F(BackendClientTest, ProcedureNamesAreCheckedBeforeAnythingIsSent) {
    // The exception comes from the rpc() call itself, before its future is awaited. The name
    // becomes part of the request path, so a slash or "?" in it would change which address is
    // called.
    for (const char* name :
         {"", "Create_sale", "1st", "create-sale", "../auth/v1/logout", "a/b", "a b", "x?y=1"})
        EXPECT_THROW(client->rpc(QString::fromLatin1(name)), ArgumentError) << name;
    for (const char* name : {"products;drop", "Products", "../rpc/x"})
        EXPECT_THROW(client->from(QString::fromLatin1(name)), ArgumentError) << name;
    // The fixture has not signed in here, so the log must be completely empty.
    EXPECT_TRUE(backend.requests().empty());
}

TEST_F(BackendClientTest, AnRpcNobodyAwaitsSendsNothingAndTwoWaitersShareOneRequest) {
    signIn();
    // Signing in makes requests of its own; they are dropped so that the log holds just what the
    // calls below send.
    backend.clearLog();
    { auto unused = client->rpc(QStringLiteral("ping")); }
    auto call = client->rpc(QStringLiteral("ping"), Json{{"p_x", 1}});
    // Gives the loop a chance to send something, so the zero below shows that creating a call,
    // kept or discarded, does not start it.
    spinEvents();
    EXPECT_EQ(backend.count("POST", "/rpc/ping"), 0);

    // Both tasks get a copy of the same call. The copies share one underlying request, which the
    // first waiter starts and the second joins.
    auto first = SharedFuture<Json>::start(awaitJson(call));
    auto second = SharedFuture<Json>::start(awaitJson(call));
    ASSERT_TRUE(runUntil([&] { return first.isReady() && second.isReady(); }));
    EXPECT_EQ(backend.count("POST", "/rpc/ping"), 1);
    EXPECT_EQ(first.result(), second.result());
    EXPECT_EQ(first.result()["echo"], Json({{"p_x", 1}}));
    EXPECT_EQ(first.result()["user"], sstr(userId));
    EXPECT_EQ(backend.requests().back().header("authorization").left(7), "Bearer ");
    EXPECT_EQ(backend.requests().back().header("content-type"), "application/json");
}

TEST_F(BackendClientTest, ProcedureErrorsBecomePostgrestExceptionsForEveryWaiter) {
    signIn();
    backend.registerProcedure("sell", {}, [](const Json&, const RequestContext&) -> Json {
        throw RpcError::business("INSUFFICIENT_STOCK");
    });
    auto call = client->rpc("sell");
    // The second round awaits a call that has already failed. It must get the stored error again
    // and not start a new request, hence the single POST counted below.
    for (int i = 0; i < 2; ++i) {
        const auto error = failureOf<PostgrestException>(awaitJson(call));
        EXPECT_EQ(error.message(), "INSUFFICIENT_STOCK");
        EXPECT_EQ(error.code(), "P0001");
    }
    EXPECT_EQ(backend.count("POST", "/rpc/sell"), 1);
}

TEST_F(BackendClientTest, NoContentCompletesWithNull) {
    signIn();
    backend.registerProcedure("noop", {}, [](const Json&, const RequestContext&) { return Json(nullptr); });
    EXPECT_TRUE(await(awaitJson(client->rpc("noop"))).is_null());
    // A call without parameters still sends a body, the empty object {}, not an empty one.
    EXPECT_EQ(backend.requests().back().json(), Json::object());
}

TEST_F(BackendClientTest, ACallThatDoesNotFitTheDeclaredParametersFindsNoFunction) {
    signIn();
    // Any signed-in caller: this is about finding the function, before any membership matters.
    backend.registerProcedure(
        "sell", ProcedureParams{{"p_business", "p_items"}, {"p_note"}},
        [](const Json&, const RequestContext&) { return Json(true); }, Access::SignedIn);
    struct Row {
        const char* what;
        Json params;
        bool found;
    };
    // Matching goes by parameter names: all the required ones must be there, optional ones may be,
    // and one unknown name rules the function out. An optional parameter sent as null still counts
    // as a known name.
    const Row rows[] = {
        {"exactly the required ones", Json{{"p_business", "b"}, {"p_items", Json::array()}}, true},
        {"with an optional one", Json{{"p_business", "b"}, {"p_items", Json::array()}, {"p_note", nullptr}},
         true},
        {"an unknown one", Json{{"p_business", "b"}, {"p_items", Json::array()}, {"p_request_id", "r"}},
         false},
        {"a required one missing", Json{{"p_items", Json::array()}}, false},
        {"none at all", Json::object(), false},
    };
    for (const Row& row : rows) {
        if (row.found) {
            EXPECT_EQ(await(awaitJson(client->rpc("sell", row.params))), Json(true)) << row.what;
            continue;
        }
        const auto error = failureOf<PostgrestException>(awaitJson(client->rpc("sell", row.params)));
        EXPECT_EQ(error.code(), "PGRST202") << row.what;
        EXPECT_TRUE(error.message().startsWith("Could not find the function public.sell")) << row.what;
        // The hint lists the required names first and then the optional ones, whatever the call
        // itself sent.
        EXPECT_EQ(error.hint(),
                  "Perhaps you meant to call the function public.sell(p_business, p_items, p_note)");
    }
    // For a name that was not registered, the message lists the parameters of the call, here p_x.
    const auto unknown = failureOf<PostgrestException>(awaitJson(client->rpc("buy", Json{{"p_x", 1}})));
    EXPECT_EQ(unknown.code(), "PGRST202");
    EXPECT_EQ(unknown.message(), "Could not find the function public.buy(p_x) in the schema cache");
    // The request is in the log, so this refusal came from the server and not from the client's
    // own check of names.
    EXPECT_EQ(backend.requests().back().path, "/rpc/buy");
}

TEST_F(BackendClientTest, ADroppedConnectionIsATransportErrorNotAPostgrestException) {
    signIn();
    backend.addFault("POST", "/rpc/ping", Fault::dropped());
    const auto error = failureOf<TransportException>(awaitJson(client->rpc("ping")));
    EXPECT_FALSE(error.message().isEmpty());
}

TEST_F(BackendClientTest, A401IsRetriedOnceAfterOneRefresh) {
    signIn();
    // The path is a 401, one refresh, then the same call with the new token: two pings and one
    // refresh.
    backend.addFault("POST", "/rpc/ping", Fault::unauthorizedOnce());
    const Json result = await(awaitJson(client->rpc("ping")));
    EXPECT_EQ(result["user"], sstr(userId));
    EXPECT_EQ(backend.count("POST", "/rpc/ping"), 2);
    EXPECT_EQ(refreshRequests(), 1);
    const auto& log = backend.requests();
    EXPECT_NE(log.front().header("authorization"), log.back().header("authorization"));
}

TEST_F(BackendClientTest, A401ToTheRetryIsReturnedWithoutASecondRefresh) {
    signIn();
    // The last argument makes the fault answer twice, so it covers the first attempt and its
    // retry. The body has no code, so the error's code is the status, "401".
    backend.addFault("POST", "/rpc/ping", Fault::answer(401, Json{{"message", "JWT expired"}}, 2));
    const auto error = failureOf<PostgrestException>(awaitJson(client->rpc("ping")));
    EXPECT_EQ(error.message(), "JWT expired");
    EXPECT_EQ(error.code(), "401");
    EXPECT_EQ(backend.count("POST", "/rpc/ping"), 2);
    EXPECT_EQ(refreshRequests(), 1);
}

TEST_F(BackendClientTest, A401WithoutATokenIsReturnedWithoutRefresh) {
    // Nobody is signed in, so the request goes out without an authorization header. With no
    // session to refresh, the 401 goes straight back to the caller after one attempt.
    const auto error = failureOf<PostgrestException>(awaitJson(client->rpc("ping")));
    EXPECT_EQ(error.code(), "PGRST301");
    EXPECT_EQ(backend.count("POST", "/rpc/ping"), 1);
    EXPECT_EQ(refreshRequests(), 0);
    EXPECT_TRUE(backend.requests().back().header("authorization").isEmpty());
}

TEST_F(BackendClientTest, ManyRequestsMeetingA401TogetherShareOneRefresh) {
    signIn();
    constexpr int kRequests = 6;
    // The fault lasts for exactly as many answers as there are first attempts, so all six meet a
    // 401 and their retries succeed: 6 + 6 = 12 pings around one refresh.
    backend.addFault("POST", "/rpc/ping", Fault::answer(401, Json{{"message", "JWT expired"}}, kRequests));
    std::vector<SharedFuture<Json>> calls;
    // All calls are started before the loop runs, so they overlap; awaiting them in turn would not
    // test the shared refresh.
    for (int i = 0; i < kRequests; ++i)
        calls.push_back(SharedFuture<Json>::start(awaitJson(client->rpc("ping"))));
    ASSERT_TRUE(runUntil(
        [&] { return std::all_of(calls.begin(), calls.end(), [](const auto& c) { return c.isReady(); }); }));
    for (const auto& call : calls)
        EXPECT_EQ(call.result()["user"], sstr(userId));
    EXPECT_EQ(refreshRequests(), 1);
    EXPECT_EQ(backend.count("POST", "/rpc/ping"), 2 * kRequests);
}

TEST_F(BackendClientTest, TenRequestsWithAnExpiredSessionCauseOneRefresh) {
    signIn();
    // The session is now past its expiry by the client's own clock, so the token is renewed before
    // anything is sent with it. That is why ten calls make ten pings here and not twenty, as they
    // would if each first met a 401.
    clock.advance(std::chrono::hours(2));
    std::vector<SharedFuture<Json>> calls;
    for (int i = 0; i < 10; ++i)
        calls.push_back(SharedFuture<Json>::start(awaitJson(client->rpc("ping"))));
    ASSERT_TRUE(runUntil(
        [&] { return std::all_of(calls.begin(), calls.end(), [](const auto& c) { return c.isReady(); }); }));
    for (const auto& call : calls)
        EXPECT_EQ(call.result()["user"], sstr(userId));
    EXPECT_EQ(refreshRequests(), 1);
    EXPECT_EQ(backend.count("POST", "/rpc/ping"), 10);
}

TEST_F(BackendClientTest, AnonymousRequestsGiveUpAfterTwentySeconds) {
    backend.addFault("POST", "/auth/v1/token", Fault::hanging());
    auto signIn = SharedFuture<ApiSession>::start(client->auth().signInWithPassword(kEmail, kPassword));
    // The request must have reached the server before the clock moves, otherwise the time would
    // pass before there was a request to time out.
    ASSERT_TRUE(runUntil([&] { return backend.count("POST", "/auth/v1/token") == 1; }));
    // One millisecond short of the limit the call must still be waiting; 19999 + 1 then reaches
    // 20000 and ends it.
    clock.advance(std::chrono::milliseconds(19999));
    spinEvents();
    EXPECT_FALSE(signIn.isReady());
    clock.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(runUntil([&] { return signIn.isReady(); }));
    EXPECT_THROW(signIn.result(), TimeoutException);
    EXPECT_FALSE(client->auth().currentSession());
}

TEST_F(BackendClientTest, ACommittedCallWhoseAnswerIsLostIsATransportError) {
    signIn();
    int sales = 0;
    backend.registerProcedure("create_sale", {}, [&](const Json&, const RequestContext&) {
        ++sales;
        return Json{{"sale_number", sales}};
    });
    // Qt's HTTP layer resends a request whose reused connection closed before any answer, so every attempt
    // must be cut for the caller to see the loss; each attempt still committed (why sales carry idempotency
    // keys).
    backend.addFault("POST", "/rpc/create_sale", Fault::committedThenDropped());
    EXPECT_THROW(await(awaitJson(client->rpc("create_sale"))), TransportException);
    // How often the HTTP layer resends is not fixed here, so the test asks for at least one sale
    // and for as many sales as requests.
    EXPECT_GE(sales, 1);
    EXPECT_EQ(sales, backend.count("POST", "/rpc/create_sale"));
    backend.clearFaults();
    // The macro takes sales by reference, so it is compared after this call has raised it. If one
    // attempt was cut before, both sides are 2.
    EXPECT_EQ(await(awaitJson(client->rpc("create_sale")))["sale_number"], sales);
}

// A write the server cannot recognise when it comes twice (a new customer) must not be sent again by Qt's
// HTTP layer when the connection it reused drops before the answer: the caller hears of the drop and reads
// back.
TEST_F(BackendClientTest, AWriteWhoseAnswerIsLostGoesOutOnceOnAReusedConnection) {
    signIn();
    int created = 0;
    backend.registerProcedure("upsert_customer", {}, [&](const Json&, const RequestContext&) {
        ++created;
        return Json("c-" + std::to_string(created));
    });
    // The connection is opened and kept by an answered call first, then reused.
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        await(awaitJson(client->rpc("ping")));
        // Just one attempt is cut. A hidden resend would therefore succeed, and show up as a
        // missing exception and a created count one too high.
        backend.addFault("POST", "/rpc/upsert_customer", Fault::committedThenDropped(1));
        EXPECT_THROW(await(awaitJson(client->rpc("upsert_customer"))), TransportException);
        EXPECT_EQ(created, round);
        EXPECT_EQ(backend.count("POST", "/rpc/upsert_customer"), round);
    }
}

// A connection the server closed while it lay idle fails a write sent once on it. The first such write after
// an idle gap goes on a fresh connection; within a burst the connection is reused.
TEST_F(BackendClientTest, AWriteAfterAnIdleGapGoesOnAFreshConnection) {
    signIn();
    // The position of the latest request on its connection: 1 means that it opened a new one, and
    // more means that the connection was reused.
    const auto onConnection = [&] { return backend.requests().back().onConnection; };
    await(awaitJson(client->rpc("ping")));
    await(awaitJson(client->rpc("ping")));
    EXPECT_GT(onConnection(), 1) << "a burst keeps its connection";

    backend.addFault("POST", "/rpc/ping", Fault::staleConnection());
    // A gap of exactly kOnceIdleGap is already enough for a fresh connection. The fault stays
    // armed, since it does not hit a request that is the first on its connection.
    clock.advance(BackendClient::kOnceIdleGap);
    EXPECT_NO_THROW(await(awaitJson(client->rpc("ping"))));
    EXPECT_EQ(onConnection(), 1);

    // The same stale connection before the gap has passed: the write fails once, and is not sent again.
    const int before = backend.count("POST", "/rpc/ping");
    // One millisecond less than the gap keeps the old connection, so this write meets the stale
    // fault.
    clock.advance(BackendClient::kOnceIdleGap - Millis(1));
    EXPECT_THROW(await(awaitJson(client->rpc("ping"))), TransportException);
    EXPECT_EQ(backend.count("POST", "/rpc/ping"), before + 1);
}

// Opening the connections ahead sends nothing: no request reaches the server, and the write that follows
// goes out once, on a connection of its own rather than on one the idle gap had left stale.
TEST_F(BackendClientTest, OpeningTheConnectionsAheadSendsNothingAndTheNextWriteUsesThem) {
    signIn();
    await(awaitJson(client->rpc("ping")));
    const size_t before = backend.requests().size();
    // Makes the connection from the ping too old for a write, so the one used below has to come
    // from preconnect().
    clock.advance(BackendClient::kOnceIdleGap);
    client->preconnect();
    // Calling it again while connections are being opened must be harmless and must not produce a
    // request either.
    client->preconnect();
    settleLayouts();
    EXPECT_EQ(backend.requests().size(), before);

    backend.addFault("POST", "/rpc/ping", Fault::staleConnection());
    // Still well inside the gap, so the write may use the connection opened ahead. Had it gone out
    // on the old one, the stale fault would have failed it.
    clock.advance(BackendClient::kOnceIdleGap / 4);
    EXPECT_NO_THROW(await(awaitJson(client->rpc("ping"))));
    EXPECT_EQ(backend.requests().back().onConnection, 1);
    EXPECT_EQ(backend.requests().size(), before + 1);
}

// Qt opens at most six connections to one host: a time limit that only stopped waiting would leave each hung
// request holding one, and the seventh request would never go out.
TEST_F(BackendClientTest, SevenHungRequestsInARowDoNotWedgeTheClient) {
    using namespace std::chrono_literals;
    signIn();
    backend.setTable("products", Json::array({Json{{"id", "p1"}, {"business_id", "b1"}, {"name", "Arroz"}}}));
    addMember(backend, "b1", userId, "admin");
    // The loop alternates, with pings at i = 0, 2, 4, 6 and reads at i = 1, 3, 5. Four and three
    // hanging answers cover exactly those seven, so the calls after the loop are answered
    // normally.
    backend.addFault("POST", "/rpc/ping", Fault::hanging(4));
    backend.addFault("GET", "/rest/v1/products", Fault::hanging(3));
    for (int i = 0; i < 7; ++i) {
        const bool read = i % 2 == 1;
        const int before =
            read ? backend.count("GET", "/rest/v1/products") : backend.count("POST", "/rpc/ping");
        // The client is passed as a parameter and not captured. Captures live in the lambda
        // object, which is gone at the end of this statement, while parameters are copied into the
        // coroutine frame that goes on running.
        auto waited = read ? SharedFuture<Json>::start([](BackendClient* c) -> QCoro::Task<Json> {
            co_return Json(co_await c->from("products").select("id,name").timeout(5s));
        }(client.get()))
                           : SharedFuture<Json>::start(client->rpc("ping").timeout(5s));
        // Waiting for the server to see the request is the real check: with all connections held
        // by hung requests, the count would not rise. It also ensures that the request is under
        // way before the clock passes its limit.
        ASSERT_TRUE(runUntil([&] {
            return (read ? backend.count("GET", "/rest/v1/products") : backend.count("POST", "/rpc/ping")) ==
                   before + 1;
        })) << "request "
            << i + 1 << " never reached the server";
        clock.advance(5s);
        ASSERT_TRUE(runUntil([&] { return waited.isReady(); }));
        EXPECT_THROW(waited.result(), TimeoutException);
    }
    // A timeout has to abort the request as well as stop waiting for it, so nothing may be left in
    // flight.
    EXPECT_EQ(client->requestsInFlight(), 0);
    EXPECT_EQ(await(awaitJson(client->rpc("ping")))["user"], sstr(userId));
    EXPECT_EQ(await(client->from("products").select("id,name").timeout(5s)).size(), 1u);
}

TEST_F(BackendClientTest, OnlyTheServersOwnJsonIsAProcedureAnswer) {
    signIn();
    struct Row {
        const char* what;
        Fault fault;
        // An empty optional means that FormatException is expected. It differs from Json(nullptr),
        // a valid null answer, which the empty 204 gives and the empty 200 does not.
        std::optional<Json> answer;
    };
    const Row rows[] = {
        {"a proxy's page", Fault::raw(200, "<html><body>Bienvenido al portal</body></html>"), {}},
        {"an empty 200", Fault::raw(200, ""), {}},
        {"broken JSON", Fault::raw(200, R"({"sale_number": 1)", "application/json"), {}},
        {"a redirect", Fault::redirected("https://portal.example.com/login"), {}},
        {"an empty 204", Fault::raw(204, ""), Json(nullptr)},
        {"JSON", Fault::raw(200, R"({"sale_number":1})", "application/json"), Json{{"sale_number", 1}}},
    };
    for (const Row& row : rows) {
        // Removes the previous row's fault, which could otherwise answer in place of this one.
        backend.clearFaults();
        backend.addFault("POST", "/rpc/ping", row.fault);
        if (row.answer)
            EXPECT_EQ(await(awaitJson(client->rpc("ping"))), *row.answer) << row.what;
        else
            EXPECT_THROW(await(awaitJson(client->rpc("ping"))), FormatException) << row.what;
    }
}

TEST_F(BackendClientTest, JsonNestedAbsurdlyDeepIsRefusedBeforeItIsBuilt) {
    signIn();
    // 200,000 bytes of well-formed JSON, so it is the depth that gets refused and not the syntax.
    // Handling such a value recursively could exhaust the stack.
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    backend.addFault("POST", "/rpc/ping", Fault::raw(200, deep, "application/json"));
    EXPECT_THROW(await(awaitJson(client->rpc("ping"))), FormatException);
    EXPECT_TRUE(BackendClient::decode({200, {}, deep}).is_null());
    backend.addFault("POST", "/rpc/deep_error",
                     Fault::raw(400, "{\"message\":" + deep + "}", "application/json"));
    // The error body is too deep to decode as well, so the code falls back to the status and the
    // caller still gets the usual exception type.
    EXPECT_EQ(failureOf<PostgrestException>(awaitJson(client->rpc("deep_error"))).code(), "400");

    // A few hundred levels are still an answer.
    const QByteArray nested = QByteArray(200, '[') + QByteArray(200, ']');
    backend.clearFaults();
    backend.addFault("POST", "/rpc/ping", Fault::raw(200, nested, "application/json"));
    EXPECT_TRUE(await(awaitJson(client->rpc("ping"))).is_array());
}

TEST_F(BackendClientTest, AnAnswerOverTheLimitIsRefusedAndItsTransferStopped) {
    signIn();
    client->setAnswerLimit(128 * 1024);
    // With its quotes the body is 307,202 bytes, well over the limit of 131,072 set above.
    const QByteArray big = "\"" + QByteArray(300 * 1024, 'x') + "\"";
    backend.addFault("POST", "/rpc/ping", Fault::raw(200, big, "application/json"));
    EXPECT_THROW(await(awaitJson(client->rpc("ping"))), FormatException);
    // The refused transfer must be stopped at once; otherwise it would go on using its connection
    // for an answer nobody will read.
    EXPECT_EQ(client->requestsInFlight(), 0);

    // Under the limit, a large answer is parsed away from the UI thread and arrives whole.
    client->setAnswerLimit(BackendClient::kAnswerLimit);
    // The fault is still armed and sends the same body, so the raised limit is the one thing that
    // changed.
    const Json answer = await(awaitJson(client->rpc("ping")));
    ASSERT_TRUE(answer.is_string());
    // The parsed string is two bytes shorter than the body, because the quotes are not part of it.
    EXPECT_EQ(answer.get<std::string>().size(), size_t(300 * 1024));
}

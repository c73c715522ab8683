/*
 * Follows a read from the ApiQuery builder to the backend and back: how filters, order and limits
 * become a query string, when the request is sent, and how the answer becomes rows or an error.
 * ApiQueryTest fills a test backend with four products and signs in a member of both businesses.
 * Its products() starts a query, rowsOf awaits it, and the backend's request log shows what was
 * really sent. Faults placed on the backend supply the bad bodies and delays, and the fixture's
 * clock drives the timeouts.
 */
#include "core/backend/api_query.h"

#include "core/backend/backend_fixture.h"
#include "support/backend/demo_shop.h"

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;
using namespace std::chrono_literals;

namespace {

// The query is taken by value, so the coroutine owns a copy and does not depend on the caller's
// object. Copies share one run, so awaiting the copy counts as awaiting the original.
QCoro::Task<std::vector<Json>> rowsOf(ApiQuery query) {
    co_return co_await query;
}
QCoro::Task<Json> rowOf(FnFuture<Json> future) {
    co_return co_await future;
}

std::vector<std::string> names(const std::vector<Json>& rows) {
    std::vector<std::string> out;
    for (const Json& row : rows)
        out.push_back(row.value("name", std::string("<none>")));
    return out;
}

} // namespace

TEST(FormEncode, KeepsUnreservedEncodesTheRestAsUpperCaseUtf8) {
    struct Row {
        QString text;
        QString encoded;
    };
    // A space becomes + and a real + becomes %2B, so the two stay distinct. Other text is encoded
    // byte by byte from its UTF-8 form: ñ is the two bytes C3 B1, and the emoji takes four.
    const Row rows[] = {
        {"abcXYZ019-._~", "abcXYZ019-._~"},
        {"a b", "a+b"},
        {"a,b(c)", "a%2Cb%28c%29"},
        {"2026-12-01T10:00:00.000Z", "2026-12-01T10%3A00%3A00.000Z"},
        {"x&y=z+w%", "x%26y%3Dz%2Bw%25"},
        {"ñandú", "%C3%B1and%C3%BA"},
        {"💶", "%F0%9F%92%B6"},
        {"/?#*'", "%2F%3F%23%2A%27"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(formEncode(row.text), row.encoded) << row.text.toStdString();
}

class ApiQueryTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // The rows are picked to tell the filters apart: p1 and p3 share the price 320, so
        // ordering by price needs a second key; p1 and p4 have a null sku; p4 alone belongs to b2;
        // and updated_at rises from p1 to p4.
        backend.setTable("products", Json::array({
                                         {{"id", "p1"},
                                          {"business_id", "b1"},
                                          {"name", "Arroz"},
                                          {"price", 320},
                                          {"sku", nullptr},
                                          {"updated_at", "2026-12-01T09:00:00.000Z"}},
                                         {{"id", "p2"},
                                          {"business_id", "b1"},
                                          {"name", "Café"},
                                          {"price", 990},
                                          {"sku", "77"},
                                          {"updated_at", "2026-12-01T11:00:00.000Z"}},
                                         {{"id", "p3"},
                                          {"business_id", "b1"},
                                          {"name", "Azúcar"},
                                          {"price", 320},
                                          {"sku", "78"},
                                          {"updated_at", "2026-12-02T08:00:00.000Z"}},
                                         {{"id", "p4"},
                                          {"business_id", "b2"},
                                          {"name", "Otro"},
                                          {"price", 1},
                                          {"sku", nullptr},
                                          {"updated_at", "2026-12-03T08:00:00.000Z"}},
                                     }));
        // The server shows a user the rows of their businesses only: this one belongs to both.
        for (const char* business : {"b1", "b2"})
            addMember(backend, QLatin1String(business), userId, "admin");
        signIn();
        // Forgets the sign-in, so that tests can expect an empty log and exact request counts.
        backend.clearLog();
    }

    ApiQuery products(const QString& select = QStringLiteral("id,name")) {
        return client->from("products").select(select);
    }
};

TEST_F(ApiQueryTest, QueryStringTable) {
    struct Row {
        ApiQuery query;
        QString expected;
    };
    // White space in the select list is dropped. range() includes both ends, so 0 to 999 gives
    // limit=1000 and offset=0. Repeated order() calls join into one parameter, and order and limit
    // follow the filters even when limit() was called first. Inside an or/and group the values are
    // quoted, 5 becoming "5", and inner quotes get a backslash, so that commas and brackets in a
    // value cannot be taken for the group's own.
    const std::vector<Row> rows = {
        {products("id, name"), "select=id%2Cname"},
        {products("business_id, role, created_at, businesses(name, timezone, tz_rules)"),
         "select=business_id%2Crole%2Ccreated_at%2Cbusinesses%28name%2Ctimezone%2Ctz_rules%29"},
        {products("id,\n\t name").eq("is_active", true).eq("business_id", "b 1"),
         "select=id%2Cname&is_active=eq.true&business_id=eq.b+1"},
        {products().gt("updated_at", "2026-12-01T10:00:00.000Z"),
         "select=id%2Cname&updated_at=gt.2026-12-01T10%3A00%3A00.000Z"},
        {products().filter("sku", "is", nullptr).lt("price", 5).gte("price", 1.5),
         "select=id%2Cname&sku=is.null&price=lt.5&price=gte.1.5"},
        {products().order("sold_at", false).order("id"), "select=id%2Cname&order=sold_at.desc%2Cid.asc"},
        {products().range(0, 999), "select=id%2Cname&limit=1000&offset=0"},
        {products().range(1000, 1999), "select=id%2Cname&limit=1000&offset=1000"},
        {products().limit(200).eq("a", 1).order("created_at", false),
         "select=id%2Cname&a=eq.1&order=created_at.desc&limit=200"},
        {products().anyOf(
             {logicCondition("price", "lt", 5),
              allOf({logicCondition("name", "eq", "a,b.(\"c\")"), logicCondition("id", "gt", "p1")})}),
         "select=id%2Cname&or=%28price.lt.%225%22%2Cand%28name.eq.%22a%2Cb.%28%5C%22c%5C%22%29%22%2Cid.gt.%"
         "22p1%22%29%29"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.query.queryString(), row.expected);
    // Building a query and asking for its string must not send it.
    EXPECT_TRUE(backend.requests().empty());
}

TEST_F(ApiQueryTest, TheBackendHonoursFiltersOrderLimitAndOffset) {
    struct Row {
        const char* name;
        ApiQuery query;
        std::vector<std::string> expected;
    };
    // With two orders, Café at 990 comes first and the tie at 320 is settled by name, Arroz before
    // Azúcar. range(1, 2) skips Arroz at index 0 and takes the next two. In the or/and row p1
    // passes as older than 11:00, p2 passes through the equal time with an id above p1, and the
    // two newer rows fail both branches.
    const std::vector<Row> rows = {
        {"eq", products().eq("business_id", "b1").order("id"), {"Arroz", "Café", "Azúcar"}},
        {"gt time",
         products().gt("updated_at", "2026-12-01T10:00:00.000Z").order("id"),
         {"Café", "Azúcar", "Otro"}},
        {"gte/lt number", products().gte("price", 320).lt("price", 990).order("id"), {"Arroz", "Azúcar"}},
        {"is.null", products().isNull("sku").order("id"), {"Arroz", "Otro"}},
        {"two orders",
         products().eq("business_id", "b1").order("price", false).order("name"),
         {"Café", "Arroz", "Azúcar"}},
        {"range", products().order("id").range(1, 2), {"Café", "Azúcar"}},
        {"limit", products().order("id", false).limit(1), {"Otro"}},
        // Where a read of a newest-first list left off: after Café at its time, or anything older.
        {"or/and",
         products()
             .anyOf({logicCondition("updated_at", "lt", "2026-12-01T11:00:00.000Z"),
                     allOf({logicCondition("updated_at", "eq", "2026-12-01T11:00:00.000Z"),
                            logicCondition("id", "gt", "p1")})})
             .order("id"),
         {"Arroz", "Café"}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(names(await(rowsOf(row.query))), row.expected) << row.name;
}

TEST_F(ApiQueryTest, SelectNamesTheColumnsSent) {
    const auto rows = await(rowsOf(products("id, price").eq("id", "p2")));
    ASSERT_EQ(rows.size(), 1u);
    // Compares the whole object, so a column that was not asked for would fail the test as well.
    EXPECT_EQ(rows[0], Json({{"id", "p2"}, {"price", 990}}));
    EXPECT_EQ(backend.requests().back().path, "/rest/v1/products");
}

TEST_F(ApiQueryTest, TheQueryGoesOnTheWireAsEncoded) {
    backend.setTable("businesses", Json::array());
    const auto query = products("id, businesses(name)")
                           .gt("updated_at", "2026-12-01T10:00:00.000Z")
                           .eq("sku", "a b&c=d+é")
                           .order("name", false)
                           .range(0, 9);
    await(rowsOf(query));
    // Compares the encoded text itself, so a step on the way that decoded or encoded it a second
    // time would show, even if the meaning stayed the same.
    EXPECT_EQ(backend.requests().back().query, query.queryString());
}

TEST_F(ApiQueryTest, SentOnceWhenAwaitedAndNeverWhenNot) {
    { auto unused = products(); }
    auto query = products().eq("business_id", "b1");
    // Gives a request sent too early the chance to reach the backend; without this the count of 0
    // below would prove little.
    spinEvents();
    EXPECT_EQ(backend.count("GET", "/rest/v1/products"), 0);
    const auto first = await(rowsOf(query));
    // The second wait goes through timeout(), which joins the finished run of the same query, so
    // the rows are equal and the count stays at 1.
    const auto second = await(query.timeout(15s));
    EXPECT_EQ(first, second);
    EXPECT_EQ(backend.count("GET", "/rest/v1/products"), 1);
}

TEST_F(ApiQueryTest, SingleSendsAFreshGetAndNeedsARow) {
    auto query = products().eq("business_id", "b1").order("id");
    await(rowsOf(query));
    // Three rows match and the first by id is returned. Unlike a second wait on the query,
    // single() sends its own request, which makes the count 2.
    EXPECT_EQ(await(rowOf(query.single()))["name"], "Arroz");
    EXPECT_EQ(backend.count("GET", "/rest/v1/products"), 2);
    try {
        await(rowOf(products().eq("id", "missing").single()));
        FAIL() << "no error for an empty answer";
    } catch (const PostgrestException& error) {
        // An empty answer is reported as an error with this code and is not returned as a null
        // row.
        EXPECT_EQ(error.code(), "PGRST116");
        EXPECT_EQ(error.message(), "JSON object requested, multiple (or no) rows returned");
    }
}

TEST_F(ApiQueryTest, ErrorStatusesAndMalformedBodies) {
    try {
        await(rowsOf(client->from("no_such_table").select("id")));
        FAIL();
    } catch (const PostgrestException& error) {
        // The PostgreSQL code for an undefined table, carried through to the caller unchanged.
        EXPECT_EQ(error.code(), "42P01");
    }
    // Each body is valid JSON with status 200, so it is the shape that must be refused: an object,
    // a list of numbers and a bare string are not lists of row objects.
    for (const Json& body : {Json{{"a", 1}}, Json::array({1, 2}), Json("text")}) {
        // Removes the fault of the previous round, so that each body is answered by its own fault.
        backend.clearFaults();
        backend.addFault("GET", "/rest/v1/products", Fault::answer(200, body));
        EXPECT_THROW(await(rowsOf(products())), FormatException) << body.dump();
    }
}

TEST_F(ApiQueryTest, AColumnTheTableDoesNotHaveIsRefusedWhereverTheReadNamesIt) {
    backend.setTable("businesses", Json::array());
    struct Row {
        const char* what;
        ApiQuery query;
        const char* column;
    };
    // The error names the table in which the column was looked up, so a bad name inside
    // businesses(...) is reported as businesses.owner although the read starts from
    // business_members.
    const std::vector<Row> rows = {
        {"select", products("id, colour"), "products.colour"},
        {"filter", products().eq("colour", "red"), "products.colour"},
        {"order", products().order("colour", false), "products.colour"},
        {"embedded", client->from("business_members").select("business_id, businesses(name, owner)"),
         "businesses.owner"},
        {"declared, no rows yet", client->from("business_members").select("business_id, nickname"),
         "business_members.nickname"},
    };
    for (const Row& row : rows) {
        try {
            await(rowsOf(row.query));
            // Records the failure and goes on with the next row, where FAIL would leave the test.
            ADD_FAILURE() << row.what << ": accepted";
        } catch (const PostgrestException& error) {
            EXPECT_EQ(error.code(), "42703") << row.what;
            EXPECT_EQ(error.message(), QStringLiteral("column %1 does not exist").arg(row.column))
                << row.what;
        }
    }
    // The declared columns of an empty table and the keys of the rows are readable.
    EXPECT_TRUE(await(rowsOf(client->from("business_members")
                                 .select("business_id, role, created_at, businesses(name, timezone)")
                                 .eq("is_active", false)))
                    .empty());
    // All four products come back because the user is a member of b1 and b2.
    EXPECT_EQ(await(rowsOf(products("id, price").order("price", false))).size(), 4u);
}

TEST_F(ApiQueryTest, ATimeoutAbortsTheReadForEveryWaiter) {
    // Holds the answer back for 30 s of the fixture's clock, well past the 20 s limit below.
    backend.addFault("GET", "/rest/v1/products", Fault::delayed(30000));
    auto query = products();
    auto waited = SharedFuture<std::vector<Json>>::start(query.timeout(20s));
    // Waits without a limit on the same run, so it can only end early if the timeout stops the
    // read itself.
    auto other = SharedFuture<std::vector<Json>>::start(rowsOf(query));
    // The request has to arrive before the clock moves; otherwise the timeout could strike before
    // anything was sent, and there would be no open request to abort.
    ASSERT_TRUE(runUntil([&] { return backend.count("GET", "/rest/v1/products") == 1; }));
    EXPECT_EQ(client->requestsInFlight(), 1);
    clock.advance(20s);
    ASSERT_TRUE(runUntil([&] { return waited.isReady() && other.isReady(); }));
    EXPECT_THROW(waited.result(), TimeoutException);
    EXPECT_THROW(other.result(), TimeoutException);
    // The request itself is gone, not just abandoned: it no longer holds a connection.
    EXPECT_EQ(client->requestsInFlight(), 0);
    // 20 s + 10 s reaches the moment the held answer falls due. Neither that nor the timeout may
    // cause another request, so the count stays at 1.
    clock.advance(10s);
    spinEvents();
    EXPECT_EQ(backend.count("GET", "/rest/v1/products"), 1);
}

TEST_F(ApiQueryTest, ABodyThatIsNotAListOfRowsIsAFormatError) {
    // These bodies go out as raw bytes, so they need not be JSON. The last one opens 100000 lists
    // inside each other: a reader that calls itself for each level could run out of stack, yet it
    // has to end in the same FormatException as the others.
    const struct {
        const char* what;
        QByteArray body;
    } rows[] = {
        {"a proxy's page", "<html>Service temporarily unavailable</html>"},
        {"an object", R"({"id":"p1"})"},
        {"a list with a number", R"([{"id":"p1"},7])"},
        {"nested far too deep", QByteArray(100000, '[') + QByteArray(100000, ']')},
    };
    for (const auto& row : rows) {
        backend.clearFaults();
        backend.addFault("GET", "/rest/v1/products", Fault::raw(200, row.body));
        EXPECT_THROW(await(rowsOf(products())), FormatException) << row.what;
    }
}

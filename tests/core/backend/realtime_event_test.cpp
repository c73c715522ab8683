/*
 * Checks two steps of the realtime client that need no traffic: turning a frame's text into an
 * event, and turning a base URL and business id into a room address. Both run from tables of
 * inputs and expected results. The address cases still use the backend fixture, because a client
 * is built with a session store.
 */
#include "core/backend/realtime_hub.h"

#include "backend_fixture.h"

namespace verallo::test {
namespace {

struct ParseCase {
    const char* text;
    // Nullopt here means the whole text must be rejected, so table and row are not looked at.
    std::optional<QString> type;
    std::optional<QString> table;
    std::optional<Json> row;
};

TEST(RealtimeEventTest, ParseNeedsAnObjectWithATextType) {
    // Only t decides whether there is an event. With a valid t, a table of 7 or a row of [1] is
    // dropped and the event survives; with t set to 5 or null nothing is returned.
    const std::vector<ParseCase> cases{
        {R"({"t":"products","table":"products","row":{"id":"p1","stock":3}})", QStringLiteral("products"),
         QStringLiteral("products"), Json{{"id", "p1"}, {"stock", 3}}},
        {R"({"t":"alert"})", QStringLiteral("alert"), std::nullopt, std::nullopt},
        {R"({"t":"alert","table":7,"row":[1]})", QStringLiteral("alert"), std::nullopt, std::nullopt},
        {R"({"t":"alert","table":null,"row":null})", QStringLiteral("alert"), std::nullopt, std::nullopt},
        {"not json", std::nullopt, std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt, std::nullopt},
        {R"(["t","products"])", std::nullopt, std::nullopt, std::nullopt},
        {R"("products")", std::nullopt, std::nullopt, std::nullopt},
        {R"({"table":"sales","row":{}})", std::nullopt, std::nullopt, std::nullopt},
        {R"({"t":5})", std::nullopt, std::nullopt, std::nullopt},
        {R"({"t":null})", std::nullopt, std::nullopt, std::nullopt},
        {R"({"t":"products"} trailing)", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto event = RealtimeEvent::parse(QString::fromUtf8(c.text));
        ASSERT_EQ(event.has_value(), c.type.has_value());
        if (!event)
            continue;
        EXPECT_EQ(event->type, *c.type);
        EXPECT_EQ(event->table, c.table);
        EXPECT_EQ(event->row, c.row);
    }
}

class RealtimeAddressTest : public BackendTest {};

TEST_F(RealtimeAddressTest, RoomAddressFollowsTheBaseUrl) {
    struct Case {
        QString base;
        QString business;
        QString address;
    };
    // https becomes wss and http becomes ws, port and base path are kept, and a trailing slash is
    // not doubled. The & and = in the id must be escaped, or "b 1&x=2" would add a second query
    // parameter x.
    const std::vector<Case> cases{
        {"https://api.example.com", "b1", "wss://api.example.com/realtime/v1?business_id=b1"},
        {"https://api.example.com:8443/base/", "b1",
         "wss://api.example.com:8443/base/realtime/v1?business_id=b1"},
        {"http://127.0.0.1:5400/a/b", "b 1&x=2",
         "ws://127.0.0.1:5400/a/b/realtime/v1?business_id=b%201%26x%3D2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base.toStdString());
        BackendClient other(c.base, newStore());
        EXPECT_EQ(other.realtime().roomAddress(c.business).toString(QUrl::FullyEncoded), c.address);
    }
}

} // namespace
} // namespace verallo::test

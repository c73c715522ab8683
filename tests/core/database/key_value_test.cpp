#include "db_fixture.h"

#include "core/database/key_value_keys.h"
#include "core/database/setting_key.h"

namespace verallo::test {
namespace {

using KeyValueStoreTest = DatabaseTest;

QStringList keysLeft(AppDatabase& db) {
    QStringList keys;
    for (const auto& row : await(db.select(db.keyValues)))
        keys << row.key;
    keys.sort();
    return keys;
}

TEST_F(KeyValueStoreTest, MissingKeyIsNullAndTheEmptyTextIsAValue) {
    EXPECT_EQ(await(db().getValue("never")), std::nullopt);
    await(db().setValue("draft", ""));
    EXPECT_EQ(await(db().getValue("draft")), QString(""));
}

TEST_F(KeyValueStoreTest, SetValueReplacesTheRow) {
    await(db().setValue("theme_mode", "dark"));
    await(db().setValue("theme_mode", "light"));
    EXPECT_EQ(await(db().getValue("theme_mode")), "light");
    EXPECT_EQ(keysLeft(db()), QStringList({"theme_mode"}));
}

struct PrefixCase {
    const char* name;
    QStringList keys;
    QStringList left;
    int removed;
};

TEST_F(KeyValueStoreTest, BulkDeletionsRemoveWhatTheirPatternOrPrefixNames) {
    const std::vector<PrefixCase> cases = {
        {"clearCaches",
         {"cache:products", "CACHE:sales", "Cache:x", "categories:b1", "cart:v1", "xcache:y"},
         {"cart:v1", "categories:b1", "xcache:y"},
         3},
        {"deleteValuesLike",
         {"intro_hidden:pos", "intro-hidden:stock", "INTRO_HIDDEN:x", "intro_hidden", "theme_mode"},
         {"intro_hidden", "theme_mode"},
         3},
        // A prefix is taken as written: "_" and "%" are letters, case counts.
        {"deleteValuesWithPrefix",
         {"intro_hidden:pos", "intro-hidden:stock", "INTRO_HIDDEN:x", "intro_hidden", "intro_hidden:%",
          "a_b"},
         {"INTRO_HIDDEN:x", "a_b", "intro-hidden:stock", "intro_hidden"},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        await(db().wipeAll());
        for (const auto& key : c.keys)
            await(db().setValue(key, "1"));
        const QLatin1String name(c.name);
        const int removed = name == QLatin1String("clearCaches") ? await(db().clearCaches())
                            : name == QLatin1String("deleteValuesLike")
                                ? await(db().deleteValuesLike("intro_hidden:%"))
                                : await(db().deleteValuesWithPrefix("intro_hidden:"));
        EXPECT_EQ(removed, c.removed);
        EXPECT_EQ(keysLeft(db()), c.left);
    }
}

TEST_F(KeyValueStoreTest, WipeAllEmptiesEveryTableAndKeepsTheSchema) {
    await(db().insert(db().localProducts, product("p1", "Arroz")));
    await(db().enqueue(
        OutboxOpChanges::insert("op1", "b1", "u1", "create_sale", "{}", m_clock.now(), m_clock.now())));
    await(db().insert(db().cachedRates,
                      CachedRateChanges::insert("r1", Decimal(410), "manual", m_clock.now())));
    await(db().setValue("cart:v1", "{}"));

    await(db().wipeAll());

    EXPECT_TRUE(await(db().select(db().localProducts)).isEmpty());
    EXPECT_TRUE(await(db().select(db().outboxOps)).isEmpty());
    EXPECT_TRUE(await(db().select(db().cachedRates)).isEmpty());
    EXPECT_EQ(await(db().getValue("cart:v1")), std::nullopt);
    await(db().insert(db().localProducts, product("p1", "Arroz")));
    EXPECT_EQ(await(db().select(db().localProducts)).size(), 1);
}

TEST_F(KeyValueStoreTest, WatchedKeyEmitsAfterEveryKeyValueWrite) {
    Recorder<std::optional<KeyValue>> tiers;
    tiers.listen(db().watchValue("tiers:v1"));
    ASSERT_TRUE(tiers.waitFor(1));
    EXPECT_EQ(tiers.values[0], std::nullopt);

    await(db().setValue("tiers:v1", "[]"));
    ASSERT_TRUE(tiers.waitFor(2));
    EXPECT_EQ(tiers.values[1], (KeyValue{"tiers:v1", "[]"}));
    // Any write to the table re-runs the watch; the row is the same.
    await(db().setValue("theme_mode", "dark"));
    ASSERT_TRUE(tiers.waitFor(3));
    EXPECT_EQ(tiers.values[2], tiers.values[1]);
}

} // namespace
TEST_F(KeyValueStoreTest, TypedKeysReadTheirDefaultForAMissingOrUnreadableValue) {
    const SettingKey<bool> flag{QStringLiteral("flag"), true};
    EXPECT_TRUE(await(flag.read(db())));
    await(flag.write(db(), false));
    EXPECT_EQ(await(db().getValue("flag")), QString("0"));
    EXPECT_FALSE(await(flag.read(db())));
    await(db().setValue("flag", "maybe"));
    EXPECT_TRUE(await(flag.read(db())));

    const SettingKey<Json> document{QStringLiteral("doc"), Json::object()};
    await(db().setValue("doc", "{not json"));
    EXPECT_EQ(await(document.read(db())), Json::object());
    await(document.write(db(), Json{{"a", 1}}));
    EXPECT_EQ(await(db().getValue("doc")), QString(R"({"a":1})"));

    // A list is a JSON array of its texts; elements that are not texts are passed over.
    const SettingKey<QStringList> ids{QStringLiteral("ids")};
    await(ids.write(db(), {"a", "b"}));
    EXPECT_EQ(await(db().getValue("ids")), QString(R"(["a","b"])"));
    await(db().setValue("ids", R"(["a",1,"c"])"));
    EXPECT_EQ(await(ids.read(db())), QStringList({"a", "c"}));
    await(db().setValue("ids", R"({"a":1})"));
    EXPECT_TRUE(await(ids.read(db())).isEmpty());

    // A family joins the parts of its id; its pattern reaches every member and nothing else.
    const SettingKeyFamily<QString> shifts{QStringLiteral("shift:")};
    EXPECT_EQ(shifts("b1", "u1").name(), "shift:b1:u1");
    await(shifts("b1", "u1").write(db(), "open"));
    await(db().setValue("shifts", "x"));
    EXPECT_EQ(await(db().deleteValuesLike(shifts.pattern())), 1);
    EXPECT_EQ(keysLeft(db()), QStringList({"doc", "flag", "ids", "shifts"}));
    EXPECT_EQ(kv::feedbackSoundOf("u1").name(), "feedback_sound_u1");
}

TEST_F(KeyValueStoreTest, AStatementQueuedWhenTheDatabaseIsDestroyedStillAnswersItsWaiter) {
    await(db().setValue("k", "v")); // the connection is open
    auto pending = SharedFuture<std::optional<QString>>::start(db().getValue("k"));
    m_db.reset(); // destroyed without close(), the read still queued
    ASSERT_TRUE(runUntil([&] { return pending.isReady(); }));
    EXPECT_EQ(pending.result(), QString("v"));
}

} // namespace verallo::test

namespace verallo::test {

// The same after a close: the refusal reaches its waiter even when the database is gone before it is
// delivered, so no coroutine waits for ever (and no frame is left behind at the end of a test).
TEST_F(KeyValueStoreTest, AStatementSentAfterTheCloseIsRefusedEvenWhenTheDatabaseIsGone) {
    await(db().close());
    auto refused = SharedFuture<std::optional<QString>>::start(db().getValue("k"));
    m_db.reset();
    ASSERT_TRUE(runUntil([&] { return refused.isReady(); }));
    EXPECT_THROW(refused.result(), StateError);

    // A close still under way when the database is destroyed ends too.
    m_db = std::make_unique<AppDatabase>(path());
    await(db().setValue("k", "v"));
    auto closing = SharedFuture<void>::start(db().close());
    m_db.reset();
    ASSERT_TRUE(runUntil([&] { return closing.isReady(); }));
}

} // namespace verallo::test

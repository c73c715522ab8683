/*
 * Drives the client's storage bucket against the test backend and checks both sides: what the
 * caller gets back and what the backend logged or stored. The fixture signs in once as an
 * administrator of two businesses and clears the request log, so each test's log starts with its
 * own first call. Faults planted in the backend stand in for odd or failing answers. The final
 * cases check work done without a request, namely building public addresses and refusing bad
 * paths.
 */
#include "core/backend/backend_storage.h"

#include "core/backend/backend_fixture.h"
#include "support/backend/demo_shop.h"

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

class BackendStorageTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // A business's folder is written by its administrators: this user administers both used here.
        for (const char* business : {"b1", "b2"})
            addMember(backend, QLatin1String(business), userId, "admin");
        signIn();
        // Drops the sign-in requests; otherwise requests().front() in the first test would be the
        // sign-in and not the upload.
        backend.clearLog();
    }
    StorageBucket bucket() { return client->storage().from(); }
};

TEST_F(BackendStorageTest, UploadReplacesListFindsAndRemoveDeletes) {
    await(bucket().uploadBinary("b1/p1.jpg", "first"));
    await(bucket().uploadBinary("b1/p1.jpg", "second"));
    await(bucket().uploadBinary("b1/p2.jpg", "other"));
    await(bucket().uploadBinary("b2/p3.jpg", "elsewhere"));
    // The second upload to the same path wins, which is what the x-upsert header below asks for.
    EXPECT_EQ(backend.object("b1/p1.jpg"), QByteArray("second"));
    const LoggedRequest& upload = backend.requests().front();
    EXPECT_EQ(upload.path, "/storage/v1/object/productos/b1/p1.jpg");
    EXPECT_EQ(upload.header("content-type"), "image/jpeg");
    EXPECT_EQ(upload.header("cache-control"), "max-age=86400");
    EXPECT_EQ(upload.header("x-upsert"), "true");
    EXPECT_EQ(upload.body, "first");

    // Three objects remain after the overwrite, and b2/p3.jpg falls outside the prefix, which
    // leaves two.
    const auto listed = await(bucket().list("b1"));
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].name, "p1.jpg");
    EXPECT_EQ(backend.requests().back().json(), Json({{"prefix", "b1"}}));

    await(bucket().remove({"b1/p1.jpg", "b2/p3.jpg"}));
    EXPECT_EQ(backend.objectPaths(), std::vector<QString>{"b1/p2.jpg"});
    EXPECT_EQ(backend.requests().back().json(), Json({{"prefixes", {"b1/p1.jpg", "b2/p3.jpg"}}}));
}

TEST_F(BackendStorageTest, ListReadsEmptyBodiesAndNamesInTextForm) {
    // A successful answer with a null body counts as an empty folder, not as an error.
    backend.addFault("POST", "/storage/v1/object/list/productos", Fault::answer(200, nullptr, 1));
    EXPECT_TRUE(await(bucket().list("b1")).empty());
    backend.addFault("POST", "/storage/v1/object/list/productos",
                     Fault::answer(200, Json::array({{{"name", 5}}, {{"name", "a.jpg"}}}), 1));
    const auto listed = await(bucket().list("b1"));
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].name, "5");
    // An object where the array should be is refused, unlike the numeric name above, which is
    // turned into text.
    backend.addFault("POST", "/storage/v1/object/list/productos", Fault::answer(200, Json{{"name", "x"}}, 1));
    EXPECT_THROW(await(bucket().list("b1")), FormatException);
}

TEST_F(BackendStorageTest, ErrorAnswersRaiseStorageException) {
    struct Row {
        Json body;
        int status;
        QString message;
    };
    // The text comes from message first, then from error, and a null body falls back to the
    // standard phrase for the status.
    const Row rows[] = {
        {Json{{"error", "not here"}}, 404, "not here"},
        {Json{{"message", "too big"}, {"error", "e"}}, 413, "too big"},
        {nullptr, 500, "Internal Server Error"},
    };
    for (const Row& row : rows) {
        // Keeps the previous row's fault from answering this one.
        backend.clearFaults();
        backend.addFault("DELETE", "/storage/v1/object/productos", Fault::answer(row.status, row.body));
        try {
            await(bucket().remove({"b1/p1.jpg"}));
            FAIL() << row.status;
        } catch (const StorageException& error) {
            EXPECT_EQ(error.message(), row.message);
            EXPECT_EQ(error.statusCode(), row.status);
        }
    }
}

TEST_F(BackendStorageTest, PublicAddressIsMadeLocallyAndServesTheObject) {
    await(bucket().uploadBinary("b1/p1.jpg", "jpeg bytes"));
    backend.clearLog();
    const QString address = bucket().getPublicUrl("b1/p1.jpg");
    EXPECT_EQ(address, backend.url() + "/storage/v1/object/public/productos/b1/p1.jpg");
    EXPECT_TRUE(backend.requests().empty());
    const HttpAnswer answer = await(client->send("GET", QUrl(address)));
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, "jpeg bytes");
}

TEST_F(BackendStorageTest, UnsafePathsAreRefusedBeforeAnyRequest) {
    // Covers empty paths, empty segments at either end or in the middle, dot segments, and
    // characters such as space, percent, question mark, backslash and ñ.
    for (const char* path : {"", "b1/", "/b1/p.jpg", "b1//p.jpg", "../b1/p.jpg", "b1/../../x", "b1/p 1.jpg",
                             "b1/p%2F.jpg", "b1/p?.jpg", "b1\\p.jpg", "b1/ñ.jpg", "."}) {
        EXPECT_THROW(await(bucket().uploadBinary(path, "x")), ArgumentError) << path;
        EXPECT_THROW(await(bucket().remove({path})), ArgumentError) << path;
        EXPECT_THROW(bucket().getPublicUrl(path), ArgumentError) << path;
    }
    EXPECT_THROW(await(bucket().list("../")), ArgumentError);
    EXPECT_TRUE(backend.requests().empty());
}

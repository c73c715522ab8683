/*
 * Checks how a published release feed becomes an offer to update, how that offer reads, and how
 * the feed is fetched. parseUpdate turns a feed, a processor type and the running build into an
 * offer or nothing, while readLatestRelease tells what is published, with or without an offer.
 * Both throw on a malformed feed; fetchLatest, which makes the request, gives an empty result
 * instead, so a caller sees one outcome for a bad answer, a lost connection and a timeout.
 */
#include "updates_fixture.h"

#include "core/errors.h"
#include "features/updates/data/release_feed.h"
#include "features/updates/ui/update_prompt.h"

using namespace verallo;
using namespace verallo::test;

namespace {

const QString kBase = QStringLiteral("https://verallo.example");
// The bar a feed has to pass in these tests: build 20261209 is newer, 20261208 is not.
constexpr int kRunning = 20261208;

// Builds a feed for one processor type, with the package, checksum and size each in a map keyed by
// it. A null `apk` gives a feed without a package, and the blanks around the notes are there to be
// trimmed.
Json phoneFeed(int build, Json apk) {
    return Json{{"build", build},
                {"version", "0.27.0"},
                {"apk", Json{{"arm64-v8a", std::move(apk)}}},
                {"sha256", Json{{"arm64-v8a", "ABCDEF"}}},
                {"size", Json{{"arm64-v8a", 44040192}}},
                {"notes", "  Nuevo  "}};
}

TEST(ParseUpdate, OffersOnlyANewerWellNamedPackageForTheProcessorAsked) {
    const std::optional<QString> arm = QStringLiteral("arm64-v8a");
    const struct {
        const char* name;
        Json feed;
        std::optional<QString> processor;
        bool offered;
    } rows[] = {
        {"letters, digits and hyphens", phoneFeed(20261209, "verallo-0-27-arm64.apk"), arm, true},
        {"a slash", phoneFeed(20261209, "../verallo.apk"), arm, false},
        {"a leading dot", phoneFeed(20261209, ".verallo.apk"), arm, false},
        {"not an apk", phoneFeed(20261209, "verallo.exe"), arm, false},
        {"the running build", phoneFeed(20261208, "verallo.apk"), arm, false},
        {"no package for that processor", phoneFeed(20261209, nullptr), arm, false},
        {"no processor type: every desktop build", phoneFeed(20261209, "verallo.apk"), std::nullopt, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A feed that cannot be offered gives an empty result and no exception, so these rows need
        // no try block.
        EXPECT_EQ(parseUpdate(row.feed, row.processor, kBase, kRunning).has_value(), row.offered);
    }
    // Dereferenced at once, since the first row has shown that such a feed is offered. The address
    // joins the base, the releases folder, the package name and the build as a query, so a new
    // build has a new address even under the same file name.
    const AppUpdate offer = *parseUpdate(phoneFeed(20261209, "verallo-arm64.apk"), arm, kBase, kRunning);
    EXPECT_EQ(offer.downloadUrl,
              QStringLiteral("https://verallo.example/releases/verallo-arm64.apk?v=20261209"));
    EXPECT_EQ(offer.notes, QStringLiteral("Nuevo"));
    EXPECT_EQ(offer.sha256, QStringLiteral("ABCDEF"));
    EXPECT_EQ(offer.size, 44040192);
    EXPECT_FALSE(offer.mandatory);
}

TEST(ParseUpdate, AnOfferIsMandatoryByItsFlagOrWhenTheRunningBuildIsNoLongerSupported) {
    const std::optional<QString> arm = QStringLiteral("arm64-v8a");
    // Takes the feed by value, so `base` stays unchanged and the calls can be nested.
    const auto with = [](Json feed, const char* key, Json value) {
        feed[key] = std::move(value);
        return feed;
    };
    const Json base = phoneFeed(20261210, "verallo.apk");
    EXPECT_TRUE(parseUpdate(with(base, "mandatory", true), arm, kBase, kRunning)->mandatory);
    // Either reason is enough: the flag says no, but the running 20261208 is below min_supported
    // 20261209. In the next check the two are equal, and the running build still counts as
    // supported.
    EXPECT_TRUE(
        parseUpdate(with(with(base, "mandatory", false), "min_supported", 20261209), arm, kBase, kRunning)
            ->mandatory);
    EXPECT_FALSE(parseUpdate(with(base, "min_supported", 20261208), arm, kBase, kRunning)->mandatory);
    // A build given as text is refused and not converted, although its digits would make a number.
    // A null build is no error: it reads as build 0 with no offer.
    EXPECT_THROW(parseUpdate(with(base, "build", "20261210"), arm, kBase, kRunning), FormatException);
    EXPECT_THROW(readLatestRelease(Json::array(), kBase, kRunning), FormatException);
    EXPECT_EQ(readLatestRelease(Json{{"build", nullptr}}, kBase, kRunning),
              (LatestRelease{0, QString(), std::nullopt}));
}

TEST(OfferText, NamesBothVersionsAndTheSizeInMegabytes) {
    AppUpdate offer{20261209, QStringLiteral("0.27.0"), false};
    EXPECT_EQ(offerText(offer),
              QStringLiteral("Instalada: 0.26.0 (build 20261208)\nDisponible: 0.27.0 (build 20261209)"));
    // 44040192 bytes divided by 1024 * 1024 are exactly 42, shown with one decimal. The offer
    // above has no size, and its text ends after the build.
    offer.size = 44040192;
    EXPECT_TRUE(offerText(offer).endsWith(QStringLiteral(" (build 20261209) · 42.0 MB")));
}

TEST_F(UpdatesTest, TheFeedIsReadUncachedWithTheTimeAndWhatItPublishesIsKept) {
    *published = feed(20261209);
    const auto latest = await(fetchLatest(net.backend.url(), kRunning));
    ASSERT_TRUE(latest.has_value());
    EXPECT_EQ(*latest, (LatestRelease{20261209, QStringLiteral("0.27.0"), std::nullopt}))
        << "a newer build, but no offer for a desktop";
    ASSERT_EQ(net.backend.count(QStringLiteral("GET"), QStringLiteral("/releases/latest.json")), 1);
    const LoggedRequest& request = net.backend.requests().back();
    // The clock stands still during the request, so the time can be compared exactly. As the query
    // changes with the time, a cache that goes by address has no older answer to give.
    EXPECT_EQ(request.query, QStringLiteral("t=") + QString::number(clock.nowMs()));
    EXPECT_EQ(request.header("cache-control"), QByteArray("no-cache"));
    EXPECT_TRUE(request.header("authorization").isEmpty()) << "the feed is public";
}

TEST_F(UpdatesTest, AFeedThatCannotBeReadGivesNothing) {
    const QString path = QStringLiteral("/releases/latest.json");
    const struct {
        const char* name;
        Fault fault;
    } rows[] = {
        {"not found", Fault::answer(404)},
        {"a server error", Fault::answer(500)},
        {"an array", Fault::answer(200, Json::array({1}))},
        {"a proxy's page", Fault::raw(200, "<html>")},
        {"a build as text", Fault::answer(200, Json{{"build", "20261209"}})},
        {"dropped", Fault::dropped()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Faults are cleared for each row, so that the answer comes from that row's fault alone.
        net.backend.clearFaults();
        net.backend.addFault(QStringLiteral("GET"), path, row.fault);
        EXPECT_EQ(await(fetchLatest(net.backend.url(), kRunning)), std::nullopt);
    }
    net.backend.clearFaults();
    EXPECT_EQ(await(fetchLatest(QString(), kRunning)), std::nullopt) << "a build without a service address";

    net.backend.addFault(QStringLiteral("GET"), path, Fault::hanging());
    // Started and not awaited, because no answer comes and the test has to move the clock
    // meanwhile.
    auto waiting =
        SharedFuture<std::optional<LatestRelease>>::start(fetchLatest(net.backend.url(), kRunning));
    ASSERT_TRUE(runUntil([&] { return net.backend.count(QStringLiteral("GET"), path) > 0; }));
    // After 14,999 ms the request still waits, and one more, 15,000 in all, ends it; the two
    // checks pin the limit from both sides.
    clock.advance(Millis(14'999));
    QCoreApplication::processEvents();
    EXPECT_FALSE(waiting.isReady());
    clock.advance(Millis(1));
    ASSERT_TRUE(runUntil([&] { return waiting.isReady(); }));
    EXPECT_EQ(waiting.result(), std::nullopt) << "15 s at most";
}

} // namespace

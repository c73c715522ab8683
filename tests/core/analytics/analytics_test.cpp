/*
 * Runs the usage counters against a local HTTP server and a fake clock, and checks what is
 * counted, when it is posted and what is left afterwards. Calls to track() collect counts in
 * memory; a flush, an app open or the tenth distinct key starts a run that posts them in batches.
 * The server stores each parsed request and then answers, holds or aborts it, so a test can stop a
 * run halfway and look at its state. The opt-out and the last counted version are files in a
 * temporary folder, and a new instance on the same folder plays the part of an app restart.
 */
#include "core/analytics/analytics.h"
#include "core/json/json.h"
#include "core/time/clock.h"
#include "support/event_loop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

using namespace verallo;
using namespace std::chrono_literals;

namespace {

// A minimal HTTP/1.1 endpoint that records every request and answers, holds or hangs up as the test says.
class StatRecorder {
public:
    // Says what happens once a request has been read in full. A held one stays open until
    // releaseHeld() or dropHeld() is called.
    enum class Mode { answer, hold, hangUp };

    struct Request {
        QByteArray method;
        QByteArray path;
        std::map<QByteArray, QByteArray> headers; // names in lower case
        Json body;
    };

    // Listening without a port number lets the system pick a free one, which baseUrl() then
    // reports. Several connections may be waiting behind one signal, so the loop takes them all.
    // The socket is the context of its own handler, so the handler goes when the socket does.
    StatRecorder() {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
        });
    }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

    // Mode and status are read at the moment of use, so a test may change them between requests. A
    // new mode does not touch requests already held, but these are answered with the status set at
    // the time of release.
    Mode mode = Mode::answer;
    int status = 200;
    std::vector<Request> requests;

    // Answers every held request now.
    void releaseHeld() {
        // The list is emptied before anything is sent, so a request is never answered twice. A
        // socket deleted in the meantime has turned into a null pointer and is skipped.
        for (auto& socket : std::exchange(m_held, {}))
            if (socket)
                respond(socket);
    }
    // Hangs up on every held request.
    void dropHeld() {
        for (auto& socket : std::exchange(m_held, {}))
            if (socket)
                socket->abort();
    }

    // The keys and counts of request `i`, as [key, n] with n = 1 when absent.
    std::vector<std::pair<std::string, int>> events(size_t i) const {
        std::vector<std::pair<std::string, int>> out;
        // A missing request or field throws here and fails the test. An event posted as just
        // {"key":"app:open"} comes out as the pair app:open and 1.
        for (const auto& e : requests.at(i).body.at("events"))
            out.emplace_back(e.at("key").get<std::string>(), e.contains("n") ? e.at("n").get<int>() : 1);
        return out;
    }

private:
    // TCP may deliver a request in pieces, so the bytes gather in a buffer per socket. An
    // incomplete head or body simply stays there until the next readyRead.
    void read(QTcpSocket* socket) {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        // One connection can carry several requests in a row, so the loop goes on until what is
        // left in the buffer is not a whole request.
        for (;;) {
            const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            // Splitting at the line feed leaves a carriage return on each line; the trimming below
            // removes it from the start line and the header values.
            const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
            Request request;
            const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
            request.method = start.value(0);
            request.path = start.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0)
                    request.headers[lines[i].left(colon).trimmed().toLower()] =
                        lines[i].mid(colon + 1).trimmed();
            }
            // A request without this header gets an empty entry here, which converts to 0 and
            // means no body. Since the names were lowered above, the lookup works however the
            // client spells them.
            const qsizetype length = request.headers["content-length"].toLongLong();
            if (buffer.size() < headEnd + 4 + length)
                return;
            // With exceptions turned off, a body that is not JSON is stored as a discarded value
            // and does not throw inside the socket's slot.
            request.body = Json::parse(buffer.mid(headEnd + 4, length).toStdString(), nullptr, false);
            // The request leaves the buffer before it is acted on, so the next pass starts exactly
            // at the following one.
            buffer.remove(0, headEnd + 4 + length);
            requests.push_back(std::move(request));
            switch (mode) {
            case Mode::answer:
                respond(socket);
                break;
            case Mode::hold:
                m_held.emplace_back(socket);
                break;
            case Mode::hangUp:
                socket->abort();
                return;
            }
        }
    }

    void respond(QTcpSocket* socket) const {
        // The declared length of 2 matches the body {}, so the client knows the answer is complete
        // while the connection stays open for more.
        socket->write(QStringLiteral("HTTP/1.1 %1 Whatever\r\nContent-Type: application/json\r\n"
                                     "Content-Length: 2\r\n\r\n{}")
                          .arg(status)
                          .toLatin1());
    }

    QTcpServer m_server;
    std::map<QTcpSocket*, QByteArray> m_buffers;
    // Guarded pointers, because a client that disconnects can cause its socket to be deleted while
    // the request is still held.
    std::vector<QPointer<QTcpSocket>> m_held;
};

// A port nobody listens on.
QString refusingBaseUrl() {
    // The system picks a free port for the probe; once that is closed, a connection to the port is
    // refused at once and does not wait for a time limit.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

// Distinct allowed keys beyond the six fixed names.
QString versionKey(int i) {
    return QStringLiteral("app:open:v1.0.%1").arg(i);
}

class AnalyticsTest : public ::testing::Test {
protected:
    // All instances of one test share the folder, so what an earlier one wrote is found by the
    // next.
    std::unique_ptr<Analytics> make(const QString& baseUrl) {
        return std::make_unique<Analytics>(folder.path(), baseUrl);
    }
    QString filePath(const QString& name) const { return QDir(folder.path()).filePath(name); }
    QByteArray fileText(const QString& name) const {
        QFile file(filePath(name));
        // The placeholder makes a file that cannot be opened look different from one that is
        // empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    void writeFile(const QString& name, const QByteArray& text) const {
        QFile file(filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // Lets a few event-loop turns pass, so that a request that should not exist would have arrived.
    void settle() {
        // Each turn handles events for at most about 5 ms. The fake clock does not move meanwhile,
        // so no time limit can expire here.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    std::vector<QString> pendingKeys() const {
        std::vector<QString> keys;
        for (const auto& [key, count] : analytics->pendingCounts())
            keys.push_back(key);
        return keys;
    }

    // The order of these members matters: the scoped clock refers to the clock, and the counters
    // need the folder and the server's port when they are made. As the last member the counters
    // are also destroyed first, while everything they use still exists.
    FakeClock clock;
    ScopedClock scopedClock{clock};
    QTemporaryDir folder;
    StatRecorder server;
    std::unique_ptr<Analytics> analytics = make(server.baseUrl());
};

} // namespace

// The sale key is tracked 61 times but posted as 50, and it stays in front because it was counted
// first. A count of 1 is sent without the n field, as the entry for app:open shows.
TEST_F(AnalyticsTest, PostsPendingCountsInInsertionOrderCappedAtFifty) {
    for (int i = 0; i < 60; ++i)
        analytics->track("app:sale");
    analytics->track("app:open");
    analytics->track("app:feedback");
    analytics->track("app:feedback");
    analytics->track("app:sale"); // an old key keeps its place

    test::await(analytics->flush());

    ASSERT_EQ(server.requests.size(), 1u);
    const auto& request = server.requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/v1/stat");
    EXPECT_EQ(request.headers.at("content-type"), "application/json");
    EXPECT_EQ(request.headers.count("authorization"), 0u); // anonymous by design
    EXPECT_EQ(request.body.dump(),
              R"({"events":[{"key":"app:sale","n":50},{"key":"app:open"},{"key":"app:feedback","n":2}]})");
    EXPECT_TRUE(analytics->pendingCounts().empty());
    EXPECT_FALSE(analytics->isSending());
}

// A version suffix is accepted only after app:open, and needs exactly three groups of one to three
// ASCII digits: v123.456.789 passes, v1234.0.0 does not. Nothing is trimmed or changed to lower
// case first. Seven rows are allowed, which stays below the ten keys that would start a send and
// empty the list.
TEST_F(AnalyticsTest, CountsOnlyTheAllowedKeys) {
    const std::vector<std::pair<QString, bool>> rows{
        {"app:open", true},
        {"app:sale", true},
        {"app:install", true},
        {"app:update", true},
        {"app:feedback", true},
        {"app:open:v0.26.0", true},
        {"app:open:v123.456.789", true},
        {"app:open:v1.2", false},
        {"app:open:v1.2.3.4", false},
        {"app:open:v1234.0.0", false},
        {"app:open:v1.2.x", false},
        {"app:open:v", false},
        {"app:open:v\u0661.\u0662.\u0663", false}, // digits of another script
        {"app:sale:v1.2.3", false},
        {"app:close", false},
        {"APP:OPEN", false},
        {"app:open ", false},
        {"app:open\n", false},
        {"app:open:v1.2.3\n", false},
        {"xapp:open", false},
        {"", false},
    };
    std::vector<QString> expected;
    for (const auto& [key, allowed] : rows) {
        EXPECT_EQ(Analytics::isAllowedKey(key), allowed) << key.toStdString();
        analytics->track(key);
        if (allowed)
            expected.push_back(key);
    }
    EXPECT_EQ(pendingKeys(), expected);
}

TEST_F(AnalyticsTest, TenPendingKeysStartASendThatPostsBatchesOfTen) {
    // Nine distinct keys are one short of the limit, so nothing may leave yet, even after the
    // event loop has had time to run.
    for (int i = 0; i < 9; ++i)
        analytics->track(versionKey(i));
    settle();
    EXPECT_TRUE(server.requests.empty());
    EXPECT_FALSE(analytics->isSending());

    // Holding has to be set before the tenth key, because that key starts the post and the run
    // must be caught halfway.
    server.mode = StatRecorder::Mode::hold;
    analytics->track(versionKey(9));
    EXPECT_TRUE(analytics->isSending());
    ASSERT_TRUE(test::runUntil([&] { return server.requests.size() == 1; }));

    // Counted while the first post is under way: the same run takes them.
    server.mode = StatRecorder::Mode::answer;
    for (int i = 10; i < 23; ++i)
        analytics->track(versionKey(i));
    test::await(analytics->flush()); // returns at once: a run is under way
    EXPECT_TRUE(analytics->isSending());
    server.releaseHeld();
    ASSERT_TRUE(test::runUntil([&] { return !analytics->isSending(); }));

    ASSERT_EQ(server.requests.size(), 3u);
    std::vector<std::string> posted;
    std::vector<size_t> sizes;
    for (size_t i = 0; i < server.requests.size(); ++i) {
        sizes.push_back(server.events(i).size());
        for (const auto& [key, n] : server.events(i))
            posted.push_back(key);
    }
    // The first batch was fixed at ten keys when it was sent. The 13 that came later are posted by
    // the same run as 10 and 3, which makes 23 keys in order, none lost or repeated.
    EXPECT_EQ(sizes, (std::vector<size_t>{10, 10, 3}));
    std::vector<std::string> expected;
    for (int i = 0; i < 23; ++i)
        expected.push_back(versionKey(i).toStdString());
    EXPECT_EQ(posted, expected);
    EXPECT_TRUE(analytics->pendingCounts().empty());
}

// Anything the service answers counts as delivered; no answer drops every pending count, also those that
// were not in the failed batch, and the next counts post normally.
TEST_F(AnalyticsTest, AFailedPostDropsEveryPendingCount) {
    enum class Failure { none, status500, status404, refused, hangUp, timeOut };
    // The flag says whether the post counts as delivered: an answer with status 500 or 404 does, a
    // missing answer does not.
    const std::vector<std::pair<Failure, bool>> rows{
        {Failure::none, true},     {Failure::status500, true}, {Failure::status404, true},
        {Failure::refused, false}, {Failure::hangUp, false},   {Failure::timeOut, false},
    };
    for (const auto& [failure, delivered] : rows) {
        SCOPED_TRACE(static_cast<int>(failure));
        StatRecorder recorder;
        // In the refused case the counters never point at the recorder, so its request list stays
        // empty.
        auto counters = make(failure == Failure::refused ? refusingBaseUrl() : recorder.baseUrl());
        recorder.status = failure == Failure::status500 ? 500 : failure == Failure::status404 ? 404 : 200;
        recorder.mode = failure == Failure::hangUp    ? StatRecorder::Mode::hangUp
                        : failure == Failure::timeOut ? StatRecorder::Mode::hold
                                                      : StatRecorder::Mode::answer;

        // The tenth key starts the first post; five more wait behind it.
        for (int i = 0; i < 15; ++i)
            counters->track(versionKey(i));
        ASSERT_TRUE(counters->isSending());
        if (failure == Failure::timeOut) {
            // The request must have arrived before the clock moves, so that the limit is tested on
            // a post that is really under way.
            ASSERT_TRUE(test::runUntil([&] { return recorder.requests.size() == 1; }));
            // One millisecond before the limit the run is still going, and the next one ends it.
            // This pins the exact value without any real waiting.
            clock.advance(Analytics::kPostLimit - 1ms);
            settle();
            EXPECT_TRUE(counters->isSending());
            clock.advance(1ms);
        }
        ASSERT_TRUE(test::runUntil([&] { return !counters->isSending(); }));
        EXPECT_TRUE(counters->pendingCounts().empty());

        // (The network stack may itself resend a request once when the peer hangs up.)
        const size_t firstRun = recorder.requests.size();
        // A set, because a request sent again by the network stack would list the same keys twice.
        std::set<std::string> posted;
        for (size_t i = 0; i < firstRun; ++i)
            for (const auto& [key, n] : recorder.events(i))
                posted.insert(key);
        // A delivered run posts 10 keys and then the 5 behind them. After a hang-up or a timeout
        // the first 10 have been seen by the server and the other 5 are dropped unsent, and a
        // refused connection shows none.
        const int postedKeys = failure == Failure::refused ? 0 : delivered ? 15 : 10;
        std::set<std::string> expected;
        for (int i = 0; i < postedKeys; ++i)
            expected.insert(versionKey(i).toStdString());
        EXPECT_EQ(posted, expected);

        recorder.mode = StatRecorder::Mode::answer;
        test::await(counters->flush());
        EXPECT_EQ(recorder.requests.size(), firstRun); // nothing was kept for later

        // A refused instance has no server that could receive the later count, so this part is
        // left out for it.
        if (failure != Failure::refused) {
            counters->track("app:sale");
            test::await(counters->flush());
            ASSERT_EQ(recorder.requests.size(), firstRun + 1);
            EXPECT_EQ(recorder.events(firstRun), (std::vector<std::pair<std::string, int>>{{"app:sale", 1}}));
        }
        recorder.dropHeld();
    }
}

TEST_F(AnalyticsTest, OptingOutStopsCountingAndPosting) {
    // The file is written before the new instance is made, since an instance reads the choice only
    // once.
    writeFile("analytics_off", "1");
    analytics = make(server.baseUrl());
    EXPECT_FALSE(analytics->enabled());
    analytics->track("app:sale");
    test::await(analytics->trackOpen());
    EXPECT_TRUE(analytics->pendingCounts().empty());

    analytics->setEnabled(true);
    // Being enabled is stored as the absence of the file, and being disabled as a file that holds
    // 1.
    EXPECT_FALSE(QFile::exists(filePath("analytics_off")));
    analytics->track("app:sale");
    analytics->track("app:feedback");
    EXPECT_EQ(pendingKeys(), (std::vector<QString>{"app:sale", "app:feedback"}));

    // Opting out also throws away what was counted while it was allowed, so the two keys above are
    // never posted.
    analytics->setEnabled(false);
    EXPECT_TRUE(analytics->pendingCounts().empty());
    EXPECT_EQ(fileText("analytics_off"), "1");
    // Twelve keys would pass the limit of ten and start a send by themselves if they were still
    // counted.
    for (int i = 0; i < 12; ++i)
        analytics->track(versionKey(i));
    test::await(analytics->flush());
    settle();
    EXPECT_TRUE(server.requests.empty());

    // The choice belongs to the device: a new instance reads it back.
    EXPECT_FALSE(make(server.baseUrl())->enabled());
}

TEST_F(AnalyticsTest, TheOptOutIsReadOnceThenRemembered) {
    EXPECT_TRUE(analytics->enabled());
    writeFile("analytics_off", "1");
    // The first call has settled the answer for this instance, so a file that appears later takes
    // effect only in the next one.
    EXPECT_TRUE(analytics->enabled());
    analytics->track("app:sale");
    EXPECT_EQ(pendingKeys(), std::vector<QString>{"app:sale"});
}

// No marker means an install, a different version means an update, and an equal one counts
// nothing. With counting off, the marker is still written on a first start, so opting in later
// does not report an old install as a new one.
TEST_F(AnalyticsTest, InstallOrUpdateIsCountedOncePerVersion) {
    const QString version = Analytics::versionTag();
    struct Row {
        const char* name;
        std::optional<QByteArray> marker;
        bool enabled;
        std::vector<QString> counted;
    };
    const std::vector<Row> rows{
        {"first start", std::nullopt, true, {"app:install"}},
        {"older version", QByteArray("0.25.0"), true, {"app:update"}},
        {"same version", version.toUtf8(), true, {}},
        {"same version with spaces", " " + version.toUtf8() + "\n", true, {}},
        {"opted out", std::nullopt, false, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one folder, so the marker of the row before has to go, or the first-start
        // cases would find it.
        QFile::remove(filePath("analytics_version"));
        if (row.marker)
            writeFile("analytics_version", *row.marker);
        analytics = make(server.baseUrl());
        analytics->setEnabled(row.enabled);

        test::await(analytics->trackInstallOrUpdate());
        EXPECT_EQ(pendingKeys(), row.counted);
        // The whitespace around an equal version is ignored in the comparison, but the file is not
        // rewritten, so its spaces and line break are still there.
        if (row.counted.empty() && row.marker)
            EXPECT_EQ(fileText("analytics_version"), *row.marker); // left alone
        else
            EXPECT_EQ(fileText("analytics_version"), version.toUtf8());
    }
}

TEST_F(AnalyticsTest, AnUnreadableVersionMarkerCountsNothing) {
    // The path exists but cannot be read or written as a file. This must not pass for a first
    // start: no marker could be saved, so the install would be counted again at every start.
    ASSERT_TRUE(QDir(folder.path()).mkdir("analytics_version")); // a folder where the file should be
    test::await(analytics->trackInstallOrUpdate());
    EXPECT_TRUE(analytics->pendingCounts().empty());

    // Without a folder there is nowhere to look for an opt-out either, and counting stays enabled.
    Analytics homeless({}, server.baseUrl()); // no application support folder at all
    test::await(homeless.trackInstallOrUpdate());
    EXPECT_TRUE(homeless.pendingCounts().empty());
    EXPECT_TRUE(homeless.enabled());
}

// The install count stays pending until trackOpen() adds its two keys and posts, so each start
// makes one request, with the install in front. The second instance finds the marker of the first
// and sends only the opens.
TEST_F(AnalyticsTest, EveryStartCountsOpensAndOnlyTheFirstCountsTheInstall) {
    const std::string versioned = "app:open:v" + Analytics::versionTag().toStdString();
    for (int start = 0; start < 2; ++start) {
        analytics = make(server.baseUrl());
        test::await(analytics->trackInstallOrUpdate());
        test::await(analytics->trackOpen());
    }
    ASSERT_EQ(server.requests.size(), 2u);
    using Events = std::vector<std::pair<std::string, int>>;
    EXPECT_EQ(server.events(0), (Events{{"app:install", 1}, {"app:open", 1}, {versioned, 1}}));
    EXPECT_EQ(server.events(1), (Events{{"app:open", 1}, {versioned, 1}}));
}

TEST_F(AnalyticsTest, AnInstanceCanGoWhileItsPostIsUnderWay) {
    server.mode = StatRecorder::Mode::hold;
    analytics->trackOpen(); // never answered: it ends with the instance
    // The post must have reached the server before the instance is destroyed, otherwise the test
    // would not cover a request in flight.
    ASSERT_TRUE(test::runUntil([&] { return server.requests.size() == 1; }));
    analytics.reset();
    // A timer left in the clock could later fire into the destroyed instance.
    EXPECT_EQ(clock.pendingTimers(), 0); // the time limit went with it
    server.dropHeld();
}

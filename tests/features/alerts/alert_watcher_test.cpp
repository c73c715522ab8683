/*
 * Runs the alert watcher against a fake server, a local database in a temporary folder and one
 * fake clock, and checks which notices come out of it. The fixture signs the admin in and builds a
 * provider container in which the features' own data is replaced by fixed or test-fed values. A
 * test then feeds products or rates, pushes realtime events or moves the clock, and reads the
 * result back from the notice list or the database. Effects arrive through the event loop, so a
 * test either runs it until the expected state shows or lets all work land before it checks that
 * something did not happen.
 */
#include "core/backend/backend_auth.h"
#include "core/database/app_database.h"
#include "core/notifications/system_notifier.h"
#include "core/providers.h"
#include "features/alerts/data/alert_watcher.h"
#include "features/dashboard/dashboard_services.h"
#include "features/exchange_rates/data/exchange_rate_providers.h"
#include "features/notices/data/notice_center.h"
#include "features/products/data/products_providers.h"
#include "features/sales/data/receivables.h"
#include "features/shifts/data/shift_controller.h"
#include "support/backend/demo_shop.h"
#include "support/backend/notice_feeds.h"
#include "support/backend/outbox_procedures.h"
#include "support/backend/realtime_rooms.h"
#include "support/business_time_guard.h"
#include "support/event_loop.h"
#include "support/fake_update_service.h"
#include "support/print_qstring.h"
#include "support/recording_notification_platform.h"
#include "support/sample_products.h"
#include "support/settle.h"
#include "support/test_client.h"

#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

const QString kPassword = QStringLiteral("clave segura");
const QString kSellerEmail = QStringLiteral("leo@example.com");

// What the test feeds the watcher in place of the features' own data.
template <typename T> class Fed : public Notifier<T> {
public:
    // The base class depends on T, so setState in the method below has to be reached through
    // this->; a bare call would not compile.
    explicit Fed(T initial) : Notifier<T>(std::move(initial)) {}
    void set(T next) { this->setState(std::move(next)); }
};
using FedProducts = Fed<AsyncValue<QList<Product>>>;
using FedRate = Fed<AsyncValue<std::optional<ExchangeRate>>>;
// Starts as loading, not as an empty list, so the first feed() of a test is also the first product
// list the watcher gets.
const NotifierProvider<FedProducts> fedProducts{
    "test.products",
    [](Ref&) { return std::make_unique<FedProducts>(AsyncValue<QList<Product>>::loading()); }};
// Starts as loaded with no rate, so currentRateProvider has an answer before a test sets one.
const NotifierProvider<FedRate> fedRate{"test.rate", [](Ref&) {
                                            return std::make_unique<FedRate>(
                                                AsyncValue<std::optional<ExchangeRate>>::data(std::nullopt));
                                        }};

// The demo shop with its admin signed in and a seller, the realtime rooms and the "alert" events of the
// server, a local database, and the watcher over them on one fake clock.
class AlertWatcherTest : public ::testing::Test {
protected:
    // The order matters: the seller's id is needed for the membership and the profile row, and the
    // admin's sign-in has finished before the container is built, so its providers start with a
    // session.
    void SetUp() override {
        shop = seedDemoShop(net.backend, QStringLiteral("ana@example.com"), kPassword);
        sellerId = net.backend.addUser(kSellerEmail, kPassword, Json{{"full_name", "Leo"}});
        addMember(net.backend, shop.businessId, sellerId, "seller");
        net.backend.setTable(QStringLiteral("profiles"),
                             Json::array({Json{{"id", sstr(shop.userId)}, {"full_name", "Ana"}},
                                          Json{{"id", sstr(sellerId)}, {"full_name", "Leo"}}}));
        installOutboxProcedures(net.backend);
        installNoticeEvents(net.backend);
        await(net.client->auth().signInWithPassword(shop.email, kPassword));
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            backendProvider.overrideWithValue(net.client.get()),
            databaseProvider.overrideWithValue(db),
            noticeNotifierProvider.overrideWithValue(&notifier),
            productsProvider.overrideWith([](Ref& ref) { return ref.watch(fedProducts); }),
            currentRateProvider.overrideWith([](Ref& ref) -> QCoro::Task<std::optional<ExchangeRate>> {
                // The feed holds an optional inside an AsyncValue, so valueOrNull gives two
                // layers. value_or folds them into one: a feed without a value and a feed that
                // says "no rate" both come out as nullopt.
                return detail::readyTask(ref.watch(fedRate).valueOrNull().value_or(std::nullopt));
            }),
            receivablesProvider.overrideWithValue(Receivables{}),
            todaySummaryProvider.overrideWithValue(std::nullopt),
            weekdayAverageProvider.overrideWithValue(std::nullopt),
            unsyncedOpsProvider.overrideWithValue({}),
            shiftProvider.overrideWith(
                [](Ref&) { return std::make_unique<ShiftController>(ShiftController::Context{}); }),
        });
        // The callback has nothing to do; what counts is the subscription, held in keep for the
        // whole test and closed by TearDown before the container goes.
        keep = container->listen(alertWatcherProvider, [](const std::shared_ptr<AlertWatcher>&) {});
        // The watcher may be null or not yet know the role at first. A failed assertion in SetUp
        // makes the test body be skipped, so each body may rely on a watcher with the admin's
        // scope.
        ASSERT_TRUE(runUntil([&] { return watcher() && watcher()->scope().isAdmin; }));
    }
    // Held connections are released first so that settle can finish, then the subscription and the
    // container go. The last call runs the deleteLater requests still queued while the clock, the
    // database and the client exist; they are members and die only after this method.
    void TearDown() override {
        net.backend.releaseHangingConnections();
        settle(*db, {.network = net.client.get(), .container = container.get(), .requestsMayStayOpen = true});
        keep.close();
        container.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // May return null while the providers have no watcher to give, so a caller that has just
    // switched users checks the pointer first.
    std::shared_ptr<AlertWatcher> watcher() {
        container->flush();
        return container->read(alertWatcherProvider);
    }
    // A list without a value comes back as empty, the same as a loaded list with no notices. A
    // check that nothing was raised therefore belongs after letLand.
    QList<AppNotice> notices() {
        container->flush();
        return container->read(noticeCenterProvider).valueOrNull().value_or(QList<AppNotice>{});
    }
    QList<AppNotice> noticesOf(NoticeType type) {
        QList<AppNotice> found;
        for (const AppNotice& notice : notices())
            if (notice.type == type)
                found << notice;
        return found;
    }
    // Waits until the admin's device is the one connection in the shop's room, so that an event
    // pushed afterwards has a listener.
    void roomOpen() {
        ASSERT_TRUE(runUntil([&] { return net.backend.realtime().connectionCount(shop.businessId) == 1; }));
    }
    // Stricter than the settling in TearDown, which lets requests stay open. Needed before each
    // check that something did not happen, since such a check would also pass when the work is
    // merely late.
    void letLand() { settle(*db, {.network = net.client.get(), .container = container.get()}); }
    // A sale the seller records through the server, as their device sends it.
    void sellerSells(const QString& key) {
        // A client of its own with its own session store, so the seller's sign-in leaves the
        // admin's session in net.client alone.
        BackendClient seller(net.backend.url(), std::make_shared<SecureSessionStore>(
                                                    std::make_shared<InMemoryKeystore>(), [this] {
                                                        return folder.filePath(QStringLiteral("s.json"));
                                                    }));
        await(seller.auth().signInWithPassword(kSellerEmail, kPassword));
        const Json product = net.backend.table(QStringLiteral("products"))[kCola];
        // The key is what makes two calls the same sale: a second call with an equal key stands
        // for a retry. One unit at 180 gives the total of 180 CUP that the notice text is checked
        // for.
        await(seller.rpc(QStringLiteral("create_sale"),
                         Json{{"p_business", sstr(shop.businessId)},
                              {"p_idempotency_key", sstr(key)},
                              {"p_items", Json::array({Json{{"product_id", product["id"]},
                                                            {"quantity", "1"},
                                                            {"expected_unit_price_cup", "180"}}})},
                              {"p_discount_cup", "0"},
                              {"p_payment_method", "cup_cash"},
                              {"p_payment_status", "paid"},
                              {"p_notes", nullptr},
                              {"p_exchange_rate_id", nullptr},
                              {"p_sold_at", sstr(clock.now().toString(Qt::ISODateWithMs))},
                              {"p_origin", "online"}}));
    }
    // Replaces the whole list. The flush after it has the providers work through this list before
    // the next one is set, which matters to tests that feed several in a row.
    void feed(QList<SampleProduct> products) {
        container->notifier(fedProducts).set(AsyncValue<QList<Product>>::data(makeProducts(products)));
        container->flush();
    }

    // Members are built in this order and destroyed in reverse, and later ones use earlier ones:
    // scopedClock and net use the clock, db lives in folder, and notifier works on platform. Keep
    // a user below what it uses.
    BusinessTimeGuard timeGuard;
    FakeClock clock{QDateTime(QDate(2026, 12, 15), QTime(15, 0), Qt::UTC)};
    ScopedClock scopedClock{clock};
    QTemporaryDir folder;
    std::shared_ptr<AppDatabase> db =
        std::make_shared<AppDatabase>(folder.filePath(QStringLiteral("v.sqlite")));
    TestClient net{&clock};
    std::shared_ptr<RecordingNotificationPlatform> platform =
        std::make_shared<RecordingNotificationPlatform>();
    SystemNotifier notifier{platform};
    FakeUpdateService updates;
    DemoShop shop;
    QString sellerId;
    std::unique_ptr<ProviderContainer> container;
    ProviderSubscription keep;
};

TEST_F(AlertWatcherTest, ASaleByAnotherMemberRaisesOneNoticeAndTheAdminsOwnNone) {
    roomOpen();
    sellerSells(QStringLiteral("sale-1"));
    // Waits for the first notice before the retry goes out, so the repeat meets a sale that is
    // already recorded and announced.
    ASSERT_TRUE(runUntil([&] { return noticesOf(NoticeType::Sale).size() == 1; }));
    // The seller's device sends the same sale again (its answer was lost): the server records it once.
    sellerSells(QStringLiteral("sale-1"));
    // The admin's own sale, and one undone, come in on the same room.
    net.backend.realtime().push(shop.businessId, Json{{"t", "alert"},
                                                      {"table", "sales"},
                                                      {"row", Json{{"id", "own"},
                                                                   {"sale_number", 99},
                                                                   {"sold_by", sstr(shop.userId)},
                                                                   {"total_cup", 10},
                                                                   {"status", "completed"}}}});
    net.backend.realtime().push(
        shop.businessId,
        Json{{"t", "alert"},
             {"table", "sales"},
             {"row", Json{{"id", "undone"}, {"sold_by", sstr(sellerId)}, {"status", "undone"}}}});
    // The order is placed last and its notice is waited for, which gives the repeated, own and
    // undone sales before it time to come in. Counting the sales at once could pass before they
    // had arrived.
    placeCatalogOrder(net.backend, shop.businessId, QStringLiteral("Marta"));
    ASSERT_TRUE(runUntil([&] { return noticesOf(NoticeType::Order).size() == 1; }));
    letLand();
    const QList<AppNotice> sales = noticesOf(NoticeType::Sale);
    ASSERT_EQ(sales.size(), 1);
    EXPECT_EQ(sales[0].body, QStringLiteral("Venta N.º 1 por 180 CUP"));
    // One sale and one order: the total also rules out a notice of some other type for the events
    // that must stay silent.
    EXPECT_EQ(notices().size(), 2);
}

TEST_F(AlertWatcherTest, ASellersDeviceOpensNoRoomAndRaisesNoAdminNotices) {
    roomOpen();
    // The user changes on the same client and container, so the admin's watcher has to give way to
    // one with the seller's scope, and the room opened above has to close.
    await(net.client->auth().signOut());
    await(net.client->auth().signInWithPassword(kSellerEmail, kPassword));
    ASSERT_TRUE(runUntil([&] {
        auto current = watcher();
        return current && current->scope().userId == sellerId;
    }));
    EXPECT_FALSE(watcher()->scope().isAdmin);
    ASSERT_TRUE(runUntil([&] { return net.backend.realtime().connectionCount(shop.businessId) == 0; }));
    // A first rate would be stored as the reference on an admin's device, as the rate test below
    // shows. Here the key must stay unset.
    container->notifier(fedRate).set(AsyncValue<std::optional<ExchangeRate>>::data(
        ExchangeRate(QStringLiteral("r"), Decimal(410), QStringLiteral("eltoque"), clock.now())));
    clock.advance(AlertWatcher::kFirstCheck);
    letLand();
    // The count spans the whole test, so it also shows that the admin's watcher had not come to
    // its first check before the switch.
    EXPECT_EQ(net.backend.count(QStringLiteral("GET"), QStringLiteral("/rest/v1/business_members"),
                                QStringLiteral("select=user_id")),
              0)
        << "no team check";
    EXPECT_EQ(await(db->getValue(QStringLiteral("avisos:rate:") + shop.businessId)), std::nullopt);
    EXPECT_TRUE(notices().isEmpty());
}

TEST_F(AlertWatcherTest, AProductRunsOutOnceAMinuteAndTheFirstListRaisesNothing) {
    // The id stays "p1" in each list, so the lists show one product whose stock changes and not a
    // series of new ones.
    const auto rice = [](const char* stock) {
        SampleProduct made;
        made.id = QStringLiteral("p1");
        made.name = QStringLiteral("Arroz");
        made.stock = QString::fromLatin1(stock);
        return made;
    };
    // The first 0 is the starting state and raises nothing. The drop from 3 to 0 in the third list
    // gives the one notice, and the same drop in the fifth falls in the same minute and is held
    // back.
    feed({rice("0")});
    feed({rice("3")});
    feed({rice("0")});
    feed({rice("3")});
    feed({rice("0")});
    letLand();
    EXPECT_EQ(noticesOf(NoticeType::StockOut).size(), 1);
    clock.advance(Millis(60'000));
    // Rice stands at 0 here, so it goes back to 3 first and the second notice comes from a fresh
    // drop. The clock has moved from 15:00:00 to 15:01:00.
    feed({rice("3")});
    feed({rice("0")});
    letLand();
    EXPECT_EQ(noticesOf(NoticeType::StockOut).size(), 2) << "the next minute it may come again";
    // Counts what reached the platform, so the drop that was held back did not ring either.
    EXPECT_EQ(platform->shown.size(), 2u) << "each rang";
}

TEST_F(AlertWatcherTest, ChecksRunAtTwelveSecondsThenEveryTwentyMinutesAndFindNewMembers) {
    // The select filter picks out the watcher's team check from other reads of the same table.
    const auto teamReads = [&] {
        return net.backend.count(QStringLiteral("GET"), QStringLiteral("/rest/v1/business_members"),
                                 QStringLiteral("select=user_id"));
    };
    // One millisecond short of twelve seconds, counted from SetUp because the clock has stood
    // still since then. The next step of 1 ms lands exactly on the check.
    clock.advance(Millis(11'999));
    letLand();
    EXPECT_EQ(teamReads(), 0);
    clock.advance(Millis(1));
    ASSERT_TRUE(runUntil([&] { return teamReads() == 1; }));
    letLand();
    // The baseline is kept per business and per user as a JSON list of ids. It holds the seller
    // alone: the admin's own id is left out.
    EXPECT_EQ(await(db->getValue(QStringLiteral("avisos:members:%1:%2").arg(shop.businessId, shop.userId))),
              QStringLiteral("[\"%1\"]").arg(sellerId));
    EXPECT_TRUE(noticesOf(NoticeType::Invite).isEmpty()) << "the first check only records the team";

    const QString newcomer = net.backend.addUser(QStringLiteral("eva@example.com"), kPassword);
    addMember(net.backend, shop.businessId, newcomer, "seller");
    // The spaces around the name are there on purpose: the notice must read "Eva se unió a tu
    // equipo.", with the name trimmed.
    net.backend.table(QStringLiteral("profiles"))
        .push_back(Json{{"id", sstr(newcomer)}, {"full_name", " Eva "}});
    updates.available = AppUpdate{20261209, QStringLiteral("0.27.0"), false};
    // Twelve seconds have already gone by, so this lands at exactly kCheckEvery from the start:
    // with twenty minutes, 1,200,000 - 12,000 = 1,188,000 ms. The period thus runs from the start
    // and not from the first check.
    clock.advance(AlertWatcher::kCheckEvery - Millis(12'000));
    ASSERT_TRUE(runUntil([&] { return teamReads() == 2; }));
    ASSERT_TRUE(runUntil([&] { return noticesOf(NoticeType::Invite).size() == 1; }));
    EXPECT_EQ(noticesOf(NoticeType::Invite)[0].body, QStringLiteral("Eva se unió a tu equipo."));
    ASSERT_EQ(noticesOf(NoticeType::Update).size(), 1);
    EXPECT_EQ(noticesOf(NoticeType::Update)[0].dedupeKey, QStringLiteral("update:20261209"));
    // Eva is still in the team and the update is still on offer at the third check, so the counts
    // staying at 1 show that neither is announced twice.
    clock.advance(AlertWatcher::kCheckEvery);
    ASSERT_TRUE(runUntil([&] { return teamReads() == 3; }));
    letLand();
    EXPECT_EQ(noticesOf(NoticeType::Invite).size(), 1);
    EXPECT_EQ(noticesOf(NoticeType::Update).size(), 1);
}

TEST_F(AlertWatcherTest, WorkLeftFromTheUserBeforeRaisesNothing) {
    roomOpen();
    const QString teamPath = QStringLiteral("/rest/v1/business_members");
    // The admin's team read answers late; by then another user is signed in. With an empty baseline every
    // member would be announced by a watcher that went on.
    net.backend.addFault(QStringLiteral("GET"), teamPath, Fault::delayed(5'000),
                         QStringLiteral("select=user_id"));
    const QString baseline = QStringLiteral("avisos:members:%1:%2").arg(shop.businessId, shop.userId);
    await(db->setValue(baseline, QStringLiteral("[]")));
    // A weak pointer, since a shared one would itself keep the old watcher alive and spoil the
    // check further down.
    const std::weak_ptr<AlertWatcher> before = watcher();
    clock.advance(AlertWatcher::kFirstCheck);
    // The request has to be at the server before the user changes; otherwise there would be no
    // answer under way to arrive late.
    ASSERT_TRUE(runUntil([&] {
        return net.backend.count(QStringLiteral("GET"), teamPath, QStringLiteral("select=user_id")) == 1;
    }));

    await(net.client->auth().signOut());
    await(net.client->auth().signInWithPassword(kSellerEmail, kPassword));
    ASSERT_TRUE(runUntil([&] {
        auto current = watcher();
        return current && current->scope().userId == sellerId;
    }));
    // Either outcome will do: the object is gone, or something still holds it but it no longer
    // counts as alive.
    EXPECT_TRUE(before.expired() || !before.lock()->isAlive());
    ASSERT_TRUE(runUntil([&] { return net.backend.realtime().connectionCount(shop.businessId) == 0; }));
    // Lets the delayed answer through, now that the seller is signed in and the admin's room is
    // closed.
    clock.advance(Millis(5'000));
    letLand();
    EXPECT_TRUE(notices().isEmpty()) << "the seller's list";
    // Read straight from the database under the admin's id, because the container now shows the
    // seller's list.
    EXPECT_TRUE(
        AppNotice::decodeList(await(db->getValue(QStringLiteral("avisos:items:") + shop.userId))).isEmpty())
        << "nor the admin's";
    // A watcher that had gone on would have replaced the empty list with the seller's id.
    EXPECT_EQ(await(db->getValue(baseline)), QStringLiteral("[]")) << "nor its baseline";
}

TEST_F(AlertWatcherTest, TheRateReferenceIsKeptAsDecimalText) {
    // Each call makes a rate with a new id, so two calls never pass for the same record. letLand
    // gives the reference time to be written before the test reads it.
    const auto rate = [&](const char* value) {
        container->notifier(fedRate).set(AsyncValue<std::optional<ExchangeRate>>::data(ExchangeRate(
            QUuid::createUuid().toString(), Decimal::parse(value), QStringLiteral("eltoque"), clock.now())));
        container->flush();
        letLand();
    };
    const QString key = QStringLiteral("avisos:rate:") + shop.businessId;
    // The first rate becomes the reference. It is stored as plain decimal text without the
    // trailing zero.
    rate("410.10");
    EXPECT_EQ(await(db->getValue(key)), QStringLiteral("410.1"));
    // (430 - 410.1) / 410.1 is about 4.85 %, too little for a notice, and the reference stays
    // where it was.
    rate("430");
    EXPECT_EQ(await(db->getValue(key)), QStringLiteral("410.1")) << "4.85 %";
    EXPECT_TRUE(noticesOf(NoticeType::Rate).isEmpty());
    // The change is measured from the stored 410.1 and not from the 430 just before: 20.9 / 410.1
    // is about 5.1 %, enough for a notice, while 431 against 430 would be only 0.2 %. The
    // reference then moves to 431.
    rate("431.0");
    EXPECT_EQ(await(db->getValue(key)), QStringLiteral("431"));
    ASSERT_EQ(noticesOf(NoticeType::Rate).size(), 1);
    EXPECT_EQ(noticesOf(NoticeType::Rate)[0].title, QStringLiteral("El dólar subió"));
}

} // namespace

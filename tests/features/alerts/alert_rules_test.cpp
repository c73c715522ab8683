/*
 * Tests the rules that decide when an alert is raised and how it is worded, with no screen or
 * server. Each rule takes plain data, and often the present time or a stored earlier value, and
 * returns a notice or nothing. Most cases sit right on either side of a limit, so changing a
 * comparison from "at least" to "more than" makes a test fail. Rules that remember something
 * between checks return the new value to keep along with their result.
 */
#include "features/alerts/data/alert_rules.h"
#include "features/dashboard/dashboard_services.h"
#include "features/sales/data/receivables.h"
#include "features/shifts/data/shift_info.h"
#include "features/updates/data/release_feed.h"
#include "support/print_qstring.h"
#include "support/sample_products.h"

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

// An absent table or row stays absent in the event instead of becoming an empty text or a null
// Json, since the rules treat a missing row as a case of its own.
RealtimeEvent event(const char* type, std::optional<const char*> table, std::optional<Json> row) {
    return RealtimeEvent{QString::fromLatin1(type),
                         table ? std::optional<QString>(QString::fromLatin1(*table)) : std::nullopt,
                         std::move(row)};
}

TEST(RealtimeAlert, ACatalogueOrderOrAnotherMembersCompletedSale) {
    const Json sale{{"id", "s-1"},
                    {"sale_number", 12},
                    {"sold_by", "u-2"},
                    {"total_cup", "1250.5"},
                    {"status", "completed"}};
    // Changes one field on a copy, so the shared sale stays intact for the cases that follow.
    const auto with = [&sale](const char* key, Json value) {
        Json changed = sale;
        changed[key] = std::move(value);
        return changed;
    };
    // The second argument is the user's own id, which differs from the seller's u-2. The 77 is the
    // object a notice falls back on when the event brings no row.
    const auto other = realtimeAlert(event("alert", "sales", sale), QStringLiteral("u-1"), 77);
    ASSERT_TRUE(other.has_value());
    EXPECT_EQ(*other, (AlertNotice{NoticeType::Sale, QStringLiteral("Nueva venta de un vendedor"),
                                   QStringLiteral("Venta N.º 12 por 1.250,50 CUP"), std::nullopt,
                                   QStringLiteral("s-1")}));
    // Without an id the sale number stands in as the object, turned into text.
    EXPECT_EQ(realtimeAlert(event("alert", "sales", with("id", nullptr)), QStringLiteral("u-1"), 77)->object,
              QStringLiteral("12"));
    // Each case departs in one respect from the sale that did raise a notice, so a failure points
    // to a single condition.
    const struct {
        const char* name;
        RealtimeEvent event;
    } ignored[] = {
        {"my own sale", event("alert", "sales", with("sold_by", "u-1"))},
        {"an undone sale", event("alert", "sales", with("status", "undone"))},
        {"another kind", event("products", "sales", sale)},
        {"another table", event("alert", "products", sale)},
        {"a sale without a row", event("alert", "sales", std::nullopt)},
    };
    for (const auto& row : ignored)
        EXPECT_EQ(realtimeAlert(row.event, QStringLiteral("u-1"), 77), std::nullopt) << row.name;

    // An order needs nothing but its id, and the number 41 comes out as text.
    const auto order =
        realtimeAlert(event("alert", "catalog_orders", Json{{"id", 41}}), QStringLiteral("u-1"), 77);
    ASSERT_TRUE(order.has_value());
    EXPECT_EQ(order->title, QStringLiteral("Nuevo pedido del catálogo"));
    EXPECT_EQ(order->body, QStringLiteral("Un cliente hizo un pedido. Confírmalo en Pedidos."));
    EXPECT_EQ(order->object, QStringLiteral("41"));
    // An order without a row still raises a notice, with 77 as its object, while a sale without
    // one was ignored above: its seller and state could not be known.
    EXPECT_EQ(
        realtimeAlert(event("alert", "catalog_orders", std::nullopt), QStringLiteral("u-1"), 77)->object,
        QStringLiteral("77"));
}

TEST(ProductAlerts, OutOfStockOnceAMinuteAndLowOnlyAsStockFalls) {
    // The defaults describe an active product with a minimum of 5 and no unsent sales, so a table
    // row spells out just what matters to it.
    const auto product = [](const char* stock, const char* min = "5", bool active = true,
                            const char* pending = "0") {
        SampleProduct made;
        made.id = QStringLiteral("p1");
        made.name = QStringLiteral("Arroz");
        made.stock = QString::fromLatin1(stock);
        made.minStock = QString::fromLatin1(min);
        made.unit = QStringLiteral("kg");
        made.fraction = true;
        made.active = active;
        made.pending = QString::fromLatin1(pending);
        return made;
    };
    SampleProduct salt;
    salt.id = QStringLiteral("p2");
    salt.name = QStringLiteral("Sal");
    salt.stock = QStringLiteral("0");
    // A fixed time, because the minute it falls in becomes part of the key checked below.
    const qint64 now = 1'760'000'000'000;
    // What counts is the change between two lists, not the state of the new one. Stock is taken
    // less unsent sales: 3 with 3 pending is 0, so it has run out. A product that was already out
    // or already low raises nothing more, and neither does one with no earlier entry to compare
    // with, as on the first list.
    const struct {
        const char* name;
        QList<SampleProduct> before, after;
        QList<NoticeType> raised;
    } rows[] = {
        {"the first list", {}, {product("0")}, {}},
        {"3 to 0", {product("3")}, {product("0")}, {NoticeType::StockOut}},
        {"sold out by unsent sales", {product("3")}, {product("3", "5", true, "3")}, {NoticeType::StockOut}},
        {"already out", {product("0")}, {product("-1")}, {}},
        {"12 to 2 with a minimum of 5", {product("12")}, {product("2")}, {NoticeType::StockLow}},
        {"low and falling further", {product("4")}, {product("2")}, {}},
        {"the minimum raised over the stock", {product("3", "1")}, {product("3", "5")}, {}},
        {"an inactive product", {product("3")}, {product("0", "5", false)}, {}},
        {"a new product", {product("3")}, {salt}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Collects the types in order, so an extra or repeated notice fails as surely as a missing
        // one.
        QList<NoticeType> raised;
        for (const AlertNotice& notice :
             productAlerts(makeProducts(row.before), makeProducts(row.after), now))
            raised << notice.type;
        EXPECT_EQ(raised, row.raised);
    }
    const AlertNotice out = productAlerts(makeProducts({product("3")}), makeProducts({product("0")}), now)[0];
    // The key holds the product and the whole minute, here 1'760'000'000'000 / 60'000 = 29333333.
    // The same product running out twice within one minute gives the same key.
    EXPECT_EQ(out.dedupe, QStringLiteral("stockOut:p1:%1").arg(now / 60'000));
    EXPECT_EQ(out.body, QStringLiteral("Arroz se agotó."));
    EXPECT_EQ(productAlerts(makeProducts({product("12")}), makeProducts({product("2.5")}), now)[0].body,
              QStringLiteral("Arroz: quedan 2,5 kg."));
    // The quantity is rounded for display and loses its trailing zeros, so 2.0004 reads as 2.
    EXPECT_EQ(productAlerts(makeProducts({product("12")}), makeProducts({product("2.0004")}), now)[0].body,
              QStringLiteral("Arroz: quedan 2 kg."));
}

TEST(ReceivableAlert, CountsCreditSalesAWeekOldAndSumsThemExactly) {
    const QDateTime now(QDate(2026, 12, 15), QTime(12, 0), Qt::UTC);
    // The id is made from the age, which keeps sales of different ages apart.
    const auto sale = [&now](qint64 secondsAgo, const char* total) {
        Receivable made;
        made.id = QStringLiteral("s%1").arg(secondsAgo);
        made.soldAt = now.addSecs(-secondsAgo);
        made.total = Decimal::parse(total);
        return made;
    };
    const qint64 week = 7 * 86'400;
    EXPECT_EQ(receivableAlert({sale(week - 3600, "10")}, now), std::nullopt) << "6 days and 23 hours";
    // Exactly seven days, 604,800 seconds, already counts; the case above is one hour short.
    EXPECT_EQ(receivableAlert({sale(week, "10.10")}, now)->body,
              QStringLiteral("1 fiado lleva más de una semana sin cobrarse (10,10 CUP)."));
    Receivable undated = sale(week * 2, "5");
    // Built as two weeks old, then stripped of its date: without one its age is unknown and it
    // must not be counted.
    undated.soldAt.reset();
    // The undated sale and the one of ten seconds ago drop out. That leaves two, and 0.1 + 0.2 =
    // 0.30.
    EXPECT_EQ(receivableAlert({sale(week, "0.1"), sale(week * 3, "0.2"), undated, sale(10, "99")}, now)->body,
              QStringLiteral("2 fiados llevan más de una semana sin cobrarse (0,30 CUP)."));
}

TEST(RateAlert, AFivePercentMoveFromTheReferenceRaisesAndMovesIt) {
    // An empty newReference means that the stored one is kept, so small moves add up against the
    // same base. From 400, a rate of 419 is 19 / 400 = 4.75 % and stays quiet, while 420 and 380
    // are exactly 5 % and raise. A first rate, an unreadable reference or a 0, which cannot be
    // divided by, is replaced without a notice.
    const struct {
        const char* name;
        const char* rate;
        std::optional<QString> stored;
        std::optional<QString> newReference;
        QString title;
    } rows[] = {
        {"the first rate", "400", std::nullopt, QStringLiteral("400"), QString()},
        {"4.75 %", "419", QStringLiteral("400"), std::nullopt, QString()},
        {"5 % up", "420", QStringLiteral("400"), QStringLiteral("420"), QStringLiteral("El dólar subió")},
        {"a stored double", "380", QStringLiteral("400.0"), QStringLiteral("380"),
         QStringLiteral("El dólar bajó")},
        {"an unreadable reference", "410", QStringLiteral("mucho"), QStringLiteral("410"), QString()},
        {"a reference of 0", "410", QStringLiteral("0"), QStringLiteral("410"), QString()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const RateCheck check = rateAlert(Decimal::parse(row.rate), row.stored);
        // Compared as text, which also pins how the reference will be written: 420, not 420.0.
        EXPECT_EQ(check.newReference ? std::optional<QString>(check.newReference->toString()) : std::nullopt,
                  row.newReference);
        EXPECT_EQ(check.notice ? check.notice->title : QString(), row.title);
    }
    EXPECT_EQ(rateAlert(Decimal(420), QStringLiteral("400")).notice->body,
              QStringLiteral("Ahora está a 420 CUP (antes 400 CUP, 5.0 % de cambio). Revisa tus precios."));
    EXPECT_EQ(
        rateAlert(Decimal::parse("433.25"), QStringLiteral("410")).notice->body,
        QStringLiteral("Ahora está a 433,25 CUP (antes 410 CUP, 5.7 % de cambio). Revisa tus precios."));
}

TEST(GoalAlert, AboveNinetyNinePercentOfANormalDay) {
    // 2000 / 3000 is 66.7 %, rounded to 67. The result is not capped at 100, and a missing or zero
    // goal gives no percentage instead of a division by zero.
    EXPECT_EQ(dayGoalPercent(Decimal(2000), Decimal(3000)), 67);
    EXPECT_EQ(dayGoalPercent(Decimal(0), Decimal(500)), 0);
    EXPECT_EQ(dayGoalPercent(Decimal(750), Decimal(500)), 150);
    EXPECT_EQ(dayGoalPercent(Decimal(750), std::nullopt), std::nullopt);
    EXPECT_EQ(dayGoalPercent(Decimal(750), Decimal(0)), std::nullopt);
    const auto today = [](int total) {
        return std::optional<TodaySummary>(TodaySummary{3, Decimal(total), {}});
    };
    // 99 of 100 is exactly 99 %, which is not yet above the limit.
    EXPECT_EQ(goalAlert(today(99), Decimal(100)), std::nullopt);
    EXPECT_EQ(goalAlert(today(1000), Decimal(1000))->body,
              QStringLiteral("Ya vendiste lo de un día normal: 1.000 CUP."));
    EXPECT_EQ(goalAlert(std::nullopt, Decimal(100)), std::nullopt);
}

TEST(SyncAlert, CountsWhatWillNotGetThroughByItself) {
    const QDateTime now(QDate(2026, 12, 15), QTime(12, 0), Qt::UTC);
    const auto op = [&now](OutboxStatus status, qint64 attempts, qint64 minutesOld) {
        OutboxOp made;
        made.status = status;
        made.attempts = attempts;
        made.createdAt = now.addSecs(-60 * minutesOld);
        return made;
    };
    // A failed operation counts from its first attempt. A pending one needs five attempts and more
    // than 120 minutes, so 120 minutes or four attempts are not enough. With the conflict that
    // makes 3; the synced one is done, however many attempts it took.
    EXPECT_EQ(persistentSyncFailures({op(OutboxStatus::Failed, 1, 1), op(OutboxStatus::Pending, 5, 121),
                                      op(OutboxStatus::Pending, 5, 120), op(OutboxStatus::Pending, 4, 500),
                                      op(OutboxStatus::Synced, 9, 500), op(OutboxStatus::Conflict, 6, 200)},
                                     now),
              3);
    EXPECT_EQ(syncAlert({}, now), std::nullopt);
    EXPECT_EQ(
        syncAlert({op(OutboxStatus::Failed, 1, 1)}, now)->body,
        QStringLiteral("1 operación no logra llegar al servidor. Sigue guardada en el teléfono; revisa la "
                       "conexión."));
    // The verb changes with the number too, from "logra" to "logran", so the check covers the
    // start of the sentence.
    EXPECT_TRUE(syncAlert({op(OutboxStatus::Failed, 1, 1), op(OutboxStatus::Failed, 1, 1)}, now)
                    ->body.startsWith(QStringLiteral("2 operaciones no logran")));
}

TEST(PeriodicAlerts, AShiftLeftOpenTheEveningSummaryAndANewVersion) {
    // Local time, because the evening hour and the change of day are those of the user's clock,
    // not of UTC.
    const auto local = [](int day, int hour, int minute) {
        return QDateTime(QDate(2026, 12, day), QTime(hour, minute), Qt::LocalTime);
    };
    const auto shift = [](QDateTime started) {
        return std::optional<ShiftInfo>(ShiftInfo{QStringLiteral("sh-1"), started, Decimal(0), {}});
    };
    // Open for 12 hours and 1 minute, on the same day.
    EXPECT_EQ(shiftAlert(shift(local(15, 8, 0)), local(15, 20, 1))->body,
              QStringLiteral("Tu turno abierto a las 08:00 sigue en marcha. Ciérralo para cuadrar la caja."));
    EXPECT_EQ(shiftAlert(shift(local(15, 9, 0)), local(15, 20, 0)), std::nullopt) << "11 hours";
    // Just 65 minutes have passed, but midnight lies between, and that alone is enough for the
    // alert.
    EXPECT_EQ(shiftAlert(shift(local(15, 23, 0)), local(16, 0, 5))->object, QStringLiteral("sh-1"))
        << "another day";
    EXPECT_EQ(shiftAlert(std::nullopt, local(16, 0, 5)), std::nullopt);

    const auto sales = [](int count) {
        return std::optional<TodaySummary>(TodaySummary{count, Decimal(1500), {}});
    };
    // One minute before 20:00 there is no summary yet; from 20:00 on there is, as long as
    // something was sold.
    EXPECT_EQ(summaryAlert(sales(1), local(15, 19, 59)), std::nullopt);
    EXPECT_EQ(summaryAlert(sales(1), local(15, 20, 0))->body,
              QStringLiteral("Hoy vendiste 1.500 CUP en 1 venta."));
    EXPECT_EQ(summaryAlert(sales(3), local(15, 23, 0))->body,
              QStringLiteral("Hoy vendiste 1.500 CUP en 3 ventas."));
    EXPECT_EQ(summaryAlert(sales(0), local(15, 21, 0)), std::nullopt);

    const auto update = updateAlert(AppUpdate{20261209, QStringLiteral("0.27.0"), false});
    ASSERT_TRUE(update.has_value());
    // The key carries the version's number, so repeated checks that find the same update give the
    // same key.
    EXPECT_EQ(update->dedupe, QStringLiteral("update:20261209"));
    EXPECT_EQ(update->body,
              QStringLiteral("Verallo 0.27.0 ya se puede instalar. Búscala en Configuración, Novedades y "
                             "actualizaciones."));
}

TEST(MemberChanges, TheFirstCheckOnlyRecordsTheTeam) {
    const auto rows = [](std::initializer_list<std::pair<const char*, bool>> members) {
        Json list = Json::array();
        for (const auto& [id, active] : members)
            list.push_back(Json{{"user_id", id}, {"is_active", active}});
        return list;
    };
    const QString me = QStringLiteral("u-1");
    const MemberCheck first =
        memberChanges(rows({{"u-3", true}, {"u-1", true}, {"u-2", true}, {"u-9", false}}), me, std::nullopt);
    // The result is sorted whatever the order of the answer, and leaves out the user's own id and
    // the inactive u-9. With nothing stored yet there are no newcomers, or the whole team would be
    // announced at the first check.
    EXPECT_EQ(first.current, (QStringList{QStringLiteral("u-2"), QStringLiteral("u-3")}));
    EXPECT_TRUE(first.newcomers.isEmpty());
    // The team as it is kept between checks: a Json list in text form.
    const QString stored = QStringLiteral(R"(["u-2","u-3"])");
    EXPECT_EQ(memberChanges(rows({{"u-2", true}, {"u-3", true}, {"u-4", true}}), me, stored).newcomers,
              QStringList{QStringLiteral("u-4")});
    // A member who left is a change, but not a newcomer.
    EXPECT_TRUE(memberChanges(rows({{"u-2", true}}), me, stored).newcomers.isEmpty()) << "one left";
    // A stored text that cannot be read is treated like a first check: u-4 is not announced,
    // because there is nothing to compare it with.
    EXPECT_TRUE(memberChanges(rows({{"u-4", true}}), me, QStringLiteral("{broken")).newcomers.isEmpty());
    // The spaces around the name are trimmed. A name of nothing but spaces counts as none and gets
    // the general wording below.
    EXPECT_EQ(inviteAlert(QStringLiteral("u-4"), QStringLiteral("  Ana  ")).body,
              QStringLiteral("Ana se unió a tu equipo."));
    EXPECT_EQ(inviteAlert(QStringLiteral("u-4"), QStringLiteral(" ")).body,
              QStringLiteral("Una persona nueva se unió a tu equipo."));
}

} // namespace

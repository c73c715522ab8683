/*
 * Runs the salary reminder check against the fake backend, a test clock and a recording platform,
 * and looks at what is shown at once, scheduled for later or withdrawn. Most tests give a salary,
 * start the provider through checked(), and then compare the notifier's pending ids, the
 * platform's shown list and the marks in the local database. The clock and the salary have to be
 * in place before checked(), because the check works from what the server answers at that moment.
 * A later check is forced by invalidating the provider or by a resume.
 */
#include "core/money/money.h"
#include "core/time/business_time.h"
#include "features/team/data/salary_reminders.h"
#include "salary_fixture.h"

#include <algorithm>

using namespace verallo;
using namespace verallo::test;
using namespace std::chrono_literals;

namespace {

// The same zone that today() uses, so a date from either one names the same calendar day.
const QTimeZone kHavana("America/Havana");

class SalaryRemindersTest : public SalaryTest {
protected:
    // The reminders of the signed-in administrator once their first check has ended.
    std::shared_ptr<SalaryReminders> checked() {
        // Membership comes before the listen because the provider's value depends on the user's
        // role: for a seller it is nullptr.
        membership();
        kept.push_back(container->listen(salaryReminderProvider, [](const auto&) {}));
        std::shared_ptr<SalaryReminders> reminders;
        EXPECT_TRUE(waitFor([&] {
            reminders = container->read(salaryReminderProvider);
            // The call count is part of the condition because isRunning() alone cannot tell a
            // check that has ended from one that has not begun.
            return reminders && !reminders->isRunning() && calls("salary_status") > 0;
        }));
        // EXPECT_TRUE does not stop the helper, so after a timeout this returns the last value
        // read, which may be null.
        return reminders;
    }
    // Runs another check and waits for its end.
    void checkAgain() {
        // Counted before the invalidation; without it the check that had already ended would
        // satisfy the wait at once.
        const int before = calls("salary_status");
        container->invalidate(salaryReminderProvider);
        EXPECT_TRUE(waitFor([&] {
            const auto reminders = container->read(salaryReminderProvider);
            return reminders && !reminders->isRunning() && calls("salary_status") > before;
        }));
    }
    // The ids come in the notifier's own order, so tests that expect several sort both lists
    // before comparing.
    QList<int> pending() { return await(notifier->pendingIds()); }
    // The id is computed from business, user, ISO date and the day-before flag, so a test can name
    // a reminder without reading it back from the notifier.
    int reminderId(const QDate& payDay, bool dayBefore) {
        return salaryReminderId(shop.businessId, sellerId, payDay.toString(Qt::ISODate), dayBefore);
    }
    // Turns a Havana wall time into UTC with the offset of that day: 07:00 on 13 March 2027 is
    // 12:00 UTC, but 08:59 on the 14th, after the jump, is 12:59 UTC.
    static QDateTime havana(const QDate& day, const QTime& time) {
        return QDateTime(day, time, kHavana).toUTC();
    }
    std::vector<QString> shownTitles() const {
        std::vector<QString> titles;
        for (const Notification& shown : platform->shown)
            titles.push_back(shown.title);
        return titles;
    }
};

} // namespace

TEST_F(SalaryRemindersTest, TheDayBeforeAndThePayDayRingAtNineOnCalendarDaysAcrossTheSpringForward) {
    // Pay day on the 15th; the 14th is the day Havana's clocks jump from 00:00 to 01:00. Taking "the pay
    // date's midnight minus 24 hours" would ring on the 13th. The time-zone database's rule, without the
    // server's own.
    applyBusinessTimeZone(Json::array(), u("America/Havana"));
    clock.setNow(havana(QDate(2027, 3, 13), QTime(7, 0)));
    await(client->auth().signInWithPassword(kEmail, kPassword));
    const QDate payDay(2027, 3, 15);
    // The days are counted from today(), which reads the clock set above: 13 March plus 2 gives
    // payDay.
    giveSalary(sellerId, 12000, "CUP", "monthly", 2);
    checked();
    QList<int> ids = pending();
    std::sort(ids.begin(), ids.end());
    QList<int> expected{reminderId(payDay, true), reminderId(payDay, false)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ids, expected);
    EXPECT_TRUE(platform->shown.empty()) << "two days ahead is not due yet";

    clock.setNow(havana(QDate(2027, 3, 14), QTime(8, 59)));
    EXPECT_TRUE(platform->shown.empty());
    // From 08:59 this goes to 09:01, passing nine o'clock on the way, so a reminder that rang
    // early or late would fail the checks around it.
    clock.advance(2min);
    ASSERT_EQ(platform->shown.size(), 1u);
    EXPECT_EQ(platform->shown[0].title, u("Mañana toca pagar salario"));
    EXPECT_EQ(platform->shown[0].body,
              u("Mañana toca pagar a Luis Gómez (12.000 CUP). Regístralo en Más → Salario y comisiones."));
    // The 14th has only 23 hours, so midnight of the 15th minus 24 hours falls at 23:00 on the
    // 13th; this date tells the two ways of counting apart.
    EXPECT_EQ(platform->shownAt[0].toTimeZone(kHavana).date(), QDate(2027, 3, 14));
    EXPECT_EQ(platform->shownAt[0].toTimeZone(kHavana).time().hour(), 9);

    clock.setNow(havana(payDay, QTime(8, 59)));
    clock.advance(2min);
    // Exactly two also proves that the first reminder did not ring again.
    ASSERT_EQ(platform->shown.size(), 2u);
    EXPECT_EQ(platform->shown[1].title, u("Hoy toca pagar salario"));
    EXPECT_EQ(platform->shownAt[1].toTimeZone(kHavana).date(), payDay);
    EXPECT_EQ(platform->shownAt[1].toTimeZone(kHavana).time().hour(), 9);
}

TEST_F(SalaryRemindersTest, ADueSalaryIsShownOnceAndMarkedBeforeItIsShown) {
    giveSalary(sellerId, 12000, "CUP", "monthly", 0);
    checked();
    ASSERT_EQ(platform->shown.size(), 1u);
    EXPECT_EQ(platform->shown[0].body,
              u("Hoy toca pagar a Luis Gómez (12.000 CUP). Regístralo en Más → Salario y comisiones."));
    const QString payDate = today().toString(Qt::ISODate);
    // The mark is keyed by business, user and pay date, so the next pay date starts without one.
    EXPECT_EQ(stored(kv::salaryNotified(shop.businessId, sellerId, payDate)), u("1"));
    QList<int> before = pending();

    checkAgain();
    EXPECT_EQ(platform->shown.size(), 1u) << "the mark keeps a second check quiet";
    QList<int> after = pending();
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before) << "the same reminders, with the same ids";
}

TEST_F(SalaryRemindersTest, AReminderThatCannotBeShownStaysMarked) {
    // Two days overdue still counts as due, and the mark is filed under the missed pay date, not
    // under the day of the check.
    giveSalary(sellerId, 12000, "CUP", "monthly", -2);
    platform->showThrows = true;
    checked();
    EXPECT_EQ(
        stored(kv::salaryNotified(shop.businessId, sellerId, today().addDays(-2).toString(Qt::ISODate))),
        u("1"));
    platform->showThrows = false;
    // The platform works again, but the mark left by the failed attempt keeps this check quiet: a
    // reminder that failed is lost rather than repeated.
    checkAgain();
    EXPECT_TRUE(platform->shown.empty());
}

TEST_F(SalaryRemindersTest, AtTenOnTheDayBeforeOnlyThePayDayIsScheduledAndTheDueOneShowsAtOnce) {
    // At ten, the day-before reminder for tomorrow's pay day is an hour past its time. It is shown
    // at once instead of being scheduled, and only tomorrow's nine o'clock stays pending.
    clock.setNow(havana(today(), QTime(10, 0)));
    giveSalary(sellerId, 40, "USD", "weekly", 1);
    checked();
    EXPECT_EQ(pending(), QList<int>{reminderId(today().addDays(1), false)});
    ASSERT_EQ(platform->shown.size(), 1u);
    EXPECT_EQ(platform->shown[0].body,
              u("Mañana toca pagar a Luis Gómez (40 USD). Regístralo en Más → Salario y comisiones."));
}

TEST_F(SalaryRemindersTest, OnlyThisBusinesssOldRemindersAreWithdrawn) {
    giveSalary(sellerId, 12000, "CUP", "monthly", 5);
    // Another shop where this user is an administrator too, and a reminder of an earlier pay date here.
    const QDate later = today().addDays(3);
    const int otherShop = salaryReminderId(u("otro-negocio"), u("u-9"), later.toString(Qt::ISODate), false);
    const int oldDate = reminderId(today().addDays(2), false);
    await(notifier->schedule(later, 9, otherShop, u("Hoy toca pagar salario"), u("Otro negocio")));
    await(notifier->schedule(later, 9, oldDate, u("Hoy toca pagar salario"), u("Fecha anterior")));
    // Each business has its own list of scheduled ids. Both are written by hand here, as if
    // earlier checks had left them.
    await(kv::salaryReminderIds(u("otro-negocio")).write(*db, {QString::number(otherShop)}));
    await(kv::salaryReminderIds(shop.businessId).write(*db, {QString::number(oldDate)}));

    checked();
    const QList<int> ids = pending();
    EXPECT_TRUE(ids.contains(otherShop));
    EXPECT_FALSE(ids.contains(oldDate));
    EXPECT_TRUE(ids.contains(reminderId(today().addDays(5), true)));
    EXPECT_TRUE(ids.contains(reminderId(today().addDays(5), false)));
    // Being pending is not enough: a reminder cancelled and scheduled again would be pending too,
    // so the cancellations are counted as well.
    EXPECT_EQ(std::count(platform->cancelled.begin(), platform->cancelled.end(), otherShop), 0);
    // The list is replaced, not added to: it holds the two ids for the pay day in 5 days and no
    // longer the old one.
    const QStringList recorded = await(kv::salaryReminderIds(shop.businessId).read(*db));
    EXPECT_EQ(recorded.size(), 2);
    EXPECT_FALSE(recorded.contains(QString::number(oldDate)));
}

TEST_F(SalaryRemindersTest, RowsWithoutCadenceDateOrAmountGetNoReminders) {
    const auto row = [](const char* user, std::optional<QString> every, std::optional<QString> date,
                        std::optional<Decimal> amount) {
        SalaryStatus status;
        status.userId = QLatin1String(user);
        status.name = QLatin1String(user);
        status.payEvery = std::move(every);
        status.nextPayDate = std::move(date);
        status.salaryAmount = std::move(amount);
        // Overdue by this number while the date lies 4 days ahead: the complete row still gets
        // both reminders, so scheduling follows nextPayDate.
        status.daysUntilDue = -1;
        return status;
    };
    const QString date = today().addDays(4).toString(Qt::ISODate);
    const QString weekly = QStringLiteral("weekly");
    await(scheduleSalaryAlarms(*notifier, *db, shop.businessId,
                               {row("sin-cadencia", std::nullopt, date, Decimal(10)),
                                row("sin-fecha", weekly, std::nullopt, Decimal(10)),
                                row("sin-importe", weekly, date, std::nullopt),
                                row("con-todo", weekly, date, Decimal(10))}));
    QList<int> ids = pending();
    std::sort(ids.begin(), ids.end());
    QList<int> expected{salaryReminderId(shop.businessId, u("con-todo"), date, true),
                        salaryReminderId(shop.businessId, u("con-todo"), date, false)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ids, expected);
}

TEST_F(SalaryRemindersTest, ASellersDeviceMakesNoReminders) {
    // Due today, which would show a reminder to an administrator, so the silence below comes from
    // the role and not from the data.
    giveSalary(sellerId, 12000, "CUP", "monthly", 0);
    signInAs(kSellerEmail);
    kept.push_back(container->listen(salaryReminderProvider, [](const auto&) {}));
    container->flush();
    EXPECT_EQ(container->read(salaryReminderProvider), nullptr);
    EXPECT_EQ(calls("salary_status"), 0);
    EXPECT_TRUE(pending().isEmpty());
}

TEST_F(SalaryRemindersTest, ACheckUnderWayIsNotRepeatedAndAResumeChecksAgain) {
    giveSalary(sellerId, 12000, "CUP", "monthly", 0);
    membership();
    // The unanswered call keeps the first check running while the resume arrives.
    hang("salary_status");
    kept.push_back(container->listen(salaryReminderProvider, [](const auto&) {}));
    ASSERT_TRUE(waitFor([&] { return calls("salary_status") == 1; }));
    checkSalaryRemindersOnResume(*container);
    settleLayouts();
    EXPECT_EQ(calls("salary_status"), 1) << "a resume while a check runs is ignored";

    // Twenty seconds on the test clock are enough for the hanging call to give up, which ends the
    // check as failed.
    clock.advance(20s);
    ASSERT_TRUE(waitFor([&] { return !container->read(salaryReminderProvider)->isRunning(); }));
    EXPECT_TRUE(platform->shown.empty()) << "a failed check shows nothing";
    backend.clearFaults();
    // The failed check left no mark, so this one shows the salary. The total of two calls is the
    // hanging one plus this one; the ignored resume added none.
    checkSalaryRemindersOnResume(*container);
    ASSERT_TRUE(waitFor([&] { return platform->shown.size() == 1; }));
    EXPECT_EQ(calls("salary_status"), 2);
}

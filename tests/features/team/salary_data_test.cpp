/*
 * Tests the salary rules below the screens: first the plain functions for due days, texts, labels
 * and ids, on rows built by hand, and then the providers, read against the test backend. The
 * provider tests set up salaries, sales or payments, call loaded() on a provider and check both
 * the result and the request that was sent. The due list and its count are derived from the status
 * list, so they are read after it to see how a refusal or a lost connection carries over. Days are
 * counted from the test clock in the shop's time zone, never from the device's date.
 */
#include "core/errors.h"
#include "core/money/money.h"
#include "core/time/business_time.h"
#include "features/team/data/salary_data.h"
#include "salary_fixture.h"

using namespace verallo;
using namespace verallo::test;
using namespace std::chrono_literals;

namespace {

// The next pay date stays the same whatever days is, so the tests show that the due rule and its
// texts follow daysUntilDue alone.
SalaryStatus status(std::optional<QString> every, std::optional<int> days, const char* amount = "12000",
                    const char* currency = "CUP") {
    SalaryStatus row;
    row.userId = QStringLiteral("u-1");
    row.name = QStringLiteral("Luis");
    row.payEvery = std::move(every);
    row.salaryAmount = Money::parse(amount);
    row.salaryCurrency = QLatin1String(currency);
    row.nextPayDate = QStringLiteral("2026-12-16");
    row.daysUntilDue = days;
    return row;
}

// A total or rate of nullopt leaves the field unset, which is not the same as zero: the text is
// built differently for a payment without a total. The argument converted is the commission in the
// currency of the salary.
SalaryPayment payment(const char* amount, const char* commission, std::optional<const char*> total,
                      std::optional<const char*> rate, const char* converted = "0",
                      const char* currency = "CUP") {
    SalaryPayment row;
    row.amount = Money::parse(amount);
    row.currency = QLatin1String(currency);
    row.commissionCup = Money::parse(commission);
    if (rate)
        row.commissionRate = Money::parse(*rate);
    row.commissionAmount = Money::parse(converted);
    if (total)
        row.totalAmount = Money::parse(*total);
    return row;
}

using SalaryDataTest = SalaryTest;

} // namespace

TEST(SalaryTextsTest, AMemberIsDueFromTheDayBeforeOnlyWithACadence) {
    struct Case {
        std::optional<QString> every;
        std::optional<int> days;
        bool due;
        const char* text;
    };
    const QString monthly = QStringLiteral("monthly");
    // The limit lies between 2 days, not yet due, and 1 day, due. Late days stay due without an
    // end, and a missing day count is never due. Rows with a null text check only the rule.
    const Case cases[] = {
        {monthly, 2, false, nullptr},
        {monthly, 1, true, "Mañana toca pagar a Luis (12.000 CUP)"},
        {monthly, 0, true, "Hoy toca pagar a Luis (12.000 CUP)"},
        {monthly, -1, true, "Atrasado: tenías que pagar a Luis (12.000 CUP) hace 1 día"},
        {monthly, -3, true, "Atrasado: tenías que pagar a Luis (12.000 CUP) hace 3 días"},
        {monthly, std::nullopt, false, nullptr},
        // Without a cadence there is no salary, whatever the days say.
        {std::nullopt, -5, false, nullptr},
    };
    for (const Case& c : cases) {
        const SalaryStatus row = status(c.every, c.days);
        // The 99 merely labels a missing day count in a failure message.
        EXPECT_EQ(salaryIsDue(row), c.due) << c.days.value_or(99);
        if (c.text)
            EXPECT_EQ(salaryDueText(row), u(c.text));
    }
}

TEST(SalaryTextsTest, APaymentReadsAsItsSalaryTotalAndCommission) {
    struct Case {
        SalaryPayment payment;
        const char* text;
    };
    // Without a total the commission is added behind the salary; with one, the total leads and the
    // parts follow in brackets. In the last row 1230 CUP at 410 per USD is 3 USD, and 40 + 3 gives
    // the 43 USD in front.
    const Case cases[] = {
        {payment("12000", "0", std::nullopt, std::nullopt), "12.000 CUP"},
        {payment("12000", "500", std::nullopt, std::nullopt), "12.000 CUP + comisión 500 CUP"},
        // A total equal to the salary says it once.
        {payment("12000", "0", "12000", std::nullopt), "12.000 CUP"},
        {payment("12000", "0", "12500", std::nullopt), "12.500 CUP (salario 12.000 CUP)"},
        // In the base currency the commission needs no conversion: no "≈".
        {payment("12000", "500", "12500", "1", "500"), "12.500 CUP (salario 12.000 CUP + comisión 500 CUP)"},
        {payment("12000", "500", "12500", std::nullopt, "500"),
         "12.500 CUP (salario 12.000 CUP + comisión 500 CUP)"},
        {payment("40", "1230", "43", "410", "3", "USD"),
         "43 USD (salario 40 USD + comisión 1.230 CUP ≈ 3 USD)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(salaryPaymentText(c.payment), u(c.text));
}

TEST(SalaryTextsTest, CadencesHaveTheirLabelsAndAnythingElseNone) {
    EXPECT_EQ(cadenceLabel(QStringLiteral("weekly")), u("Semanal"));
    EXPECT_EQ(cadenceLabel(QStringLiteral("biweekly")), u("Quincenal"));
    EXPECT_EQ(cadenceLabel(QStringLiteral("monthly")), u("Mensual"));
    // An unknown cadence gives an empty text, not the raw word from the server.
    EXPECT_EQ(cadenceLabel(QStringLiteral("daily")), QString());
}

TEST(SalaryTextsTest, ReminderIdsHashTheUtf16UnitsIntoTheReservedRange) {
    // Fixed values: the same reminder must get the same id on every device and in every run.
    EXPECT_EQ(salaryReminderId(u("b-1"), u("u-1"), u("2026-12-20"), true), 0x42c34653);
    // Only the last argument differs from the call above, and it is enough for another id, so both
    // reminders of one pay date can exist side by side.
    EXPECT_EQ(salaryReminderId(u("b-1"), u("u-1"), u("2026-12-20"), false), 0x417d9bb7);
    // "ñ" is one UTF-16 unit (its UTF-8 bytes would give 0x404dad68).
    EXPECT_EQ(salaryReminderId(u("negocio-ñ"), u("u-1"), u("2026-12-20"), false), 0x4fc9e1f9);
    const int due = salaryDueNotificationId(u("b-1"), u("u-1"), u("2026-12-20"));
    // The due notification must keep out of the reminders' range, or one could replace the other.
    EXPECT_TRUE(due < kSalaryReminderFirstId || due > kSalaryReminderLastId);
}

TEST(SalaryTextsTest, StatusRowsReadNumbersOrTextsAndDefaultTheCurrency) {
    // Amount and days arrive as text and the commission as a number; all three must be read. A
    // null currency becomes CUP.
    const SalaryStatus row = SalaryStatus::fromJson(Json{{"user_id", "u-1"},
                                                         {"name", "Luis"},
                                                         {"pay_every", "weekly"},
                                                         {"salary_amount", "1500.5"},
                                                         {"salary_currency", nullptr},
                                                         {"next_pay_date", "2026-12-20"},
                                                         {"days_until_due", "5"},
                                                         {"owed_commission_cup", 250}});
    EXPECT_EQ(row.salaryAmount, Money::parse("1500.5"));
    EXPECT_EQ(row.salaryCurrency, u("CUP"));
    EXPECT_EQ(row.daysUntilDue, 5);
    EXPECT_EQ(row.payDate(), QDate(2026, 12, 20));
    EXPECT_EQ(row.owedCommissionCup, Decimal(250));
    // A row without a user id is refused, and so is an amount that is no number: a wrong amount
    // must not pass as zero.
    EXPECT_THROW(SalaryStatus::fromJson(Json{{"name", "Sin id"}}), FormatException);
    EXPECT_THROW(SalaryStatus::fromJson(Json{{"user_id", "u-1"}, {"salary_amount", "mucho"}}),
                 FormatException);
}

TEST_F(SalaryDataTest, DaysAreCountedOnTheShopsCalendarAcrossCubasSpringForward) {
    // 2027-03-14 has no midnight in Havana: the clocks jump from 00:00 to 01:00 (the time-zone database's
    // rule, without the server's own).
    applyBusinessTimeZone(Json::array(), u("America/Havana"));
    // 23:30 in Havana is 04:30 UTC on the 14th, so the UTC date is already a day ahead of the
    // shop's.
    clock.setNow(QDateTime(QDate(2027, 3, 13), QTime(23, 30), QTimeZone("America/Havana")).toUTC());
    // Half an hour away, yet one day: calendar dates are compared, not hours. A day cut short by
    // the clock change still counts as a whole one in the next line.
    EXPECT_EQ(daysUntil(u("2027-03-14")), 1);
    EXPECT_EQ(daysUntil(u("2027-03-15")), 2);
    // Only the date part counts, although 10:00 has long passed by 23:30.
    EXPECT_EQ(daysUntil(u("2027-03-13T10:00:00")), 0);
    EXPECT_EQ(daysUntil(u("2027-03-10")), -3);
    // A text that is no date gives no day count, which the due rule takes as not due.
    EXPECT_EQ(daysUntil(u("pronto")), std::nullopt);
    // Just after midnight UTC the device's day may be another; the shop's is what counts.
    clock.setNow(QDateTime(QDate(2027, 3, 16), QTime(2, 0), Qt::UTC));
    EXPECT_EQ(salaryToday(), QDate(2027, 3, 15));
    EXPECT_EQ(daysUntil(u("2027-03-15")), 0);
}

TEST_F(SalaryDataTest, TheAdministratorReadsEveryMembersStatusAndOnlyTheDueOnesCount) {
    giveSalary(sellerId, 12000, "CUP", "monthly", 1, "En efectivo");
    setMemberCommission(backend, shop.businessId, sellerId, 10);
    // The 10 % commission on this sale of 1500 is the 150 owed that is expected below.
    sale(sellerId, 1500);
    const AsyncValue<QList<SalaryStatus>> read = loaded(salaryStatusProvider);
    ASSERT_TRUE(read.hasValue()) << qPrintable(errorText(read.error()));
    EXPECT_EQ(lastParams("salary_status"), (Json{{"p_business", sstr(shop.businessId)}}));
    // Members without a salary get a row as well: the owner comes first, with hasSalary() false,
    // and is left out of the due list.
    ASSERT_EQ(read.valueOrNull()->size(), 2);
    const SalaryStatus& owner = (*read.valueOrNull())[0];
    EXPECT_EQ(owner.userId, shop.userId);
    EXPECT_FALSE(owner.hasSalary());
    const SalaryStatus& luis = (*read.valueOrNull())[1];
    EXPECT_EQ(luis.name, u("Luis Gómez"));
    EXPECT_EQ(luis.payEvery, u("monthly"));
    EXPECT_EQ(luis.salaryNote, u("En efectivo"));
    EXPECT_EQ(luis.daysUntilDue, 1);
    EXPECT_EQ(luis.owedCommissionCup, Decimal(150));
    const AsyncValue<QList<SalaryStatus>> due = loaded(salaryDueProvider);
    ASSERT_EQ(due.valueOrNull()->size(), 1);
    EXPECT_EQ((*due.valueOrNull())[0].userId, sellerId);
    EXPECT_EQ(loaded(salaryDueCountProvider).valueOrNull(), 1);
}

TEST_F(SalaryDataTest, ASellerIsRefusedWithoutAskingAndCountsNothingDue) {
    // Something is due today in the backend, so the zero below comes from the refusal and not from
    // a lack of data.
    giveSalary(sellerId, 12000, "CUP", "monthly", 0);
    signInAs(kSellerEmail);
    const AsyncValue<QList<SalaryStatus>> read = loaded(salaryStatusProvider);
    ASSERT_TRUE(read.hasError());
    // The refusal is made in the app but carries the code ADMIN_REQUIRED, so it can be recognised
    // by that text.
    EXPECT_TRUE(errorSearchText(read.error()).contains(u("ADMIN_REQUIRED")));
    EXPECT_TRUE(loaded(salaryPaymentsProvider(sellerId)).hasError());
    // The status is an error here, but the count turns it into a plain zero.
    EXPECT_EQ(loaded(salaryDueCountProvider).valueOrNull(), 0);
    EXPECT_EQ(calls("salary_status") + calls("salary_payments_list"), 0);
}

TEST_F(SalaryDataTest, OfflineTheStatusFailsAndNothingCountsAsDue) {
    giveSalary(sellerId, 12000, "CUP", "monthly", 0);
    // Read beforehand, so that the lost connection hits the status request and the membership is
    // not in question.
    membership();
    backend.addFault(QStringLiteral("POST"), rpcPath(QStringLiteral("salary_status")), Fault::dropped());
    EXPECT_TRUE(loaded(salaryStatusProvider).hasError());
    // The derived list is a value, empty, and does not pass the error on.
    EXPECT_TRUE(loaded(salaryDueProvider).valueOrNull()->isEmpty());
    EXPECT_EQ(loaded(salaryDueCountProvider).valueOrNull(), 0);
}

TEST_F(SalaryDataTest, AMembersPaymentsComeNewestFirstWithTheirParameters) {
    // The older payment is added first, so the order expected below cannot simply be the order of
    // insertion.
    backend.table(QStringLiteral("salary_payments"))
        .push_back(Json{{"business_id", sstr(shop.businessId)},
                        {"user_id", sstr(sellerId)},
                        {"amount", 100},
                        {"currency", "CUP"},
                        {"commission_cup", 0},
                        {"commission_rate", nullptr},
                        {"commission_amount", 0},
                        {"total_amount", 100},
                        {"paid_at", "2026-11-01T15:00:00.000Z"},
                        {"note", nullptr}});
    backend.table(QStringLiteral("salary_payments"))
        .push_back(Json{{"business_id", sstr(shop.businessId)},
                        {"user_id", sstr(sellerId)},
                        {"amount", 200},
                        {"currency", "CUP"},
                        {"commission_cup", 0},
                        {"commission_rate", nullptr},
                        {"commission_amount", 0},
                        {"total_amount", 200},
                        {"paid_at", "2026-12-01T15:00:00.000Z"},
                        {"note", "Diciembre"}});
    // The provider is chosen by member: the id given here is the one sent as p_user.
    const AsyncValue<QList<SalaryPayment>> read = loaded(salaryPaymentsProvider(sellerId));
    ASSERT_TRUE(read.hasValue());
    EXPECT_EQ(lastParams("salary_payments_list"),
              (Json{{"p_business", sstr(shop.businessId)}, {"p_user", sstr(sellerId)}}));
    ASSERT_EQ(read.valueOrNull()->size(), 2);
    EXPECT_EQ((*read.valueOrNull())[0].amount, Decimal(200));
    EXPECT_EQ((*read.valueOrNull())[0].note, u("Diciembre"));
    // The time stamp is read as a moment in UTC, as its final Z says.
    EXPECT_EQ((*read.valueOrNull())[1].paidAt, QDateTime(QDate(2026, 11, 1), QTime(15, 0), Qt::UTC));
}

/*
 * Checks what a seller sees of their own pay, first through the plain text functions and then
 * through the whole screen fed by the test backend. A screen test puts salary, commission, rate or
 * payment rows into the backend's tables and then calls open(), which builds the screen on the
 * fixture's container and waits for its loader to go. The expectations look up text blocks by
 * object name inside the cards. Rows must be in place before open(), because the screen reads as
 * it comes up; a later row shows after reload().
 */
#include "app/theme/app_colors.h"
#include "app/ui/empty_state.h"
#include "app/ui/offline_banner.h"
#include "app/ui/screen_intro.h"
#include "app/ui/text_block.h"
#include "app/ui/verallo_loader.h"
#include "core/time/spanish_dates.h"
#include "features/team/data/my_salary.h"
#include "features/team/ui/my_salary_screen.h"
#include "salary_fixture.h"

using namespace verallo;
using namespace verallo::test;
using namespace std::chrono_literals;

namespace {

class MySalaryTest : public SalaryTest {
protected:
    std::unique_ptr<MySalaryScreen> screen;

    void SetUp() override {
        // The base fixture leaves the administrator signed in, so the switch to the seller comes
        // after it and holds for each test of this class.
        SalaryTest::SetUp();
        signInAs(kSellerEmail);
    }
    void TearDown() override {
        // The screen works on the container it was given by reference, so it goes before the base
        // fixture is torn down.
        screen.reset();
        SalaryTest::TearDown();
    }
    void open() {
        screen = std::make_unique<MySalaryScreen>(*container);
        screen->resize(420, 1200);
        screen->show();
        // The loader goes away on an answer and on an error alike, so open() also serves the test
        // that ends in errorState().
        ASSERT_TRUE(waitFor([&] { return !screen->loader()->isVisible(); }));
        settleLayouts();
    }
    // A missing block or child gives an empty text, so the comparison fails with a readable
    // message where a null pointer would end the run.
    QString textOf(QWidget* block, const char* name) {
        auto* text = block ? block->findChild<TextBlock*>(QLatin1String(name)) : nullptr;
        return text ? text->text() : QString();
    }
    // Adds a payment of 40 USD without commission, made at 16:00 UTC, which is still 8 December in
    // Havana. A null note is stored as JSON null, not as an empty text.
    void addPayment(const char* note) {
        backend.table(QStringLiteral("salary_payments"))
            .push_back(Json{{"business_id", sstr(shop.businessId)},
                            {"user_id", sstr(sellerId)},
                            {"amount", 40},
                            {"currency", "USD"},
                            {"commission_cup", 0},
                            {"commission_rate", nullptr},
                            {"commission_amount", 0},
                            {"total_amount", 40},
                            {"paid_at", "2026-12-08T16:00:00.000Z"},
                            {"note", note ? Json(note) : Json()}});
    }
};

} // namespace

TEST(MySalaryTextsTest, TheDueLineSaysWhenInItsColour) {
    const QDate day(2026, 12, 15);
    struct Case {
        int days;
        const char* line;
        ThemeColor (*color)();
    };
    // Today and tomorrow share the success colour, a later day is neutral and any past day warns.
    // Today drops the date altogether, and one day late reads "1 día" where two read "2 días". The
    // date is the same in each row: the wording follows the day count alone.
    const Case cases[] = {
        {0, "Te pagan hoy", AppColors::success},
        {1, "Te pagan el martes 15 dic · mañana", AppColors::success},
        {3, "Te pagan el martes 15 dic · en 3 días", AppColors::secondaryLabel},
        {-1, "Tu pago era el martes 15 dic · hace 1 día", AppColors::warning},
        {-2, "Tu pago era el martes 15 dic · hace 2 días", AppColors::warning},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mySalaryDueLine(day, c.days), u(c.line));
        EXPECT_EQ(QColor(mySalaryDueColor(c.days)), QColor(c.color())) << c.days;
    }
    EXPECT_EQ(mySalaryCountdown(0), u("hoy"));
}

TEST_F(MySalaryTest, AForeignSalaryShowsTheCommissionInTheBaseCurrencyWithItsApproximation) {
    giveSalary(sellerId, 40, "USD", "weekly", 3);
    setMemberCommission(backend, shop.businessId, sellerId, 5);
    backend.table(QStringLiteral("exchange_rates"))
        .push_back(
            Json{{"business_id", sstr(shop.businessId)}, {"currency_code", "USD"}, {"cup_per_unit", 400}});
    // 5 % of 8000 CUP is 400 CUP, and at 400 CUP per USD that makes the 1 USD expected in the
    // "approx" line.
    sale(sellerId, 8000);
    addPayment("Efectivo");
    open();
    // The request names the business only; no user id goes with it.
    EXPECT_EQ(lastParams("my_salary"), (Json{{"p_business", sstr(shop.businessId)}}));
    EXPECT_TRUE(screen->intro()->isVisibleTo(screen.get()));
    EXPECT_FALSE(screen->banner()->isVisibleTo(screen.get())) << "a fresh answer needs no banner";
    ASSERT_NE(screen->salaryCard(), nullptr);
    EXPECT_EQ(textOf(screen->salaryCard(), "amount"), u("40 USD"));
    EXPECT_EQ(textOf(screen->salaryCard(), "due"),
              u("Te pagan el ") + spanishWeekdayShortDay(today().addDays(3)) + u(" · en 3 días"));
    ASSERT_NE(screen->commissionCard(), nullptr);
    EXPECT_EQ(textOf(screen->commissionCard(), "approx"), u("≈ 1 USD con la tasa de hoy"));
    ASSERT_NE(screen->paymentsBlock(), nullptr);
    const QList<TextBlock*> lines = screen->paymentsBlock()->findChildren<TextBlock*>();
    QStringList texts;
    for (const TextBlock* line : lines)
        texts << line->text();
    EXPECT_TRUE(texts.contains(u("40 USD")));
    EXPECT_TRUE(texts.contains(u("Recibido el ") + spanishShortDate(QDate(2026, 12, 8))));
    EXPECT_TRUE(texts.contains(u("Efectivo")));
    EXPECT_EQ(screen->noPaymentsLine(), nullptr);
}

TEST_F(MySalaryTest, ASalaryInTheBaseCurrencyHasNoApproximationAndSaysWhenNothingWasPaid) {
    giveSalary(sellerId, 12000, "CUP", "monthly", -2);
    setMemberCommission(backend, shop.businessId, sellerId, 5);
    // No sale was made, so the commission card must appear even with nothing earned yet.
    open();
    ASSERT_NE(screen->commissionCard(), nullptr);
    EXPECT_EQ(screen->commissionCard()->findChild<TextBlock*>(QStringLiteral("approx")), nullptr);
    auto* due = screen->salaryCard()->findChild<TextBlock*>(QStringLiteral("due"));
    EXPECT_EQ(due->text(),
              u("Tu pago era el ") + spanishWeekdayShortDay(today().addDays(-2)) + u(" · hace 2 días"));
    EXPECT_EQ(QColor(due->style().color), QColor(AppColors::warning()));
    EXPECT_GE(due->style().font.weight(), QFont::Bold);
    // This line needs both a salary and an empty payment list; the next test shows that it stays
    // away without a salary.
    EXPECT_NE(screen->noPaymentsLine(), nullptr);
}

TEST_F(MySalaryTest, WithoutASalaryOnlyThePlaceholderAndThePaymentsShow) {
    setMemberCommission(backend, shop.businessId, sellerId, 5);
    open();
    ASSERT_NE(screen->noSalary(), nullptr);
    // The 5 % commission set above is not enough for a card of its own: without a salary it stays
    // hidden.
    EXPECT_EQ(screen->commissionCard(), nullptr);
    EXPECT_EQ(screen->salaryCard(), nullptr);
    EXPECT_EQ(screen->noPaymentsLine(), nullptr) << "no salary, no payments: nothing to wait for";
    EXPECT_EQ(screen->paymentsBlock(), nullptr);

    addPayment(nullptr);
    // A row pushed straight into the table is not noticed by the open screen, so it has to be
    // asked to read again.
    screen->reload();
    ASSERT_TRUE(waitFor([&] { return screen->paymentsBlock() != nullptr; }));
    EXPECT_NE(screen->noSalary(), nullptr);
}

TEST_F(MySalaryTest, OfflineTheLastCopyShowsWithTheTimeItWasSaved) {
    giveSalary(sellerId, 12000, "CUP", "monthly", 5);
    open();
    screen.reset();
    // Closing the screen removes the listener and flush() then lets the provider go. Without this
    // the second open() could show the copy in memory and prove nothing about the stored one.
    container->flush();
    ASSERT_FALSE(container->contains(mySalaryProvider)) << "the copy on screen goes with the screen";
    clock.advance(2h);
    // The next my_salary request loses its connection, which leaves the stored copy as the source
    // for the screen.
    backend.addFault(QStringLiteral("POST"), rpcPath(QStringLiteral("my_salary")), Fault::dropped());
    open();
    EXPECT_TRUE(screen->banner()->isVisibleTo(screen.get()));
    EXPECT_TRUE(screen->banner()->text().startsWith(u("Sin conexión · datos guardados")))
        << sstr(screen->banner()->text());
    ASSERT_NE(screen->salaryCard(), nullptr);
    EXPECT_EQ(screen->salaryCard()->findChild<TextBlock*>(QStringLiteral("amount"))->text(), u("12.000 CUP"));
    // The copy is kept under a key made from both business and user, so two accounts on one device
    // do not share it.
    const std::optional<QString> stored =
        await(db->getValue(u("cache:") + mySalaryCacheKey(shop.businessId, sellerId)));
    EXPECT_TRUE(stored.has_value());
}

TEST_F(MySalaryTest, WithoutAMembershipTheScreenSaysSo) {
    for (Json& member : backend.table(QStringLiteral("business_members")))
        if (member["user_id"] == sstr(sellerId))
            member["is_active"] = false;
    // The membership was already read while active; it is dropped and read again so that the
    // screen meets the inactive one.
    container->invalidate(membershipProvider);
    membership();
    open();
    EXPECT_TRUE(screen->errorState()->isVisible());
    EXPECT_EQ(screen->errorState()->message(),
              u("Tu cuenta no pertenece a este negocio.\nDesliza hacia abajo para reintentar."));
    // The missing membership is noticed before the salary is requested, so the server is not asked
    // at all.
    EXPECT_EQ(calls("my_salary"), 0);
}

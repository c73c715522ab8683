/*
 * Puts the expenses screen, its form, the period selector, the change badges and both date pickers
 * on show over a seeded demo shop, and saves a light and a dark picture of each state. seed()
 * fills the fake backend, then a test brings its widget to the wanted state by running events
 * until a condition holds. shoot() sizes and shows the widget and passes it to shootLightAndDark,
 * which also checks the texts. The clock stands at 15 December 2026, so the periods do not move
 * with the day of the run. A dialog is popped and waited out before the next one opens.
 */
#include "demo_shop_gallery.h"
#include "gallery_support.h"

#include "app/theme/theme.h"
#include "app/ui/date_range_picker.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/vr_page.h"
#include "core/time/clock.h"
#include "features/expenses/ui/expense_form.h"
#include "features/expenses/ui/expense_list.h"
#include "features/expenses/ui/expenses_screen.h"
#include "features/reports/ui/change_badge.h"
#include "features/reports/ui/period_selector.h"
#include "support/backend/expense_procedures.h"
#include "support/backend/report_procedures.h"
#include "support/backend/sale_change_procedures.h"
#include "support/event_loop.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

// The expenses and profit of the demo shop in December, its period selector, both pickers and the change
// badge, shot light, then dark after switching the theme at run time.
class ExpensesGallery : public DemoShopGallery {
protected:
    FakeClock clock{QDateTime(QDate(2026, 12, 15), QTime(18, 0), Qt::UTC)};
    // Declared after `clock`, which it is built from: members are destroyed in reverse order, so
    // this override ends while the clock still exists.
    ScopedClock scopedClock{clock};
    ScopedReduceMotion still{true};

    void seed() override {
        installReportProcedures(net.backend);
        installExpenseProcedures(net.backend);
        installSaleChangeProcedures(net.backend);
        // Both seeds get the fixture's clock instead of the real time, so the seeded history lies
        // where the screen, reading the same clock, looks for it.
        seedDemoSalesHistory(net.backend, shop, clock.now(), 60);
        seedDemoFigures(net.backend, shop, clock.now(), 60);
    }

    // A flush can post events and an event can call for another flush, so the two alternate for
    // ten rounds. The count is fixed and no result is checked: to wait for something definite,
    // call this inside runUntil.
    void settle() {
        for (int i = 0; i < 10; ++i) {
            container->flush();
            QCoreApplication::processEvents();
        }
    }

    // Leaves the widget shown and at `size`, so a second call on the same widget pictures how its
    // layout follows the resize.
    void shoot(QWidget* widget, const QString& name, QSize size, QWidget* within = nullptr) {
        widget->setAutoFillBackground(true);
        widget->resize(size);
        widget->show();
        settle();
        shootLightAndDark(widget, QStringLiteral("%1/expenses-%2").arg(dir, name), name, within);
    }

    // The dialog open over `page`, not one still closing.
    static SoftDialog* openDialog(QWidget* page) {
        // Gives null when no dialog is open. The callers use the result at once, so they open a
        // dialog and let it appear first.
        for (SoftDialog* dialog : page->findChildren<SoftDialog*>())
            if (!dialog->isClosing())
                return dialog;
        return nullptr;
    }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value; after a
    // timeout the test goes on with the same screen.
    ExpensesScreen* ready(ExpensesScreen* screen) {
        EXPECT_TRUE(runUntil([&] {
            settle();
            return screen->resultCard() && screen->expenseList();
        }));
        settle();
        return screen;
    }
};

TEST_F(ExpensesGallery, Screen) {
    std::unique_ptr<ExpensesScreen> screen(new ExpensesScreen(*container));
    screen->resize(420, 1800);
    screen->show();
    ready(screen.get());
    shoot(screen.get(), QStringLiteral("screen-narrow"), {420, 3000});
    shoot(screen.get(), QStringLiteral("screen-wide"), {1000, 2800});
}

TEST_F(ExpensesGallery, ALossMonth) {
    // October, whole: the days of the seeded sales and expenses that fall in it.
    std::unique_ptr<ExpensesScreen> screen(new ExpensesScreen(*container));
    screen->resize(420, 1400);
    screen->show();
    ready(screen.get());
    // Emitting the selector's own signal takes the path of a user's choice without having to open
    // the picker.
    emit screen->selector()->periodChosen(Period::month(QDate(2026, 10, 1)));
    // December's result card is already there, so its presence alone proves nothing. settle() runs
    // before the look, and the loader must be gone too.
    ASSERT_TRUE(runUntil([&] {
        settle();
        return screen->resultCard() && !screen->loader();
    }));
    shoot(screen.get(), QStringLiteral("screen-past-month"), {420, 3000});
}

TEST_F(ExpensesGallery, NewAndCorrectedForm) {
    std::unique_ptr<ExpensesScreen> screen(new ExpensesScreen(*container));
    screen->resize(1000, 1000);
    screen->show();
    ready(screen.get());
    SharedFuture<void>::start(screen->edit(std::nullopt));
    ExpenseForm* form = nullptr;
    ASSERT_TRUE(runUntil([&] {
        settle();
        // The assignment keeps the form that ended the wait, for the fields filled in below.
        return (form = screen->findChild<ExpenseForm*>()) != nullptr;
    }));
    form->amountField()->setText(QStringLiteral("1.250"));
    form->descriptionField()->setText(QStringLiteral("Flete del almacén"));
    shoot(screen.get(), QStringLiteral("form-new"), {1000, 1000}, openDialog(screen.get()));
    shoot(screen.get(), QStringLiteral("form-new-narrow"), {420, 1000}, openDialog(screen.get()));
    openDialog(screen.get())->pop();
    // The old form has to be gone as well as closing: the later wait looks for an ExpenseForm
    // child and would be met at once by this one.
    ASSERT_TRUE(runUntil([&] { return screen->findChildren<SoftDialog*>().isEmpty(); }));

    const QList<QWidget*> rows = screen->expenseList()->expenseRows();
    ASSERT_FALSE(rows.isEmpty());
    QTest::mouseClick(rows[0], Qt::LeftButton, {}, rows[0]->rect().center());
    ASSERT_TRUE(runUntil([&] {
        settle();
        return screen->findChild<ExpenseForm*>() != nullptr;
    }));
    shoot(screen.get(), QStringLiteral("form-correction"), {1000, 1000}, openDialog(screen.get()));
    openDialog(screen.get())->pop();
    ASSERT_TRUE(runUntil([&] { return screen->findChildren<SoftDialog*>().isEmpty(); }));
}

TEST_F(ExpensesGallery, SelectorBadgesAndPickers) {
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    column->addWidget(new PeriodSelector(Period::week(QDate(2026, 12, 15))));
    column->addWidget(new PeriodSelector(Period::custom(QDate(2026, 11, 3), QDate(2026, 11, 9))));
    const QString name = QStringLiteral("la semana anterior");
    // The four cases of a badge: a rise, a fall, exactly no change, and no value to show, which is
    // nullopt and not 0.0.
    column->addWidget(new ChangeBadge(0.1234, name));
    column->addWidget(new ChangeBadge(-0.5, name));
    column->addWidget(new ChangeBadge(0.0, name));
    column->addWidget(new ChangeBadge(std::nullopt, name));
    // Takes the spare height, so the selectors and badges are not stretched to fill the 520
    // pixels.
    column->addStretch(1);
    shoot(&page, QStringLiteral("selector-and-badges"), {420, 520});

    // The future is kept because its becoming ready is the sign that the popped dialog has ended
    // the pick.
    const auto range = SharedFuture<std::optional<DateRange>>::start(
        pickDateRange(&page, customRangeSpec(Period::month(QDate(2026, 12, 1)), QDate(2026, 12, 15))));
    settle();
    shoot(&page, QStringLiteral("range-picker"), {480, 720}, openDialog(&page));
    openDialog(&page)->pop();
    ASSERT_TRUE(runUntil([&] { return range.isReady(); }));

    const auto day = SharedFuture<std::optional<QDate>>::start(
        pickDate(&page, DatePickSpec{kFirstPickableDay, QDate(2026, 12, 15), QDate(2026, 12, 9),
                                     QStringLiteral("Fecha del gasto")}));
    settle();
    shoot(&page, QStringLiteral("day-picker"), {480, 720}, openDialog(&page));
    openDialog(&page)->pop();
    ASSERT_TRUE(runUntil([&] { return day.isReady(); }));
}

} // namespace

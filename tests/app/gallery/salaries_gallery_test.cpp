/*
 * Takes pictures of the salary parts of the team screens, fed by a demo shop on the test backend.
 * `seed` fills the shop with sales, rates, salaries and one extra seller, and the tests then wait
 * for the loaded widgets before shooting. The dialog test works on a single screen, opening,
 * shooting and closing one dialog after another, so each must be gone before the next is opened.
 * The last test signs in as two different members to show their own salary page.
 */
#include "demo_shop_gallery.h"
#include "gallery_support.h"

#include "app/ui/key_card.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/verallo_loader.h"
#include "core/notifications/system_notifier.h"
#include "core/time/clock.h"
#include "features/notices/data/notice_center.h"
#include "features/team/ui/commissions_screen.h"
#include "features/team/ui/my_salary_screen.h"
#include "features/team/ui/salary_section.h"
#include "support/backend/salary_procedures.h"
#include "support/backend/sale_change_procedures.h"
#include "support/event_loop.h"
#include "support/recording_notification_platform.h"

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

// The demo shop's team with its salaries, commissions and a payment made: the commissions screen with its
// salary section, both dialogs and the payment history, and a seller's own salary with and without one,
// shot light, then dark after switching the theme at run time.
class SalariesGallery : public DemoShopGallery {
protected:
    // Declared before `scopedClock`, which refers to it: members are built in this order and
    // destroyed in reverse, so the clock is there for the whole life of the scope.
    FakeClock clock{QDateTime(QDate(2026, 12, 15), QTime(18, 0), Qt::UTC)};
    ScopedClock scopedClock{clock};
    ScopedReduceMotion still{true};
    // Has to stay above `notifier`, which is built from it.
    std::shared_ptr<RecordingNotificationPlatform> platform =
        std::make_shared<RecordingNotificationPlatform>();
    SystemNotifier notifier{platform};

    // The order matters for Marta: she joins after `seedDemoSalaries` has run, which leaves her
    // the member without a salary that the "new" edit dialog and the "none" page need. The sales
    // history ends at the fake clock's time, not the real one.
    void seed() override {
        installSaleChangeProcedures(net.backend);
        seedDemoSalesHistory(net.backend, shop, clock.now(), 30);
        seedDemoRates(net.backend, shop);
        installSalaryProcedures(net.backend);
        seedDemoSalaries(net.backend, shop);
        // The lookup is dereferenced unchecked, so both accounts must already exist from the
        // shop's own seeding. The known password lets a test sign in as them.
        for (const char* email : {"luis@verallo.test", "yudith@verallo.test"})
            net.backend.setPassword(*net.backend.userIdByEmail(QLatin1String(email)), kPassword);
        const QString marta = net.backend.addUser(QStringLiteral("marta@verallo.test"), kPassword);
        addMember(net.backend, shop.businessId, marta, "seller");
        setProfile(net.backend, marta, "Marta Díaz");
    }
    std::vector<Override> moreOverrides() override {
        return {noticeNotifierProvider.overrideWithValue(&notifier)};
    }

    // The dialog open over `page`, not one still closing.
    static SoftDialog* openDialog(QWidget* page) {
        // A popped dialog can remain a child of the page while it closes, so the first child found
        // might be the previous one; closing ones are skipped.
        for (SoftDialog* dialog : page->findChildren<SoftDialog*>())
            if (!dialog->isClosing())
                return dialog;
        return nullptr;
    }
    // Pops one open dialog at most, then waits until no dialog is left under the page, closing
    // ones included. A failed ASSERT leaves only this helper; the calling test goes on.
    static void closeDialogs(QWidget* page) {
        if (SoftDialog* dialog = openDialog(page))
            dialog->pop();
        ASSERT_TRUE(runUntil([&] { return page->findChildren<SoftDialog*>().isEmpty(); }));
    }

    // Waits for the salary cards and the commission rows together, since either may arrive first.
    // The count of four is tied to the team `seed` leaves, so adding or removing a member there
    // means changing it here. It returns a value and so cannot use ASSERT: a timeout is recorded
    // and the test continues.
    CommissionsScreen* ready(CommissionsScreen* screen) {
        EXPECT_TRUE(runUntil([&] {
            settle();
            return screen->salarySection()->cards().size() == 4 && !screen->rowCards().isEmpty();
        }));
        settle();
        return screen;
    }
    // The section's card of `name`.
    static int cardOf(SalarySection* section, const QString& name) {
        // Matches the whole accessible label and gives -1 when no card has it. The index is what
        // `edit`, `pay` and `history` take.
        for (int i = 0; i < section->cards().size(); ++i)
            if (section->cards()[i]->accessibleNodeLabel() == name)
                return i;
        return -1;
    }
};

TEST_F(SalariesGallery, CommissionsScreen) {
    std::unique_ptr<CommissionsScreen> screen(new CommissionsScreen(*container));
    screen->resize(420, 1800);
    screen->show();
    ready(screen.get());
    // `shoot` gets its own size, so one loaded screen serves both the narrow and the wide picture.
    shoot(QStringLiteral("salaries-commissions-narrow"), screen.get(), {420, 2200});
    shoot(QStringLiteral("salaries-commissions-wide"), screen.get(), {1000, 2000});
}

TEST_F(SalariesGallery, EditAndPayDialogsAndTheHistory) {
    std::unique_ptr<CommissionsScreen> screen(new CommissionsScreen(*container));
    screen->resize(480, 1000);
    screen->show();
    ready(screen.get());
    SalarySection* section = screen->salarySection();
    const int yudith = cardOf(section, QStringLiteral("Yudith Cabrera"));
    ASSERT_GE(yudith, 0);

    ASSERT_NE(section->edit(yudith), nullptr);
    settle();
    shoot(QStringLiteral("salaries-edit-dialog"), screen.get(), {480, 1000}, openDialog(screen.get()));
    closeDialogs(screen.get());

    const int marta = cardOf(section, QStringLiteral("Marta Díaz"));
    ASSERT_NE(section->edit(marta), nullptr);
    settle();
    shoot(QStringLiteral("salaries-edit-dialog-new"), screen.get(), {480, 1000}, openDialog(screen.get()));
    closeDialogs(screen.get());

    // Unlike `edit` and `history`, which hand back their dialog at once, `pay` gives it through a
    // future that has to be awaited.
    SoftDialog* pay = await(section->pay(yudith));
    ASSERT_NE(pay, nullptr);
    settle();
    shoot(QStringLiteral("salaries-pay-dialog"), screen.get(), {480, 1000}, pay);
    closeDialogs(screen.get());

    SoftDialog* history = section->history(yudith);
    ASSERT_NE(history, nullptr);
    // The history opens before its data is in, showing a loader. The loader is looked up on each
    // turn and must remain a child of the dialog after it is hidden.
    ASSERT_TRUE(runUntil([&] {
        settle();
        return !history->findChild<VeralloLoader*>()->isVisible();
    }));
    shoot(QStringLiteral("salaries-history"), screen.get(), {480, 1000}, history);
    closeDialogs(screen.get());
}

TEST_F(SalariesGallery, MySalaryWithAndWithoutOne) {
    for (const auto& [email, name] : {std::pair{"yudith@verallo.test", "salaries-my-salary"},
                                      std::pair{"marta@verallo.test", "salaries-my-salary-none"}}) {
        // Signing in comes before the screen is made, so that it is built over this member's
        // session.
        signIn(QLatin1String(email));
        std::unique_ptr<MySalaryScreen> screen(new MySalaryScreen(*container));
        screen->resize(420, 1000);
        screen->show();
        ASSERT_TRUE(runUntil([&] {
            settle();
            return !screen->loader()->isVisible();
        }));
        shoot(QLatin1String(name), screen.get(), {420, 1000});
    }
}

} // namespace

/*
 * Pictures what a new shop's people meet first: the setup pages, the starting wizard, the tutorial
 * and the legal texts, in light and dark. seed() adds a seller to the demo shop, so that setup can
 * be shown for that role too. The tests set answers and pages on the flow object behind a screen
 * instead of clicking, then call shoot(). The setup pages are reached in order, one next() after
 * another.
 */
#include "demo_shop_gallery.h"
#include "gallery_support.h"

#include "support/contrast.h"

#include "app/messages/date_picker.h"
#include "app/theme/theme.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/soft_dialog.h"
#include "core/backend/backend_auth.h"
#include "core/database/app_database.h"
#include "core/providers.h"
#include "core/sync/sync_service.h"
#include "features/more/ui/legal_screen.h"
#include "features/onboarding/ui/first_run_wizard_screen.h"
#include "features/onboarding/ui/setup_flow_screen.h"
#include "features/onboarding/ui/tutorial_screen.h"
#include "support/backend/demo_shop.h"
#include "support/backend/outbox_procedures.h"
#include "support/backend/product_procedures.h"
#include "support/backend/setup_procedures.h"
#include "support/event_loop.h"
#include "support/test_client.h"

#include <QDir>
#include <QTabBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace verallo;
using namespace verallo::test;

namespace {

// The first-run screens over the demo shop, each shot light, then dark after switching the theme at run
// time with the screen still up; the dark shot's texts must stand at least 4.5:1 from their background.
class FirstRunGallery : public DemoShopGallery {
protected:
    void seed() override {
        installSetupProcedures(net.backend);
        // The id the backend gives the new user is needed by the membership below, which makes the
        // user a seller of the demo shop.
        seller = net.backend.addUser(QStringLiteral("luis@example.com"), kPassword);
        addMember(net.backend, shop.businessId, seller, "seller", "2026-12-01T10:00:00Z");
    }

    static void settle() {
        for (int i = 0; i < 8; ++i)
            QCoreApplication::processEvents();
    }

    // Shoots `screen` at `size` light, switches to dark and shoots it again.
    // `within`: only its texts are checked (a dialog over the screen).
    void shoot(const QString& name, QWidget* screen, QSize size = {1280, 800}, QWidget* within = nullptr) {
        // The screen keeps the size of its last shot, so a test that opens something over it
        // afterwards sets the size again first.
        screen->setAutoFillBackground(true);
        screen->resize(size);
        screen->show();
        shootLightAndDark(screen, QStringLiteral("%1/first-run-%2").arg(dir, name), name, within);
    }

    // The caller owns the returned screen, which has no parent. EXPECT is used because the
    // function returns a value; on a timeout the screen is returned with its loader still up.
    SetupFlowScreen* openSetup() {
        auto* setup = new SetupFlowScreen(*container);
        EXPECT_TRUE(runUntil([&] { return !setup->showsLoader(); }));
        return setup;
    }

    void next(SetupFlowScreen* setup) {
        // The skip is awaited before the events are run, so the next shot finds the following page
        // and not a change half done.
        await(setup->pressSkip());
        settle();
    }

    // Built with the fixture, so motion is already reduced when a test makes its first screen.
    ScopedReduceMotion still{true};
    QString seller;
};

} // namespace

TEST_F(FirstRunGallery, SetupFlowPages) {
    std::unique_ptr<SetupFlowScreen> setup(openSetup());
    shoot(QStringLiteral("setup-1-currencies"), setup.get());
    shoot(QStringLiteral("setup-1-currencies-narrow"), setup.get(), {420, 800});
    next(setup.get());
    setup->flow().setCatalogAnswer(QStringLiteral("si"));
    shoot(QStringLiteral("setup-2-catalog"), setup.get());
    next(setup.get());
    shoot(QStringLiteral("setup-3-cost"), setup.get());
    next(setup.get());
    setup->flow().setCategory(QStringLiteral("cafeteria"));
    shoot(QStringLiteral("setup-4-category"), setup.get());
    next(setup.get());
    setup->flow().setBirthday(QDate(1990, 3, 7));
    setup->flow().setNotifyPush(false);
    shoot(QStringLiteral("setup-5-profile"), setup.get());
    shoot(QStringLiteral("setup-5-profile-narrow"), setup.get(), {420, 800});

    // The birthday's calendar over the page.
    setup->resize(1280, 800);
    auto picking = SharedFuture<std::optional<QDate>>::start(
        pickDate(setup.get(), QDate(1990, 3, 7), QDate(1926, 1, 1), QDate(2026, 12, 17)));
    // Lets the calendar appear, so that the search for a dialog below finds it.
    settle();
    shoot(QStringLiteral("setup-5-birthday-picker"), setup.get(), {1280, 800},
          setup->findChild<SoftDialog*>());
    // Without a dialog nothing is popped, the pick stays open and the wait below fails the test,
    // instead of a null pointer crashing it.
    if (auto* dialog = setup->findChild<SoftDialog*>())
        dialog->pop();
    ASSERT_TRUE(runUntil([&] { return picking.isReady(); }));
}

TEST_F(FirstRunGallery, SetupFlowForASeller) {
    // Comes before the screen is made, so that setup starts with the seller signed in.
    signIn(QStringLiteral("luis@example.com"));
    std::unique_ptr<SetupFlowScreen> setup(openSetup());
    shoot(QStringLiteral("setup-seller"), setup.get());
}

TEST_F(FirstRunGallery, WizardPages) {
    std::unique_ptr<FirstRunWizardScreen> wizard(new FirstRunWizardScreen(*container));
    shoot(QStringLiteral("wizard-1-kinds"), wizard.get());
    shoot(QStringLiteral("wizard-1-kinds-narrow"), wizard.get(), {420, 800});
    wizard->wizard().choose(0);
    wizard->wizard().toggleSample(7);
    shoot(QStringLiteral("wizard-2-samples"), wizard.get());
    // Creating is awaited, as the practice page is shot right after it.
    await(wizard->pressCreate());
    shoot(QStringLiteral("wizard-3-practice"), wizard.get());

    // The first wizard has already created its products, so another business type needs a fresh
    // one. The last entry of the list is taken by its index: with 9 types that is 8.
    std::unique_ptr<FirstRunWizardScreen> other(new FirstRunWizardScreen(*container));
    other->wizard().choose(int(businessTypes().size()) - 1);
    shoot(QStringLiteral("wizard-2-first-product"), other.get());
}

TEST_F(FirstRunGallery, Tutorial) {
    std::unique_ptr<TutorialScreen> general(new TutorialScreen(*container, false));
    shoot(QStringLiteral("tutorial-general-1"), general.get());
    // Pages count from 0 here and from 1 in the picture names, so page 4 is saved as
    // "tutorial-general-5".
    general->flow().setPage(4);
    shoot(QStringLiteral("tutorial-general-5"), general.get(), {420, 800});
    std::unique_ptr<TutorialScreen> news(new TutorialScreen(*container, true));
    news->flow().setPage(2);
    shoot(QStringLiteral("tutorial-news-3"), news.get());
}

TEST_F(FirstRunGallery, LegalTexts) {
    std::unique_ptr<LegalScreen> legal(new LegalScreen(*container));
    // The text of tab 0 has to be loaded first, or the picture would show its loader.
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        QCoreApplication::processEvents();
        return !legal->showsLoader(0);
    }));
    shoot(QStringLiteral("legal-privacy"), legal.get());
    legal->tabs()->setCurrentIndex(1);
    shoot(QStringLiteral("legal-terms-narrow"), legal.get(), {420, 800});
}

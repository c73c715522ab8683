/*
 * Takes pictures of the settings, account, feedback, licences and branding pages, with the dialogs
 * that open over some of them. Unlike galleries that use `containerOver`, these sign in to a
 * seeded test backend, and the membership comes from there. `signedIn` gives a container ready for
 * use, and `shootPage` takes it over, builds the page and disposes of both. Where a picture needs
 * a dialog, its flow is started without waiting for its end and `opened` picks up the dialog it
 * shows.
 */
#include "gallery_support.h"
#include "screen_gallery.h"

#include "app/root/licenses.h"
#include "app/ui/soft_dialog.h"
#include "core/async/fire_and_forget.h"
#include "core/backend/backend_auth.h"
#include "core/backend/backend_client.h"
#include "core/database/app_database.h"
#include "core/logging/log.h"
#include "core/providers.h"
#include "features/account/review_prompt.h"
#include "features/branding/data/branding_flow.h"
#include "features/branding/ui/branding_screen.h"
#include "features/products/data/products_providers.h"
#include "features/settings/ui/account_flows.h"
#include "features/settings/ui/account_screen.h"
#include "features/settings/ui/close_business_flow.h"
#include "features/settings/ui/feedback_screen.h"
#include "features/settings/ui/licenses_page.h"
#include "features/settings/ui/settings_screen.h"
#include "features/settings/ui/settings_section_screen.h"
#include "support/backend/demo_catalogue.h"
#include "support/backend/demo_shop.h"
#include "support/backend/onboarding_procedures.h"
#include "support/backend/settings_procedures.h"
#include "support/event_loop.h"
#include "support/test_client.h"

#include <QPlainTextEdit>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

// Goes to the base class's fake clock, which the test backend's client shares.
const QDateTime kNow(QDate(2026, 12, 15), QTime(15, 0), Qt::UTC);
const QString kSeller = QStringLiteral("luis@example.com");
const QString kPassword = QStringLiteral("clave segura");

// `n` only keeps the ids apart: `pendingSale(2)` has the id "op-2". The tests use these to fill
// the list of unsynced operations without writing anything to the database.
OutboxOp pendingSale(int n) {
    OutboxOp op;
    op.id = QStringLiteral("op-%1").arg(n);
    op.businessId = QStringLiteral("b");
    op.kind = QStringLiteral("create_sale");
    op.status = OutboxStatus::Pending;
    return op;
}

// The settings over the demo shop on a test backend, its owner Ana or its seller Luis signed in.
class SettingsGallery : public ScreenGallery {
protected:
    SettingsGallery() : ScreenGallery(kNow) {}

    // Can take the address of `clock` here because the base class, which owns it, is fully built
    // before this member.
    TestClient net{&clock};
    DemoShop shop;

    void SetUp() override {
        // The base class comes first, as it opens the database that `signedIn` hands to its
        // containers. The shop follows, because the catalogue, the brand and the seller's
        // membership all need the ids it returns.
        ScreenGallery::SetUp();
        shop = seedDemoShop(net.backend, QStringLiteral("ana@example.com"), kPassword);
        seedDemoCatalogue(net.backend, shop);
        installOnboardingProcedures(net.backend);
        installSettingsProcedures(net.backend);
        seedDemoBrand(net.backend, shop.businessId);
        const QString seller = net.backend.addUser(kSeller, kPassword);
        addMember(net.backend, shop.businessId, seller, "seller");
    }
    void TearDown() override {
        // Connections the backend still holds open are let go first, so that what waits on them
        // can end before the base class drains and closes the database.
        net.backend.releaseHangingConnections();
        ScreenGallery::TearDown();
    }
    // Signs in before the container exists, so its providers start with a session. It then flushes
    // until the membership is no longer loading; otherwise a page could be built before the user's
    // role is known. A timeout is recorded as a failure, but the container is still returned.
    std::unique_ptr<ProviderContainer> signedIn(bool admin, std::vector<Override> overrides = {}) {
        await(net.client->auth().signInWithPassword(admin ? QStringLiteral("ana@example.com") : kSeller,
                                                    kPassword));
        overrides.push_back(backendProvider.overrideWithValue(net.client.get()));
        overrides.push_back(databaseProvider.overrideWithValue(database));
        auto container = std::make_unique<ProviderContainer>(std::move(overrides));
        EXPECT_TRUE(runUntil([&] {
            container->flush();
            return !container->read(membershipProvider).isLoading();
        }));
        return container;
    }
    // Shoots one section as one role. The name joins both, so `section("cuenta", false)` gives
    // "settings-cuenta-seller". The builder keeps the bare `id` pointer, which is enough because
    // `shootPage` calls it before returning.
    void section(const char* id, bool admin, QSize size = QSize(420, 900),
                 std::vector<Override> overrides = {}) {
        const QString name = QStringLiteral("settings-%1-%2")
                                 .arg(QLatin1String(id), QLatin1String(admin ? "admin" : "seller"));
        shootPage(signedIn(admin, std::move(overrides)), name, size, [id](ProviderContainer& container) {
            return new SettingsSectionScreen(container, QString::fromUtf8(id));
        });
    }
    // The dialog a flow opens over `page`, once it is there.
    static SoftDialog* opened(QWidget* page) {
        // Looks through the whole window and takes the last dialog found. The result is null if
        // none appears in time, and `shootPage` then treats the page as having no dialog.
        SoftDialog* found = nullptr;
        runUntil([&] {
            const auto open = page->window()->findChildren<SoftDialog*>();
            found = open.isEmpty() ? nullptr : open.back();
            return found != nullptr;
        });
        return found;
    }
};

TEST_F(SettingsGallery, SettingsPage) {
    // Two sales waiting to be sent, given through the provider so that the pages and the sign-out
    // dialog are drawn with unsynced work present.
    const std::vector<Override> pending{
        unsyncedOpsProvider.overrideWithValue(QList<OutboxOp>{pendingSale(1), pendingSale(2)})};
    for (const auto& [name, size] :
         {std::pair{"narrow", QSize(420, 860)}, std::pair{"wide", QSize(1024, 820)}})
        shootPage(signedIn(true, pending), QStringLiteral("settings-%1").arg(QLatin1String(name)), size,
                  [](ProviderContainer& container) { return new SettingsScreen(container); });
    shootPage(
        signedIn(true, pending), QStringLiteral("settings-sign-out-dialog"), QSize(420, 860),
        [](ProviderContainer& container) { return new SettingsScreen(container); },
        [](QWidget* page, ProviderContainer&) {
            // The sign-out flow goes on while its dialog waits for an answer, so awaiting it here
            // would hold up the shot.
            fireAndForget(static_cast<SettingsScreen*>(page)->signOut(), lcAuth(), QStringLiteral("gallery"));
            return opened(page);
        });
}

TEST_F(SettingsGallery, SettingsSections) {
    // Each call signs in anew with its own container. The heights differ because the longer
    // sections need more room in the picture.
    section("cuenta", true);
    section("cuenta", false);
    section("apariencia", true);
    section("avisos", true, QSize(420, 1300));
    section("impresion", true);
    // The feedback prompt is forced on in the administrator's shots only; the seller's shot leaves
    // that provider as it is.
    section("soporte", true, QSize(420, 1500), {feedbackPromptProvider.overrideWithValue(true)});
    section("soporte", false, QSize(420, 1500));
    section("privacidad", true);
    section("privacidad", false);
    section("xyz", true);
    section("soporte", true, QSize(1024, 1500), {feedbackPromptProvider.overrideWithValue(true)});
}

TEST_F(SettingsGallery, CloseBusinessDialogs) {
    // Three unsent sales, so the closing flow meets work that has not reached the backend.
    const std::vector<Override> unsent{unsyncedOpsProvider.overrideWithValue(
        QList<OutboxOp>{pendingSale(1), pendingSale(2), pendingSale(3)})};
    shootPage(
        signedIn(true, unsent), QStringLiteral("settings-close-business"), QSize(420, 900),
        [](ProviderContainer& container) {
            return new SettingsSectionScreen(container, QStringLiteral("privacidad"));
        },
        [](QWidget* page, ProviderContainer& container) {
            fireAndForget(closeBusinessFlow(page, container), lcApp(), QStringLiteral("gallery"));
            return opened(page);
        });
}

TEST_F(SettingsGallery, AccountPage) {
    // Changed before `signedIn`, so that the session and the container start with the birthday and
    // with push notices turned off.
    net.backend.updateUserMetadata(shop.userId, Json{{"birthday", "1990-03-07"}, {"notify_push", false}});
    for (const auto& [name, size] :
         {std::pair{"narrow", QSize(420, 900)}, std::pair{"wide", QSize(1024, 820)}})
        shootPage(signedIn(true), QStringLiteral("account-%1").arg(QLatin1String(name)), size,
                  [](ProviderContainer& container) { return new AccountScreen(container); });
    shootPage(
        signedIn(true), QStringLiteral("account-delete-dialog"), QSize(420, 900),
        [](ProviderContainer& container) { return new AccountScreen(container); },
        [](QWidget* page, ProviderContainer& container) {
            fireAndForget(deleteAccountFlow(page, container), lcAuth(), QStringLiteral("gallery"));
            return opened(page);
        });
}

TEST_F(SettingsGallery, FeedbackAndLicences) {
    shootPage(signedIn(true), QStringLiteral("feedback-form"), QSize(420, 760),
              [](ProviderContainer& container) {
                  // A bare pointer is fine here: `shootPage` puts what the builder returns into a
                  // `unique_ptr` at once. The text is filled in before the page is first shown.
                  auto* screen = new FeedbackScreen(container);
                  screen->field()->setPlainText(QStringLiteral("Me gustaría ver las ventas por hora."));
                  return screen;
              });
    // As the program does at start.
    if (licenses().isEmpty())
        registerFontLicenses();
    // `openLicensesPage` returns its dialog directly, so there is no flow to start and no need for
    // `opened`.
    shootPage(
        signedIn(true), QStringLiteral("settings-licences"), QSize(420, 760),
        [](ProviderContainer& container) {
            return new SettingsSectionScreen(container, QStringLiteral("privacidad"));
        },
        [](QWidget* page, ProviderContainer&) { return openLicensesPage(page); });
}

TEST_F(SettingsGallery, BrandingPage) {
    for (const auto& [name, size] :
         {std::pair{"narrow", QSize(420, 2300)}, std::pair{"wide", QSize(1024, 2200)}})
        shootPage(signedIn(true), QStringLiteral("branding-%1").arg(QLatin1String(name)), size,
                  [](ProviderContainer& container) {
                      auto* screen = new BrandingScreen(container);
                      // The branding data loads asynchronously, so the builder flushes the
                      // container until the flow has finished loading. `shootPage` settles for a
                      // fixed number of rounds only, which need not be enough for answers from the
                      // backend.
                      EXPECT_TRUE(runUntil([&] {
                          container.flush();
                          return !screen->flow()->isLoading();
                      }));
                      return screen;
                  });
}

} // namespace

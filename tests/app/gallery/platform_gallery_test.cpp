/*
 * Draws the platform admin screens to images: the five panel tabs filled and empty, a wide panel,
 * a note dialog, a denied page, and the comments and usage screens. SetUp seeds a test backend and
 * signs in as the shop's owner. Each shot then gets its own container over that signed-in client
 * and a builder that waits for the screen's data before handing the screen back. The empty shots
 * keep the same seed and put canned answers in front of the admin procedures, so emptyPlatform has
 * to run before the shots it is meant for.
 */
#include "screen_gallery.h"

#include "core/backend/backend_auth.h"
#include "core/backend/backend_client.h"
#include "core/providers.h"
#include "features/account/platform_admin.h"
#include "features/platform_admin/data/feedback_pager.h"
#include "features/platform_admin/ui/admin_flows.h"
#include "features/platform_admin/ui/admin_screen.h"
#include "features/platform_admin/ui/feedback_admin_screen.h"
#include "features/platform_admin/ui/note_dialog.h"
#include "features/platform_admin/ui/stats_admin_screen.h"
#include "support/backend/demo_catalogue.h"
#include "support/backend/demo_shop.h"
#include "support/backend/platform_procedures.h"
#include "support/backend/settings_procedures.h"
#include "support/event_loop.h"
#include "support/test_client.h"

#include <QTabBar>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

const QDateTime kNow(QDate(2026, 12, 15), QTime(15, 0), Qt::UTC);
const QString kPassword = QStringLiteral("clave segura");
// Indexed by tab position and used in the image names, so the order here has to follow the order
// of the panel's tabs.
const char* const kTabNames[] = {"resumen", "denuncias", "negocios", "usuarios", "actividad"};
const char* const kLists[] = {"admin_list_reports", "admin_list_businesses", "admin_list_users",
                              "admin_list_audit", "admin_list_feedback"};

// The platform panel over the demo shop on a test backend; its owner Ana runs the platform. The "empty"
// shots have a platform with nothing in its lists yet.
class PlatformGallery : public ScreenGallery {
protected:
    PlatformGallery() : ScreenGallery(kNow) {}

    TestClient net{&clock};
    DemoShop shop;

    // The order matters: the catalogue and platform seeds take the shop made first, and the
    // sign-in needs the account that seedDemoShop created with this same address and password.
    void SetUp() override {
        ScreenGallery::SetUp();
        shop = seedDemoShop(net.backend, QStringLiteral("ana@example.com"), kPassword);
        seedDemoCatalogue(net.backend, shop);
        installSettingsProcedures(net.backend);
        installPlatformProcedures(net.backend);
        seedDemoPlatform(net.backend, shop.userId);
        await(net.client->auth().signInWithPassword(QStringLiteral("ana@example.com"), kPassword));
    }
    void TearDown() override {
        // Connections the backend still holds open are let go first, while the client and the base
        // fixture are both still there.
        net.backend.releaseHangingConnections();
        ScreenGallery::TearDown();
    }

    // The backend override is added after the caller's own, so every container built here talks
    // through the client that SetUp signed in.
    std::unique_ptr<ProviderContainer> signedIn(std::vector<Override> overrides = {}) {
        overrides.push_back(backendProvider.overrideWithValue(net.client.get()));
        return containerOver(true, std::move(overrides));
    }
    void emptyPlatform() {
        // Each list procedure answers with success and an empty array, which is an empty list and
        // not a failed read.
        for (const char* procedure : kLists)
            net.backend.addFault(QStringLiteral("POST"), QStringLiteral("/rpc/") + QLatin1String(procedure),
                                 Fault::answer(200, Json::array()));
        Json zeros = Json::object();
        // The overview is an object of counts, so an empty array would not do: each count is
        // spelled out as zero.
        for (const char* key : {"users", "suspended", "businesses", "catalogs_active", "open_reports",
                                "hidden", "sales_30d", "orders_30d"})
            zeros[key] = 0;
        net.backend.addFault(QStringLiteral("POST"), QStringLiteral("/rpc/admin_overview"),
                             Fault::answer(200, zeros));
        // One user and one business exist, but nothing has been sold. The first day fits the fixed
        // clock: from 16 November to 15 December, both included, is 15 + 15 = 30 days.
        net.backend.addFault(QStringLiteral("POST"), QStringLiteral("/rpc/admin_stats"),
                             Fault::answer(200, Json{{"days", 30},
                                                     {"from", "2026-11-16"},
                                                     {"series", Json::array()},
                                                     {"totals", Json::object()},
                                                     {"users", 1},
                                                     {"businesses", 1},
                                                     {"businesses_selling_today", 0},
                                                     {"sales_today", 0}}));
    }

    // The panel on tab `index`, with its content read.
    static AdminScreen* panelOn(ProviderContainer& container, int index) {
        // Created without a parent, so whoever receives the returned screen has to own it.
        auto* screen = new AdminScreen(container);
        // The container is flushed on each pass so that provider changes reach the screen. The
        // tabs are touched only after the frame has got to its body.
        EXPECT_TRUE(runUntil([&] {
            container.flush();
            return screen->shown() == PlatformAdminFrame::Shown::Body;
        }));
        screen->tabs()->setCurrentIndex(index);
        // The summary tab is asked to load explicitly. Waiting for "not loading" alone could pass
        // before a read starts or after it fails, so the overview must be present too.
        if (auto* summary = qobject_cast<AdminOverviewView*>(screen->tabView(0)); summary && index == 0) {
            summary->flow()->ensureLoaded();
            EXPECT_TRUE(
                runUntil([&] { return !summary->flow()->isLoading() && summary->flow()->overview(); }));
        } else if (auto* list = qobject_cast<AdminListView*>(screen->tabView(index))) {
            // An optional tells "not read yet" from "read and empty", so this wait also ends for
            // the empty platform.
            EXPECT_TRUE(runUntil([&] { return list->flow()->rows().has_value(); }));
        }
        return screen;
    }
    void shootTabs(const QString& suffix) {
        for (int index = 0; index < 5; ++index) {
            // A fresh container for each tab keeps one shot's state out of the next. Index 1 with
            // the suffix "-empty" gives "platform-denuncias-empty".
            shootPage(
                signedIn(), QStringLiteral("platform-%1%2").arg(QLatin1String(kTabNames[index]), suffix),
                QSize(420, 900), [index](ProviderContainer& container) { return panelOn(container, index); });
        }
    }
    void shootComments(const QString& name) {
        shootPage(signedIn(), name, QSize(420, 900), [](ProviderContainer& container) {
            auto* screen = new FeedbackAdminScreen(container);
            // The body can still be null in the first passes, so it is tested before its pager is
            // asked anything.
            EXPECT_TRUE(runUntil([&] {
                container.flush();
                return screen->feedbackBody() && !screen->feedbackBody()->pager()->isLoading();
            }));
            return screen;
        });
    }
    void shootStats(const QString& name) {
        shootPage(signedIn(), name, QSize(420, 1500), [](ProviderContainer& container) {
            auto* screen = new StatsAdminScreen(container);
            EXPECT_TRUE(runUntil([&] {
                container.flush();
                return screen->statsBody() && !screen->statsBody()->flow()->isLoading();
            }));
            return screen;
        });
    }
};

TEST_F(PlatformGallery, PanelTabs) {
    shootTabs(QString());
    shootPage(signedIn(), QStringLiteral("platform-resumen-wide"), QSize(1024, 820),
              [](ProviderContainer& container) { return panelOn(container, 0); });
    // The second callback runs on the finished page and returns the dialog opened over it; tab 3
    // is the users list behind it.
    shootPage(
        signedIn(), QStringLiteral("platform-note-dialog"), QSize(420, 900),
        [](ProviderContainer& container) { return panelOn(container, 3); },
        [](QWidget* page, ProviderContainer&) {
            return openNoteDialog(page, QStringLiteral("Suspender cuenta"), true);
        });
    // Builds the screen directly instead of through panelOn, whose wait is for the body that only
    // an admitted user gets.
    shootPage(signedIn({isPlatformAdminProvider.overrideWithValue(false)}), QStringLiteral("platform-denied"),
              QSize(420, 760), [](ProviderContainer& container) { return new AdminScreen(container); });
}

TEST_F(PlatformGallery, PanelTabsEmpty) {
    emptyPlatform();
    shootTabs(QStringLiteral("-empty"));
}

// The filled shots come first: once emptyPlatform has run, the same backend answers these
// procedures with nothing.
TEST_F(PlatformGallery, CommentsAndUsage) {
    shootComments(QStringLiteral("admin-comments"));
    shootStats(QStringLiteral("admin-usage"));
    emptyPlatform();
    shootComments(QStringLiteral("admin-comments-empty"));
    shootStats(QStringLiteral("admin-usage-empty"));
}

} // namespace

/*
 * Builds the ground that the catalogue's screen tests stand on: backend rows, a provider container
 * over them and a window. SetUp() runs in a fixed order: sign-in comes before the membership,
 * which needs the user's id, and the container exists before the window follows it. Tests change
 * what the server answers by writing to the row that business() refers to.
 */
#pragma once

#include "app/messages/message_bar.h"
#include "app/notifications/text_share_sheet.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/soft_dialog.h"
#include "core/providers/providers_fixture.h"
#include "support/backend/business_rows.h"
#include "support/backend/catalog_procedures.h"
#include "support/recording_share_targets.h"
#include "support/test_window.h"

#include <QTest>

namespace verallo::test {

// An admin of "b-1" signed in on the test backend with the catalogue's procedures, a container whose share
// targets are recorded, and a window to show screens in.
class CatalogUiTest : public ProvidersTest, protected TestWindow {
protected:
    // A member, so that reduced motion is in force from before SetUp() until after TearDown().
    ScopedReduceMotion still{true};
    // The container gets this same object, so a test can read here what a screen copied or shared.
    std::shared_ptr<RecordingShareTargets> shared = std::make_shared<RecordingShareTargets>();

    void SetUp() override {
        ProvidersTest::SetUp();
        installCatalogProcedures(backend);
        signIn();
        seedMembership(backend, QStringLiteral("b-1"), userId, "admin");
        business()["name"] = "Bodega El Sol";
        // The override below copies the path, because it may run after SetUp() has returned and
        // this local is gone.
        const QString path = databasePath();
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            backendProvider.overrideWithValue(client.get()),
            databaseProvider.overrideWith([path](Ref& ref) { return openAppDatabase(ref, path); }),
            textShareTargetsProvider.overrideWithValue(shared)});
        openWindow({480, 1600});
        followContainer(container.get());
    }
    // The window goes first, while what the base fixture takes down is still there for the screens
    // in it.
    void TearDown() override {
        closeWindow();
        ProvidersTest::TearDown();
    }

    // A reference into the backend's table, not a copy: writing to it changes the server's data.
    // It takes the first row, so the table must not be empty.
    Json& business() { return backend.table(QStringLiteral("businesses"))[0]; }

    // Adds a review of "b-1" written on `day` of November 2026.
    void addReview(int rating, Json text, Json name, int day) {
        // The id counts the rows already there: "r-0" in an empty table, then "r-1". A day below
        // 10 gets a leading zero, so 5 becomes "2026-11-05T12:00:00Z"; pass 1 to 30.
        backend.table(QStringLiteral("catalog_reviews"))
            .push_back(
                Json{{"id", "r-" + std::to_string(backend.table(QStringLiteral("catalog_reviews")).size())},
                     {"business_id", "b-1"},
                     {"rating", rating},
                     {"text", std::move(text)},
                     {"name", std::move(name)},
                     {"created_at",
                      "2026-11-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "T12:00:00Z"},
                     {"order_code", "P-0001"}});
    }
};

} // namespace verallo::test

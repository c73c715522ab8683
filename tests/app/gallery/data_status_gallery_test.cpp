/*
 * Pictures the outbox screen, and the offline band and sync tile that sit over the hub, for
 * several sets of queued operations. Each Shot is one parameter of the test, which runs through
 * three sizes and gives each a fresh database file and container, with the operations and the
 * membership supplied as overrides. Screens go through shootLightAndDark(), the band and the tile
 * through shootTile(). The theme and the offline flag are global, so TearDown() puts both back.
 */
#include "gallery_support.h"

#include "support/contrast.h"

#include "app/theme/theme.h"
#include "app/ui/no_internet_band.h"
#include "app/ui/reduced_motion.h"
#include "core/database/app_database.h"
#include "core/providers.h"
#include "core/sync/sync_service.h"
#include "core/time/clock.h"
#include "features/data_status/data/data_status_providers.h"
#include "features/data_status/ui/sync_screen.h"
#include "features/data_status/ui/sync_status_tile.h"
#include "features/products/data/products_providers.h"
#include "support/event_loop.h"

#include <QDir>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

// Given in local time, while the fixture's clock gets the same instant in UTC, so ages counted
// from either agree.
const QDateTime kNow(QDate(2026, 12, 18), QTime(15, 30), Qt::LocalTime);

// Makes an operation created `minutesAgo` before kNow, with the same time for its last update: 95
// gives 13:55. The business is b-1, the id in the membership the test supplies. An operation
// without an error carries nullopt rather than an empty text.
OutboxOp op(const char* id, const char* kind, OutboxStatus status, qint64 attempts,
            std::optional<QString> error, const char* payload, int minutesAgo) {
    OutboxOp row;
    row.id = QLatin1String(id);
    row.businessId = QStringLiteral("b-1");
    row.userId = QStringLiteral("u-1");
    row.kind = QLatin1String(kind);
    row.payload = QLatin1String(payload);
    row.status = status;
    row.attempts = attempts;
    row.lastError = std::move(error);
    row.createdAt = kNow.addSecs(-60 * minutesAgo);
    row.updatedAt = row.createdAt;
    return row;
}

// One operation in each state, a few kinds, errors of conflicts and of a discard.
QList<OutboxOp> everyState() {
    // Listed from the oldest, 95 minutes, to the newest, 10. The suite at the end takes [2], the
    // conflict over stock, and [5], the discarded sale, by index, so inserting or moving a row
    // changes those shots. The sales hold three, one or two items in p_items.
    return {op("a", "create_sale", OutboxStatus::Pending, 0, std::nullopt, R"({"p_items":[{},{},{}]})", 95),
            op("b", "start_shift", OutboxStatus::Syncing, 1, std::nullopt, "{}", 80),
            op("c", "create_sale", OutboxStatus::Conflict, 2, QStringLiteral("INSUFFICIENT_STOCK"),
               R"({"p_items":[{}]})", 60),
            op("d", "create_sale", OutboxStatus::Conflict, 1, QStringLiteral("PRICE_CHANGED"),
               R"({"p_items":[{},{}]})", 45),
            op("e", "cash_movement", OutboxStatus::Pending, 3, QStringLiteral("timeout"), "{}", 30),
            op("f", "create_sale", OutboxStatus::Failed, 1, QStringLiteral("Descartada por el usuario"),
               R"({"p_items":[{}]})", 20),
            op("g", "receive_goods", OutboxStatus::Failed, 1, QStringLiteral("NOT_A_MEMBER"), "{}", 10)};
}

// `name` also becomes part of the test's name and of the picture files, and GoogleTest accepts
// only letters, digits and underscores in such a name.
struct Shot {
    const char* name;
    QList<OutboxOp> ops;
    bool offline;
};

// GoogleTest finds this through the argument's namespace and prints the name; without it a failing
// case would be described by the raw bytes of the struct.
void PrintTo(const Shot& shot, std::ostream* out) {
    *out << shot.name;
}

// The hub's pieces of this feature: the band and the tile, as they sit over the hub.
QWidget* hubPieces(ProviderContainer& container) {
    // The page has no parent, so the caller must own it. The layout makes the band and the tile
    // its children, and they are deleted with it.
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->addWidget(new NoInternetBand);
    column->addWidget(new SyncStatusTile(container));
    column->addStretch(1);
    return page;
}

// The tile and the band paint their texts, which the contrast check cannot find: shot light and dark after a
// switch at run time, and checked for having drawn something.
void shootTile(QWidget* page, const QString& base) {
    for (const Brightness brightness : {Brightness::Light, Brightness::Dark}) {
        applyTheme(buildTheme(brightness, false));
        // Several rounds of events give the widgets time to take in the new theme before they are
        // rendered.
        for (int i = 0; i < 8; ++i)
            QCoreApplication::processEvents();
        const QImage image = renderAt(page, 2);
        const QString file = base + (brightness == Brightness::Dark ? QStringLiteral("-dark.png")
                                                                    : QStringLiteral("-light.png"));
        // EXPECT lets the loop go on, so a light picture that fails does not keep the dark one
        // from being made.
        EXPECT_TRUE(image.save(file)) << file.toStdString();
        EXPECT_FALSE(isOneColour(image, 3)) << file.toStdString();
    }
    // The loop leaves the dark theme in force, so light is put back for whatever is built next.
    applyTheme(buildTheme(Brightness::Light, false));
}

class DataStatusGallery : public ::testing::TestWithParam<Shot> {
protected:
    // mkpath() also succeeds when the folder is already there. A failed assertion in SetUp() skips
    // the test body, so no picture is attempted without a folder.
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(dir)); }
    // Runs even when the test body stopped early, so a dark theme or the offline flag does not
    // leak into the next case.
    void TearDown() override {
        applyTheme(buildTheme(Brightness::Light, false));
        syncOffline().set(false);
    }

    ScopedReduceMotion still{true};
    // Must be declared before scopedClock, which is built from it and, as members are destroyed in
    // reverse order, is also gone before it.
    FakeClock clock{kNow.toUTC()};
    ScopedClock scopedClock{clock};
    const QString dir = QStringLiteral(VERALLO_GALLERY_DIR);
};

} // namespace

// The outbox screen and the hub's tile and band, built light, shot, switched to dark while shown and shot
// again, wide and narrow.
TEST_P(DataStatusGallery, Screen) {
    const Shot& shot = GetParam();
    struct Size {
        const char* name;
        QSize size;
        bool tile;
    };
    for (const Size& size : {Size{"wide", {1100, 1000}, false}, Size{"narrow", {420, 1250}, false},
                             Size{"tile", {420, 200}, true}}) {
        // The screen has to be built in light, so that its dark picture shows a switch made at run
        // time and not a screen that was born dark.
        applyTheme(buildTheme(Brightness::Light, false));
        syncOffline().set(shot.offline);
        // Declared ahead of the database, so it is destroyed after it and the folder is removed
        // only once this test has let go of the file.
        QTemporaryDir folder;
        auto database = std::make_shared<AppDatabase>(folder.filePath(QStringLiteral("verallo.sqlite")));
        {
            ProviderContainer container({databaseProvider.overrideWithValue(database),
                                         membershipProvider.overrideWithValue(Membership(
                                             QStringLiteral("America/Havana"), QStringLiteral("b-1"),
                                             QStringLiteral("Bodega La Esquina"), QStringLiteral("admin"))),
                                         unsyncedOpsProvider.overrideWithValue(shot.ops),
                                         lastSyncProvider.overrideWithValue(kNow.addSecs(-3600))});
            std::unique_ptr<QWidget> screen(size.tile ? hubPieces(container) : new SyncScreen(container));
            screen->setAutoFillBackground(true);
            screen->resize(size.size);
            // The intro reads its stored choice before it shows, so it opens without its animation.
            drainDatabase(*database);
            screen->show();
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();

            const QString name =
                QStringLiteral("sync-%1-%2").arg(QString::fromLatin1(shot.name), QLatin1String(size.name));
            if (size.tile)
                shootTile(screen.get(), dir + u'/' + name);
            else
                shootLightAndDark(screen.get(), dir + u'/' + name, name);
            // The screen goes first, while its container is alive, and database work it may still
            // have queued is drained before the container follows.
            screen.reset();
            drainDatabase(*database);
        }
        // Objects handed to deleteLater() are destroyed here, so they do not linger into the next
        // size.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Four cases by three sizes. "rows" gives the test Screens/DataStatusGallery.Screen/rows and
// pictures such as sync-rows-wide, and it is the only case shot offline.
INSTANTIATE_TEST_SUITE_P(
    Screens, DataStatusGallery,
    ::testing::Values(Shot{"rows", everyState(), true},
                      Shot{"review", {everyState()[2], everyState()[5]}, false}, Shot{"empty", {}, false},
                      // A sale the server refused for good, and one the user discarded.
                      Shot{"refused",
                           {op("r", "create_sale", OutboxStatus::Failed, 1, QStringLiteral("SHIFT_REQUIRED"),
                               R"({"p_items":[{}]})", 15),
                            everyState()[5]},
                           false}),
    [](const auto& info) { return std::string(info.param.name); });

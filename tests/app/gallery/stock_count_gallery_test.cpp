/*
 * Pictures the stock count screen while counting, at review, with its history, and as a seller
 * sees it. The providers are overridden with fixed values and a count under way is written to the
 * local database, so these inputs need no server. The name of the Shot decides which steps the one
 * test takes, and also names the picture and the test case. Cleanup has an order: widgets first,
 * then the database's pending work, then the container.
 */
#include "gallery_support.h"
#include "local_shop_gallery.h"

#include "app/ui/soft_dialog.h"
#include "core/database/app_database.h"
#include "core/providers.h"
#include "features/inventory/data/stock_count_flow.h"
#include "features/inventory/inventory_keys.h"
#include "features/inventory/ui/stock_count_dialogs.h"
#include "features/inventory/ui/stock_count_history_tab.h"
#include "features/inventory/ui/stock_count_screen.h"
#include "features/inventory/ui/stock_count_tab.h"
#include "features/products/data/products_providers.h"
#include "support/event_loop.h"

#include <QCheckBox>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

struct Shot {
    const char* name;
    QSize size;
};

void PrintTo(const Shot& shot, std::ostream* out) {
    *out << shot.name;
}

using StockCountGallery = LocalShopGallery<Shot>;

// The first entry agrees with itself: two of its three items differ, by -2 and +1, hence adjusted
// = 2, and 1300 for two missing units is 650 each. The second sets nothing but its date, which
// shows how a bare entry looks.
QList<StockCountHistoryEntry> history() {
    StockCountHistoryEntry first;
    first.createdAt = QDateTime(QDate(2026, 12, 15), QTime(18, 30), Qt::UTC);
    first.adjusted = 2;
    first.shortageCost = Decimal::parse("1300");
    first.surplusCost = Decimal::parse("180");
    first.byName = QStringLiteral("Ana");
    first.note = QStringLiteral("Cierre de mes");
    first.items = {{QStringLiteral("Café molido 250 g"), Decimal(24), Decimal(22), Decimal(-2)},
                   {QStringLiteral("Refresco de cola 355 ml"), Decimal(48), Decimal(49), Decimal(1)},
                   {QStringLiteral("Arroz"), Decimal(10), Decimal(10), Decimal(0)}};
    StockCountHistoryEntry second;
    second.createdAt = QDateTime(QDate(2026, 11, 30), QTime(20, 5), Qt::UTC);
    return {first, second};
}

} // namespace

// Each shot is taken light, then dark after a switch at run time.
TEST_P(StockCountGallery, CountReviewAndHistory) {
    const Shot& shot = GetParam();
    const QString name = QString::fromLatin1(shot.name);
    const QList<Product> products = galleryShopProducts();
    // Two counts are stored as typed text before the screen exists, so it can open on a count
    // already under way.
    StockCountDraft draft = StockCountDraft::fresh();
    draft.counts[products[0].id()] = QStringLiteral("22");
    draft.counts[products[1].id()] = QStringLiteral("48");
    await(kv::stockCountDraft(QStringLiteral("biz-1")).write(*database, draft.toStored()));
    std::map<QString, Decimal> costs{{products[0].id(), Decimal(650)}};
    ProviderContainer container({
        databaseProvider.overrideWithValue(database),
        membershipProvider.overrideWithValue(
            std::optional<Membership>(galleryMember(name != QLatin1String("seller")))),
        productsProvider.overrideWithValue(AsyncValue<QList<Product>>::data(products)),
        categoriesProvider.overrideWithValue(galleryShopCategories()),
        productCostsProvider.overrideWithValue(costs),
        unsyncedOpsProvider.overrideWithValue(QList<OutboxOp>{OutboxOp{}}),
        stockCountHistoryProvider.overrideWithValue(history()),
    });
    {
        // The block around the window destroys it, and the screen inside it, before the container
        // the screen was built on is disposed.
        auto window = std::make_unique<QWidget>();
        window->resize(shot.size);
        window->setAutoFillBackground(true);
        auto* screen = new StockCountScreen(container, window.get());
        screen->resize(shot.size);
        markAsDialogHost(window.get());
        window->show();
        ASSERT_TRUE(runUntil([&] {
            container.flush();
            return screen->countTab()->isLoaded();
        }));
        // The seller's case leaves this switch alone; its membership was made with the flag false,
        // the others with true.
        if (name != QLatin1String("seller"))
            screen->countTab()->expectedSwitch()->setChecked(true);
        if (name == QLatin1String("review")) {
            const std::optional<StockCountReview> review = await(screen->countTab()->flow().review());
            ASSERT_TRUE(review);
            // The result is kept and awaited after the dialogs are popped; awaiting it here would
            // get stuck, as nothing would close the dialog.
            auto shown = showCountReview(screen, *review, QStringLiteral("Cierre de mes"));
            for (int i = 0; i < 20; ++i)
                QCoreApplication::processEvents();
            const QList<SoftDialog*> open = window->findChildren<SoftDialog*>();
            ASSERT_EQ(open.size(), 1);
            shootLightAndDark(window.get(), dir + QStringLiteral("/stock-count-") + name, name,
                              open[0]->content());
            for (SoftDialog* dialog : window->findChildren<SoftDialog*>())
                dialog->pop();
            await(std::move(shown));
        } else {
            if (name == QLatin1String("history")) {
                screen->selectTab(1);
                runUntil([&] {
                    container.flush();
                    return screen->historyTab()->rows().size() == 2;
                });
                // Row 0 is the entry with items, so opening it has something to show; the second
                // has none.
                screen->historyTab()->toggle(0);
            }
            shootLightAndDark(window.get(), dir + QStringLiteral("/stock-count-") + name, name);
        }
    }
    // Widgets waiting in deleteLater go first and the database is drained next, while the
    // container is still alive to serve both.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    drainDatabase(*database);
    container.dispose();
}

INSTANTIATE_TEST_SUITE_P(Shots, StockCountGallery,
                         ::testing::Values(Shot{"count", {420, 1500}}, Shot{"count-wide", {1100, 1400}},
                                           Shot{"review", {420, 860}}, Shot{"history", {420, 760}},
                                           Shot{"seller", {420, 600}}),
                         [](const auto& info) {
                             // GoogleTest allows letters, digits and underscores in a case name,
                             // so count-wide becomes count_wide; the picture keeps the hyphen.
                             QString name = QString::fromLatin1(info.param.name);
                             return name.replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
                         });

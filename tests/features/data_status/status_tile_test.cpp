#include "core/database/app_database.h"
#include "core/providers/providers_fixture.h"
#include "core/sync/sync_service.h"
#include "features/data_status/ui/no_internet_band.h"
#include "features/data_status/ui/sync_status_tile.h"
#include "features/products/data/products_providers.h"
#include "support/backend/business_rows.h"

#include <QUuid>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

class StatusTileTest : public ProvidersTest {
protected:
    void SetUp() override {
        ProvidersTest::SetUp();
        signIn();
        seedMembership(backend, QStringLiteral("b-1"), userId, "seller");
    }

    void queue(const char* kind, OutboxStatus status) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QDateTime now = clock.now();
        await(db().enqueue(OutboxOpChanges::insert(
            id, QStringLiteral("b-1"), userId, QString::fromLatin1(kind), QStringLiteral("{}"), now, now)));
        OutboxOpChanges changes;
        changes.status = status;
        await(db().updateOp(id, changes));
    }
};

TEST_F(StatusTileTest, CountsTheSalesStillWaiting) {
    SyncStatusTile tile(*container);
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        return !container->read(membershipProvider).isLoading() && tile.waitingSales() == 0 &&
               container->read(unsyncedOpsProvider).hasValue();
    }));
    EXPECT_EQ(tile.title(), QString::fromUtf8("Tus datos están guardados"));
    EXPECT_EQ(tile.subtitle(), QStringLiteral("Todo guardado en la nube"));
    queue("create_sale", OutboxStatus::Pending);
    ASSERT_TRUE(runUntil([&] { return tile.waitingSales() == 1; }));
    EXPECT_EQ(tile.title(), QStringLiteral("Tienes 1 venta esperando internet"));
    EXPECT_EQ(tile.subtitle(), QString::fromUtf8("Se enviará sola cuando vuelva la conexión"));
    queue("create_sale", OutboxStatus::Conflict);
    queue("start_shift", OutboxStatus::Pending);
    ASSERT_TRUE(runUntil([&] { return tile.waitingSales() == 2; }));
    EXPECT_EQ(tile.title(), QStringLiteral("Tienes 2 ventas esperando internet"));
    EXPECT_EQ(tile.subtitle(), QString::fromUtf8("Se enviarán solas cuando vuelva la conexión"));
}

TEST(NoInternetBand, ShownOnlyWhileOffline) {
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* band = new NoInternetBand;
    layout->addWidget(band);
    layout->addStretch(1);
    page.resize(400, 300);
    page.show();
    syncOffline().set(false);
    EXPECT_FALSE(band->isVisible());
    syncOffline().set(true);
    EXPECT_TRUE(band->isVisible());
    EXPECT_TRUE(runUntil([&] { return band->height() > 0; }));
    syncOffline().set(false);
    EXPECT_FALSE(band->isVisible());
}

} // namespace

/*
 * Exercises the status tile's counts and Spanish texts against rows written straight into the
 * local outbox. Rows reach the tile through the container's providers rather than by a call on the
 * tile, so a test changes the database, polls with runUntil until the count or text has moved, and
 * then reads the title and subtitle. Status and error text decide where a sale falls: waiting, to
 * review, refused or discarded. The last test drives the same subtitle from the stored time of the
 * last sync instead of from rows.
 */
#include "core/database/app_database.h"
#include "core/database/key_value_keys.h"
#include "core/providers/providers_fixture.h"
#include "core/sync/sync_service.h"
#include "features/data_status/data/outbox_texts.h"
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
    // The membership names business b-1 and userId, the same pair queue() writes on its rows. Keep
    // the two in step, or the tile would be looking at another business than the one the rows
    // belong to.
    void SetUp() override {
        ProvidersTest::SetUp();
        signIn();
        seedMembership(backend, QStringLiteral("b-1"), userId, "seller");
    }

    // Enqueues with an empty JSON payload, then moves the row to the wanted status in a second
    // write, because the insert is given no status. The returned id lets a test alter the same row
    // later.
    QString queue(const char* kind, OutboxStatus status) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QDateTime now = clock.now();
        await(db().enqueue(OutboxOpChanges::insert(
            id, QStringLiteral("b-1"), userId, QString::fromLatin1(kind), QStringLiteral("{}"), now, now)));
        OutboxOpChanges changes;
        changes.status = status;
        await(db().updateOp(id, changes));
        return id;
    }
};

TEST_F(StatusTileTest, CountsTheSalesStillWaitingAndThoseToReview) {
    SyncStatusTile tile(*container);
    // A count of zero alone would not show that loading has finished, so the wait also demands a
    // loaded membership and a first value from unsyncedOpsProvider.
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        return !container->read(membershipProvider).isLoading() && tile.waitingSales() == 0 &&
               container->read(unsyncedOpsProvider).hasValue();
    }));
    EXPECT_EQ(tile.title(), QString::fromUtf8("Tus datos están guardados"));
    EXPECT_EQ(tile.subtitle(), QStringLiteral("Todo guardado en la nube"));
    const QString first = queue("create_sale", OutboxStatus::Pending);
    ASSERT_TRUE(runUntil([&] { return tile.waitingSales() == 1; }));
    EXPECT_EQ(tile.title(), QStringLiteral("Tienes 1 venta esperando internet"));
    EXPECT_EQ(tile.subtitle(), QString::fromUtf8("Se enviará sola cuando vuelva la conexión"));
    // Together with the first sale this makes two waiting, since Pending and Syncing both count.
    // The Conflict sale goes to salesToReview, and the pending start_shift counts in neither
    // because it is no sale.
    queue("create_sale", OutboxStatus::Syncing);
    queue("create_sale", OutboxStatus::Conflict);
    queue("start_shift", OutboxStatus::Pending);
    ASSERT_TRUE(runUntil([&] { return tile.waitingSales() == 2 && tile.salesToReview() == 1; }));
    // One sale is also up for review here, yet the title speaks of the waiting ones: waiting sales
    // take precedence.
    EXPECT_EQ(tile.title(), QStringLiteral("Tienes 2 ventas esperando internet"));
    EXPECT_EQ(tile.subtitle(), QString::fromUtf8("Se enviarán solas cuando vuelva la conexión"));
}

TEST_F(StatusTileTest, ADiscardedSaleNoLongerWaitsAndAConflictAsksForReview) {
    SyncStatusTile tile(*container);
    const QString sale = queue("create_sale", OutboxStatus::Conflict);
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        return tile.salesToReview() == 1;
    }));
    EXPECT_EQ(tile.waitingSales(), 0);
    EXPECT_EQ(tile.title(), QStringLiteral("Tienes 1 venta por revisar"));
    EXPECT_EQ(tile.subtitle(), QStringLiteral("No se pudo enviar: toca para revisarla"));

    // Discarding turns the row into a failed one with this exact text. The next test relies on the
    // same text to keep a failed sale out of refusedSales.
    EXPECT_EQ(await(db().failUnsentOp(sale, QStringLiteral("Descartada por el usuario"))), 1);
    ASSERT_TRUE(runUntil([&] { return tile.salesToReview() == 0; }));
    EXPECT_EQ(tile.waitingSales(), 0);
    EXPECT_EQ(tile.title(), QString::fromUtf8("Tus datos están guardados"));
}

// A sale the server refused for good is no saved sale: it has its own line, and the tile is not "Todo
// guardado". Only one the user discarded leaves the count.
TEST_F(StatusTileTest, ASaleRefusedForGoodIsNeverToldAsSaved) {
    SyncStatusTile tile(*container);
    const QString refused = queue("create_sale", OutboxStatus::Failed);
    OutboxOpChanges error;
    error.lastError = QStringLiteral("SHIFT_REQUIRED");
    await(db().updateOp(refused, error));
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        return tile.refusedSales() == 1;
    }));
    EXPECT_EQ(tile.title(), QStringLiteral("1 venta no se pudo enviar"));
    EXPECT_EQ(tile.subtitle(), QString::fromUtf8("El servidor la rechazó: toca para verla"));
    EXPECT_NE(tile.title(), QString::fromUtf8("Tus datos están guardados"));

    // Three failed sales exist by the end, but the count goes from 1 to 2: this one carries the
    // discard text as its lastError and is left out, while SHIFT_REQUIRED and NOT_A_MEMBER both
    // count.
    const QString discarded = queue("create_sale", OutboxStatus::Failed);
    error.lastError = QStringLiteral("Descartada por el usuario");
    await(db().updateOp(discarded, error));
    const QString second = queue("create_sale", OutboxStatus::Failed);
    error.lastError = QStringLiteral("NOT_A_MEMBER");
    await(db().updateOp(second, error));
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        return tile.refusedSales() == 2;
    }));
    EXPECT_EQ(tile.title(), QStringLiteral("2 ventas no se pudieron enviar"));
}

TEST_F(StatusTileTest, SaysWhenTheLastWholeSyncEnded) {
    SyncStatusTile tile(*container);
    // Converted to local time because the tile shows the hour as the user's clock has it; the
    // expected text is built from this same value.
    const QDateTime now = clock.now().toLocalTime();
    await(kv::lastSyncOk.write(db(), now.toString(Qt::ISODateWithMs)));
    const QString today =
        QStringLiteral("Todo guardado en la nube · última vez: hoy ") + now.toString(QStringLiteral("H:mm"));
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        return tile.subtitle() == today;
    })) << tile.subtitle().toStdString();
    // Three days back is no longer "hoy". The expected text comes from lastSyncWhen itself, so the
    // final check for " de " is what shows independently that a written date appears.
    const QDateTime before = now.addDays(-3);
    await(kv::lastSyncOk.write(db(), before.toString(Qt::ISODateWithMs)));
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        return tile.subtitle() != today;
    }));
    EXPECT_EQ(tile.subtitle(),
              QStringLiteral("Todo guardado en la nube · última vez: ") + lastSyncWhen(before, clock.now()));
    EXPECT_TRUE(tile.subtitle().contains(QStringLiteral(" de ")));
}

} // namespace

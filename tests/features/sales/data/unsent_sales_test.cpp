/*
 * Sorts a mixed list of outbox operations into the counts of unsent sales and checks each figure,
 * together with none(), which is false while any of these sales is still counted.
 */
#include "features/sales/data/unsent_sales.h"

#include <gtest/gtest.h>

using namespace verallo;

namespace {

OutboxOp opOf(const char* kind, OutboxStatus status, std::optional<QString> lastError = std::nullopt) {
    OutboxOp op;
    op.id = QStringLiteral("op-1");
    op.kind = QString::fromLatin1(kind);
    op.payload = QStringLiteral("{}");
    op.status = status;
    op.lastError = std::move(lastError);
    return op;
}

// Only a sale the user discarded or undid leaves the count; one the server refused for good is counted apart.
TEST(UnsentSales, OnlySalesTheSyncWillSendCountAsWaitingAndARefusedOneIsCountedApart) {
    const QList<OutboxOp> ops{
        opOf("create_sale", OutboxStatus::Pending),
        opOf("create_sale", OutboxStatus::Syncing),
        opOf("create_sale", OutboxStatus::Conflict),
        opOf("create_sale", OutboxStatus::Failed, QStringLiteral("SHIFT_REQUIRED")),
        opOf("create_sale", OutboxStatus::Failed, QStringLiteral("Descartada por el usuario")),
        opOf("create_sale", OutboxStatus::Failed, QStringLiteral("Deshecha por el usuario")),
        opOf("start_shift", OutboxStatus::Pending)};
    const UnsentSales count = countUnsentSales(ops);
    // The Pending and the Syncing sale make two; start_shift is pending as well but is not a sale.
    EXPECT_EQ(count.waiting, 2);
    EXPECT_EQ(count.toReview, 1);
    // Three sales are Failed and lastError tells them apart: SHIFT_REQUIRED counts here, the two
    // texts ending in "por el usuario" count nowhere.
    EXPECT_EQ(count.refused, 1);
    EXPECT_FALSE(count.none());
}

} // namespace

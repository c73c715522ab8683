#include "features/sales/data/unsent_sales.h"

#include <gtest/gtest.h>

using namespace verallo;

namespace {

OutboxOp opOf(const char* kind, OutboxStatus status) {
    OutboxOp op;
    op.id = QStringLiteral("op-1");
    op.kind = QString::fromLatin1(kind);
    op.payload = QStringLiteral("{}");
    op.status = status;
    return op;
}

TEST(UnsentSales, OnlySalesTheSyncWillSendCountAsWaiting) {
    const QList<OutboxOp> ops{
        opOf("create_sale", OutboxStatus::Pending), opOf("create_sale", OutboxStatus::Syncing),
        opOf("create_sale", OutboxStatus::Conflict), opOf("create_sale", OutboxStatus::Failed),
        opOf("start_shift", OutboxStatus::Pending)};
    const UnsentSales count = countUnsentSales(ops);
    EXPECT_EQ(count.waiting, 2);
    EXPECT_EQ(count.toReview, 1);
}

} // namespace

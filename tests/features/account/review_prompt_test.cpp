#include "features/account/review_prompt.h"

#include "core/async/shared_future.h"
#include "core/database/app_database.h"
#include "support/event_loop.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

TEST(ReviewPrompt, EachSaleAddsOneAndAnUnreadableCountStartsAgain) {
    QTemporaryDir folder;
    auto db = std::make_shared<AppDatabase>(folder.filePath(QStringLiteral("verallo.sqlite")));
    const QString key = QStringLiteral("review_sales_count");
    struct Case {
        std::optional<const char*> stored;
        const char* counted;
    };
    const Case cases[] = {{std::nullopt, "1"}, {"7", "8"}, {"siete", "1"}, {"-3", "1"}, {"", "1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or("(none)"));
        await(db->wipeAll());
        if (c.stored)
            await(db->setValue(key, QString::fromUtf8(*c.stored)));
        await(countSaleForReview(db));
        EXPECT_EQ(await(db->getValue(key)), QString::fromUtf8(c.counted));
    }

    // Two sales confirmed together both count.
    await(db->wipeAll());
    auto first = SharedFuture<void>::start(countSaleForReview(db));
    auto second = SharedFuture<void>::start(countSaleForReview(db));
    ASSERT_TRUE(runUntil([&] { return first.isReady() && second.isReady(); }));
    EXPECT_EQ(await(db->getValue(key)), QStringLiteral("2"));
    await(db->close());
}

} // namespace

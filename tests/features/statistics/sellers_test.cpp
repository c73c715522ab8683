/*
 * Checks the sales-by-seller feature from parsing to screen: first the pure functions that read
 * server rows, format counts and work out shares, then the provider and the screen against a
 * simulated backend. Sales are recorded before a provider is read or a screen shown, because the
 * result is what the server procedure answers at that moment. Where a fault is used it comes after
 * a successful read, so what follows is either a saved copy or, for a period not read before, an
 * error.
 */
#include "../reports/reports_fixture.h"

#include "app/ui/empty_state.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_card.h"
#include "app/ui/offline_banner.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/text_block.h"
#include "features/reports/ui/period_selector.h"
#include "features/statistics/data/sellers.h"
#include "features/statistics/ui/seller_sheet.h"
#include "features/statistics/ui/sellers_screen.h"
#include "support/backend/seller_procedures.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

// Five entries go in and three rows come out: the one without seller_id and the plain string are
// dropped, and neither stops the rest from being read.
TEST(SellerSalesTest, RowsReadWithTheirDefaultsAndABadRowIsLeftOut) {
    const QList<SellerSales> rows = sellerSalesOf(Json::array({
        Json{{"seller_id", "u-1"},
             {"seller_name", "Ana"},
             {"sales_count", 1.9},
             {"units", "12.500"},
             {"revenue_cup", 750},
             {"gross_profit_cup", 0},
             {"last_sale_at", "2026-12-14T20:05:00Z"}},
        // No seller: the row cannot be told apart, but the others still show.
        Json{{"seller_name", "Nadie"}, {"sales_count", 4}, {"revenue_cup", 100}},
        Json{{"seller_id", "u-2"},
             {"seller_name", nullptr},
             {"sales_count", 2},
             {"units", 3},
             {"revenue_cup", 250},
             {"last_sale_at", "ayer"}},
        Json{{"seller_id", "u-3"}, {"sales_count", 0}},
        Json("no es un objeto"),
    }));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].sellerName, "Ana");
    // A fractional count is cut, not rounded: 1.9 becomes 1.
    EXPECT_EQ(rows[0].salesCount, 1);
    // A profit of 0 is a real value and is kept apart from a missing one, which stays empty as in
    // rows[1].
    EXPECT_EQ(rows[0].grossProfitCup, Decimal(0));
    ASSERT_TRUE(rows[0].lastSaleAt.has_value());
    EXPECT_EQ(rows[0].lastSaleAt->toUTC(), QDateTime(QDate(2026, 12, 14), QTime(20, 5), Qt::UTC));
    EXPECT_EQ(rows[0].lastSaleAt->timeSpec(), Qt::LocalTime);
    EXPECT_EQ(rows[1].sellerName, "Usuario");
    EXPECT_FALSE(rows[1].grossProfitCup.has_value());
    EXPECT_FALSE(rows[1].lastSaleAt.has_value());
    EXPECT_EQ(rows[2].sellerName, "Usuario");

    // The singular goes with exactly 1, and units use a decimal comma without trailing zeros, so
    // "12.500" shows as 12,5. Missing units count as 0.
    EXPECT_EQ(sellerCounts(rows[0]), "1 venta · 12,5 uds");
    EXPECT_EQ(sellerCounts(rows[1]), "2 ventas · 3 uds");
    EXPECT_EQ(sellerCounts(rows[2]), "0 ventas · 0 uds");
    // Only a bad row is forgiven: an answer that is not a list throws.
    EXPECT_THROW(sellerSalesOf(Json::object()), FormatException);

    const Decimal total = sellersTotal(rows);
    EXPECT_EQ(total, Decimal(1000));
    struct Share {
        int revenue;
        int total;
        std::optional<QString> text;
    };
    // Shares are whole percents with the half going up: 1 of 8 is 12.5 and gives 13, 1 of 3 gives
    // 33. A total of zero or below gives no share, so nothing is divided by 0.
    for (const Share& c : {Share{750, 1000, QStringLiteral("75 %")}, Share{1, 8, QStringLiteral("13 %")},
                           Share{1, 3, QStringLiteral("33 %")}, Share{100, 100, QStringLiteral("100 %")},
                           Share{0, 0, std::nullopt}, Share{50, -10, std::nullopt}}) {
        SCOPED_TRACE(c.revenue);
        EXPECT_EQ(sellerShare(Decimal(c.revenue), Decimal(c.total)), c.text);
    }
}

// Puts the seller procedures on the simulated backend and names both users. Luisa's name holds
// markup so that tests can see it come through as plain text.
class SellersTest : public ReportsUiTest {
protected:
    static inline const QString kOther = QStringLiteral("u-vendedora");

    void SetUp() override {
        ReportsUiTest::SetUp();
        installSellerProcedures(backend);
        setProfile(backend, shop.userId, "Ana Pérez");
        setProfile(backend, kOther, "<i>Luisa</i>");
    }

    // Records the sale first, then finds it by id in the server's table and overwrites sold_by
    // there. The loop takes rows by reference so the write lands in the table; sale is a local
    // copy used just for its id.
    void saleBy(const QString& seller, int index, const char* quantity, const QDateTime& at) {
        Json sale = recordSale(index, quantity, at);
        for (Json& row : backend.table(QStringLiteral("sales")))
            if (row["id"] == sale["id"])
                row["sold_by"] = sstr(seller);
    }

    SellersResult sellers(const Period& period) {
        return await(container->readFuture(sellersProvider(period)).task());
    }
};

// The first read asks the server and keeps a copy; the second meets a 503 and falls back to it.
// savedAt tells them apart: empty for fresh figures, set for saved ones.
TEST_F(SellersTest, AnAdministratorGetsEverySellerAndTheCopyStaysForOfflineReads) {
    saleBy(shop.userId, 0, "2", utc(2026, 12, 14));
    saleBy(kOther, 1, "3", utc(2026, 12, 15));
    const Period week = Period::week(QDate(2026, 12, 15));
    const SellersResult result = sellers(week);
    ASSERT_EQ(result.rows.size(), 2);
    EXPECT_FALSE(result.savedAt.has_value());
    QStringList names;
    for (const SellerSales& row : result.rows)
        names << row.sellerName;
    EXPECT_TRUE(names.contains("Ana Pérez"));
    EXPECT_TRUE(names.contains("<i>Luisa</i>"));
    EXPECT_TRUE(result.rows[0].grossProfitCup.has_value());

    const QList<Json> calls = callsOf("sales_by_seller");
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0], periodParams(business(), week));
    EXPECT_TRUE(keptCopy(QStringLiteral("sellers:") + business() + QLatin1Char(':') + week.boundsKey()));

    backend.addFault("POST", rpcPath(QStringLiteral("sales_by_seller")),
                     Fault::answer(503, Json{{"message", "x"}}));
    // Forces a new read; without it the provider could hand back the result it already holds and
    // the fault would not be met.
    container->invalidate(sellersProvider(week));
    const SellersResult offline = sellers(week);
    EXPECT_EQ(offline.rows, result.rows);
    EXPECT_TRUE(offline.savedAt.has_value());
}

TEST_F(SellersTest, ASellerGetsOnlyTheirOwnRowFromTheServer) {
    saleBy(shop.userId, 0, "2", utc(2026, 12, 14));
    saleBy(kOther, 1, "3", utc(2026, 12, 15));
    // The role changes once both sales exist, so the other seller's row is missing because the
    // procedure filters it, not because there was nothing to return.
    becomeSeller();
    const SellersResult result = sellers(Period::week(QDate(2026, 12, 15)));
    ASSERT_EQ(result.rows.size(), 1);
    EXPECT_EQ(result.rows[0].sellerId, shop.userId);
    // Nor the profit: it is the owner's.
    EXPECT_FALSE(result.rows[0].grossProfitCup.has_value());
}

TEST_F(SellersTest, TheScreenListsTheSellersAndOpensTheirSheet) {
    saleBy(shop.userId, 0, "2", utc(2026, 12, 14));
    saleBy(kOther, 1, "3", utc(2026, 12, 15));
    auto* screen = show(new SellersScreen(*container));
    EXPECT_EQ(screen->period(), Period::week(QDate(2026, 12, 15)));
    ASSERT_TRUE(settleUntil([&] { return screen->cards().size() == 2; }));
    ASSERT_NE(screen->total(), nullptr);
    EXPECT_TRUE(screen->total()->text().startsWith("Total del período: "));
    const QStringList rows = screen->shownRows();
    ASSERT_EQ(rows.size(), 2);
    // The rows are joined before searching because which seller leads depends on revenue, and the
    // test does not fix that order.
    EXPECT_TRUE(rows.join('\n').contains("<i>Luisa</i>|1 venta · 3 uds|Ganancia "));
    EXPECT_TRUE(rows[0].endsWith(" %"));
    // Drawn as the text it is.
    bool plain = false;
    for (const TextBlock* block : screen->cards()[0]->findChildren<TextBlock*>())
        plain = plain || block->text() == "<i>Luisa</i>";
    // Holds whichever seller comes first: a block with the raw name must be in the first card
    // exactly when row 0 is Luisa's.
    EXPECT_EQ(plain, rows[0].startsWith("<i>Luisa</i>"));

    QTest::mouseClick(screen->cards()[0], Qt::LeftButton, {}, screen->cards()[0]->rect().center());
    ASSERT_TRUE(settleUntil([&] { return dialogContent<SellerSheet>() != nullptr; }));
    dialogs().first()->pop();
    ASSERT_TRUE(settleUntil([&] { return dialogContent<SellerSheet>() == nullptr; }));

    // A week without sales.
    screen->selector()->previousButton()->click();
    ASSERT_TRUE(settleUntil([&] { return screen->nobody() != nullptr; }));
    EXPECT_EQ(screen->nobody()->message(),
              "Nadie ha vendido en estas fechas.\nCuando haya ventas, las verás aquí.");
    EXPECT_EQ(screen->total(), nullptr);

    // Another one that cannot be read, without a copy.
    backend.addFault("POST", rpcPath(QStringLiteral("sales_by_seller")),
                     Fault::answer(503, Json{{"message", "x"}}));
    // Goes back to the week of 30 November, not read before. With no copy to fall back on, the 503
    // shows as a failure.
    screen->selector()->previousButton()->click();
    ASSERT_TRUE(settleUntil([&] { return screen->failure() != nullptr; }));
    EXPECT_TRUE(screen->failure()->message().startsWith("Sin conexión y sin datos guardados"));
}

} // namespace

/*
 * Checks the statistics breakdowns from the server's JSON up to what the user reads. The plain
 * tests hand rows straight to the functions that shape them, with no database or backend. The
 * fixture tests record a sale in the fixture's backend, then let a provider, a section or a sheet
 * read it. Widgets fill in asynchronously, so those tests flush the container in a loop until the
 * wanted state shows.
 */
#include "../reports/reports_fixture.h"

#include "app/ui/key_button.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/text_block.h"
#include "features/sales/ui/history_screen.h"
#include "features/statistics/data/breakdowns.h"
#include "features/statistics/ui/by_method_section.h"
#include "features/statistics/ui/ranking_rows.h"
#include "features/statistics/ui/seller_sheet.h"
#include "features/statistics/ui/stats_fold.h"

#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

// Goes out as 05:00 UTC on 1 December to 05:00 UTC on 1 January, the business's own midnights, so
// the sales below are dated inside that range.
const Period kDecember = Period::month(QDate(2026, 12, 1));

TEST(BreakdownRowsTest, EachMethodSaysHowManySalesAndInWhichMoneyItCame) {
    // Figures arrive as numbers, as text or as null, so the rows mix the three and add one text
    // that is no number.
    const std::vector<Json> rows{
        Json{{"method", "usd_cash"},
             {"sales_count", 1},
             {"revenue_base", 7000},
             {"currency", "USD"},
             {"paid_in_currency", 20}},
        Json{{"method", "cup_cash"},
             {"sales_count", 2},
             {"revenue_base", "1250.5"},
             {"currency", "CUP"},
             {"paid_in_currency", 1250.5}},
        Json{{"method", "efectivo"},
             {"sales_count", 0},
             {"revenue_base", nullptr},
             {"currency", nullptr},
             {"paid_in_currency", nullptr}},
        Json{{"method", nullptr},
             {"sales_count", "3"},
             {"revenue_base", "mucho"},
             {"currency", "USD"},
             {"paid_in_currency", nullptr}},
    };
    const QList<MethodRow> shown = methodRows(rows, QStringLiteral("CUP"));
    ASSERT_EQ(shown.size(), 4);
    // Money paid in another currency shows first as paid, then its base value in brackets; paid in
    // the base currency, as in the next row, the amount stands once.
    EXPECT_EQ(shown[0], (MethodRow{"USD en efectivo · 1 venta", 7000, "20 USD (7.000 CUP)"}));
    EXPECT_EQ(shown[1], (MethodRow{"CUP en efectivo · 2 ventas", 1250.5, "1.250,50 CUP"}));
    EXPECT_EQ(shown[2], (MethodRow{"CUP en efectivo · 0 ventas", 0, "0 CUP"}));
    // A null method is named Otro, and a revenue that cannot be parsed counts as 0. With no paid
    // amount the detail falls back to the base currency, although the row says USD.
    EXPECT_EQ(shown[3], (MethodRow{"Otro · 3 ventas", 0, "0 CUP"}));
}

TEST(BreakdownRowsTest, TheSellersProductsWriteTheirUnitsShort) {
    // Trailing zeros go, the comma is the decimal mark and three decimals are kept at most: 1.0005
    // rounds up to 1,001.
    for (const auto& [units, text] :
         {std::pair{"2.500", "2,5"}, std::pair{"3", "3"}, std::pair{"0.125", "0,125"},
          std::pair{"100", "100"}, std::pair{"0", "0"}, std::pair{"1.0005", "1,001"}}) {
        SCOPED_TRACE(units);
        EXPECT_EQ(sheetUnits(Decimal::parse(units)), QString::fromUtf8(text));
    }
    const QList<SellerProductRow> rows =
        sellerProductRows({Json{{"product_name", "Arroz"}, {"units", 2.5}, {"revenue_cup", 800}},
                           Json{{"product_name", "Agua"}, {"units", nullptr}, {"revenue_cup", nullptr}}},
                          QStringLiteral("CUP"));
    EXPECT_EQ(rows[0], (SellerProductRow{"Arroz", "2,5 uds", "800 CUP"}));
    EXPECT_EQ(rows[1], (SellerProductRow{"Agua", "0 uds", "0 CUP"}));
    // Null figures read as zero, but a product without its name is refused.
    EXPECT_THROW(sellerProductRows({Json{{"units", 1}}}, QStringLiteral("CUP")), FormatException);
}

TEST(BreakdownRowsTest, RankingBarsScaleToTheLargestOfTheFiveShown) {
    QList<RankingEntry> entries;
    // The 400 comes sixth, outside the five shown, so the largest that counts is 40 and 10 fills
    // 10 / 40 = 0.25 of its bar.
    for (double value : {10.0, 40.0, 20.0, 5.0, 0.0, 400.0})
        entries.append({QString::number(value), value, QString()});
    EXPECT_DOUBLE_EQ(rankingFraction(40, entries), 1.0);
    EXPECT_DOUBLE_EQ(rankingFraction(10, entries), 0.25);
    // Results are held between 0 and 1: 400 / 40 would be 10, and a negative value would give a
    // bar of negative length.
    EXPECT_DOUBLE_EQ(rankingFraction(400, entries), 1.0);
    EXPECT_DOUBLE_EQ(rankingFraction(-5, entries), 0.0);
    // With a largest value of 0 there is nothing to divide by, and the bar stays empty.
    EXPECT_DOUBLE_EQ(rankingFraction(3, {RankingEntry{"a", 0, ""}}), 0.0);
    RankingRows rows(entries);
    EXPECT_EQ(rows.bars().size(), 5);
}

class BreakdownsTest : public ReportsTest {};

TEST_F(BreakdownsTest, ByMethodGoesThroughTheCopyAndHidesWhenThereIsNothing) {
    recordSale(0, "2", utc(2026, 12, 14));
    const std::vector<Json> read = await(container->readFuture(byMethodProvider(kDecember)).task());
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0]["method"], "cup_cash");
    EXPECT_EQ(lastParams(QStringLiteral("sales_by_payment")), (Json{{"p_business", sstr(business())},
                                                                    {"p_from", "2026-12-01T05:00:00.000Z"},
                                                                    {"p_to", "2027-01-01T05:00:00.000Z"}}));
    // The read also leaves its answer in the local database, under a key made of business and
    // period.
    EXPECT_TRUE(await(db->getValue(kv::cache(byMethodKey(business(), kDecember)).name())).has_value());

    ByMethodSection section(*container, kDecember);
    section.show();
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        return section.fold() != nullptr;
    }));
    EXPECT_FALSE(section.fold()->isOpen());
    EXPECT_EQ(section.rows()[0].label, "CUP en efectivo · 1 venta");

    // A period without sales shows nothing at all, and so does one that fails.
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    auto* empty = new ByMethodSection(*container, kDecember.previous());
    backend.addFault("POST", rpcPath(QStringLiteral("sales_by_payment")),
                     Fault::answer(400, Json{{"message", "NOPE"}}));
    auto* failing = new ByMethodSection(*container, kDecember.previous().previous());
    column->addWidget(empty);
    column->addWidget(failing);
    page.show();
    // Neither section will show anything to wait for, so the wait is on their providers; the extra
    // rounds after it give a wrongly shown fold time to appear.
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        return !container->read(byMethodProvider(kDecember.previous())).isLoading() &&
               !container->read(byMethodProvider(kDecember.previous().previous())).isLoading();
    }));
    for (int i = 0; i < 3; ++i) {
        container->flush();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(empty->fold(), nullptr);
    EXPECT_FALSE(empty->isVisibleTo(&page));
    EXPECT_FALSE(failing->isVisibleTo(&page));
}

TEST_F(BreakdownsTest, TheSellerSheetListsWhatTheySoldAndOpensTheirSales) {
    recordSale(3, "2.5", utc(2026, 12, 10));
    QWidget window;
    window.resize(600, 900);
    window.show();
    const SellerSales seller{shop.userId, QStringLiteral("Ana Pérez"),
                             QDateTime(QDate(2026, 12, 10), QTime(10, 5))};
    // Started without being awaited, since the test has to press a button while the sheet is still
    // up.
    SharedFuture<void>::start(showSellerSheet(&window, *container, kDecember, seller));
    SellerSheet* sheet = nullptr;
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        sheet = window.findChild<SellerSheet*>();
        return sheet && !sheet->shownRows().isEmpty();
    }));
    EXPECT_EQ(sheet->subtitle()->text(), "Diciembre 2026 · última venta 10 de dic, 10:05");
    EXPECT_EQ(sheet->shownRows()[0], (SellerProductRow{"Arroz", "2,5 uds", "800 CUP"}));
    EXPECT_EQ(lastParams(QStringLiteral("seller_products"))["p_seller"], sstr(shop.userId));

    sheet->seeAllButton()->spec().onPressed();
    ASSERT_TRUE(runUntil([&] { return window.findChild<HistoryScreen*>() != nullptr; }));
    EXPECT_TRUE(runUntil([&] { return window.findChild<SellerSheet*>() == nullptr; }));
    // The sheet gives way to the history; what is left is closed and waited for before the window
    // goes out of scope.
    for (SoftDialog* dialog : window.findChildren<SoftDialog*>())
        dialog->pop();
    ASSERT_TRUE(runUntil([&] { return window.findChildren<SoftDialog*>().isEmpty(); }));
}

TEST_F(BreakdownsTest, TheSellerSheetSaysWhenItHasNothingOrCannotLoad) {
    QWidget window;
    window.resize(600, 900);
    window.show();
    SellerSheet nothing(*container, kDecember, SellerSales{shop.userId, QStringLiteral("Ana"), std::nullopt},
                        {});
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        return nothing.message() != nullptr;
    }));
    EXPECT_EQ(nothing.message()->text(), "Sin productos en este período.");
    EXPECT_EQ(nothing.subtitle()->text(), "Diciembre 2026");

    // Added once the first sheet has its answer, so that it is the second, on November, that
    // fails.
    backend.addFault("POST", rpcPath(QStringLiteral("seller_products")),
                     Fault::answer(502, Json{{"message", "x"}}));
    SellerSheet failed(*container, kDecember.previous(),
                       SellerSales{shop.userId, QStringLiteral("Ana"), std::nullopt}, {});
    EXPECT_NE(failed.skeleton(), nullptr);
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        return failed.message() != nullptr;
    }));
    EXPECT_EQ(failed.message()->text(), "No pude cargar. Revisa la conexión y lo intentamos de nuevo.");
}

} // namespace

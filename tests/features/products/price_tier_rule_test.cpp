/*
 * Checks the rule that picks a unit price by quantity, with a normal price of 10 throughout. Tiers
 * not cheaper than the normal price are dropped first, then the largest minimum the quantity
 * reaches decides, and a later tier wins over an earlier one with the same minimum. If none is
 * left, the normal price stands.
 */
#include "features/products/data/price_tiers.h"

#include <gtest/gtest.h>

using namespace verallo;

namespace {

// Keeps the order given, which the cases with equal minimums depend on.
QList<PriceTier> tiers(std::initializer_list<std::pair<const char*, const char*>> pairs) {
    QList<PriceTier> list;
    for (const auto& [min, price] : pairs)
        list.append(PriceTier{Decimal::parse(min), Decimal::parse(price)});
    return list;
}

TEST(PriceTierRule, LargestMinimumAtOrBelowTheQuantityWinsAmongCheaperTiers) {
    struct Case {
        const char* name;
        QList<PriceTier> tiers;
        const char* quantity;
        const char* price;
    };
    // For 12 units, 5 at 7 and 10 at 8 give 8: the minimum decides, not the lowest price. With 10
    // at 12 that tier is out, so the 9 of the lower tier applies.
    const Case cases[] = {
        {"below every tier", tiers({{"5", "9"}, {"10", "8"}}), "4", "10"},
        {"at the first minimum", tiers({{"5", "9"}, {"10", "8"}}), "5", "9"},
        {"past both", tiers({{"5", "9"}, {"10", "8"}}), "12", "8"},
        {"listed backwards", tiers({{"10", "8"}, {"5", "9"}}), "12", "8"},
        {"largest minimum even when dearer", tiers({{"5", "7"}, {"10", "8"}}), "12", "8"},
        {"last of equal minimums", tiers({{"5", "8.5"}, {"5", "9"}}), "6", "9"},
        {"last of equal minimums, other order", tiers({{"5", "9"}, {"5", "8.5"}}), "6", "8.5"},
        {"a tier at the normal price never applies", tiers({{"3", "10"}}), "5", "10"},
        {"nor one above it", tiers({{"5", "9"}, {"10", "12"}}), "12", "9"},
        {"fractional minimum reached", tiers({{"2.5", "7"}}), "2.5", "7"},
        {"fractional minimum missed", tiers({{"2.5", "7"}}), "2.499", "10"},
        {"no tiers", {}, "100", "10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(effectivePrice(Decimal(10), c.tiers, Decimal::parse(c.quantity)), Decimal::parse(c.price));
    }
}

} // namespace

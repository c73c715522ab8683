// Re-prices a 200-line cart whose products all have quantity tiers, as the confirmation does before every
// sale: once with every price moved (a new cart is built) and once with nothing moved (the same cart comes
// back). In the same run it does the same arithmetic directly on Decimal values (choose the tier price, round
// each line to cents, cap the discounts, add up the subtotal) as the baseline. Prints the median time of each
// and whether the cart's median with every price moved stays within 1.3 times the baseline's: a ratio holds
// on a slower or busier machine, where a fixed time would not.

#include "bench_support.h"
#include "features/sales/domain/cart.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace verallo;
using verallo::bench::median;

namespace {

constexpr int lineCount = 200;
constexpr int defaultRounds = 201;
constexpr double goalRatio = 1.3;

struct Fixture {
    Cart cart;
    std::map<QString, Decimal> samePrices;
    TiersByProduct sameTiers;
    std::map<QString, Decimal> newPrices;
    TiersByProduct newTiers;
};

QList<PriceTier> tiersFor(int price, int shift) {
    return {{Decimal(5), Decimal(price - 10 + shift)},
            {Decimal(10), Decimal(price - 20 + shift)},
            {Decimal::parse("12.5"), Decimal(price - 25 + shift)}};
}

Fixture makeFixture() {
    Fixture f;
    for (int i = 0; i < lineCount; ++i) {
        const QString id = QStringLiteral("prod-%1").arg(i);
        const int price = 100 + (i * 37) % 900;
        // Quantities below, between and past the tiers, some fractional.
        const Decimal quantity = Decimal::parse(QStringLiteral("%1.%2").arg(1 + i % 15).arg(i % 4 * 125));
        const std::optional<Decimal> discount =
            i % 3 == 0 ? std::optional<Decimal>(Decimal(5)) : std::nullopt;
        f.cart = f.cart.add(CartLine(id, QStringLiteral("Producto %1").arg(i), Decimal(price), quantity, true,
                                     discount, tiersFor(price, 0)));
        f.samePrices.emplace(id, Decimal(price));
        f.sameTiers.emplace(id, tiersFor(price, 0));
        f.newPrices.emplace(id, Decimal(price + 3));
        f.newTiers.emplace(id, tiersFor(price, 1));
    }
    return f;
}

// The baseline: the tier rule, the rounding, the caps and the sum written out on Decimal values.
struct PlainLine {
    Decimal quantity;
    Decimal unit;
    std::optional<Decimal> discount;
};

Decimal plainReprice(const std::vector<PlainLine>& lines, const std::vector<const Decimal*>& prices,
                     const std::vector<const QList<PriceTier>*>& tiers, int& moved) {
    Decimal subtotal;
    moved = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const PlainLine& line = lines[i];
        const Decimal& base = *prices[i];
        const Decimal* best = &base;
        Decimal bestMin;
        for (const PriceTier& tier : *tiers[i]) {
            if (tier.minQuantity > line.quantity || tier.minQuantity < bestMin || !(tier.unitPriceCup < base))
                continue;
            best = &tier.unitPriceCup;
            bestMin = tier.minQuantity;
        }
        const Decimal gross = (line.quantity * *best).round(2);
        Decimal discount = line.discount.value_or(Decimal());
        if (*best != line.unit) {
            ++moved;
            if (discount > gross)
                discount = gross;
        }
        subtotal += gross - discount;
    }
    return subtotal;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : defaultRounds;
    const Fixture f = makeFixture();

    std::vector<PlainLine> plain;
    std::vector<const Decimal*> newPrices;
    std::vector<const QList<PriceTier>*> newTiers;
    for (const CartLine& line : f.cart.lines()) {
        plain.push_back(PlainLine{line.quantity(), line.effectivePrice(), line.lineDiscount()});
        newPrices.push_back(&f.newPrices.at(line.productId()));
        newTiers.push_back(&f.newTiers.at(line.productId()));
    }

    std::vector<double> moved, unmoved, direct;
    qsizetype changedLines = 0;
    int directMoved = 0;
    Decimal checksum;
    QElapsedTimer timer;
    for (int round = 0; round < rounds; ++round) {
        // The three take turns, so that all see the same machine load.
        timer.restart();
        const RepricedCart next = f.cart.repriced(f.newPrices, f.newTiers);
        moved.push_back(timer.nsecsElapsed() / 1e6);
        changedLines = next.changed.size();
        checksum = next.cart.subtotal();

        timer.restart();
        const RepricedCart same = f.cart.repriced(f.samePrices, f.sameTiers);
        unmoved.push_back(timer.nsecsElapsed() / 1e6);
        if (!(same.cart == f.cart))
            std::fprintf(stderr, "an unchanged price list built a new cart\n");

        timer.restart();
        const Decimal subtotal = plainReprice(plain, newPrices, newTiers, directMoved);
        direct.push_back(timer.nsecsElapsed() / 1e6);
        if (subtotal != checksum)
            std::fprintf(stderr, "the baseline disagrees: %s vs %s\n", qPrintable(subtotal.toString()),
                         qPrintable(checksum.toString()));
    }

    const double cartMedian = median(moved);
    std::printf("Re-pricing a %d-line cart with 3 tiers per product, %d rounds\n", lineCount, rounds);
    std::printf("  Cart::repriced, every price moved (%lld lines changed): median %.3f ms\n",
                static_cast<long long>(changedLines), cartMedian);
    std::printf("  Cart::repriced, nothing moved (the same cart back):   median %.3f ms\n", median(unmoved));
    std::printf("  baseline, the same arithmetic on Decimal (%d moved):   median %.3f ms\n", directMoved,
                median(direct));
    const double ratio = median(direct) > 0 ? cartMedian / median(direct) : 0;
    std::printf("  ratio, every price moved over the baseline: %.2f\n", ratio);
    std::printf("Goal: a ratio of at most %.1f: %s\n", goalRatio,
                ratio > 0 && ratio <= goalRatio ? "met" : "not met");
    return 0;
}

// Searches 20,000 products with the folded text the product screens use (ProductSearch over normalizeText)
// and, in the same run on the same names, with a plain case-insensitive scan of the raw names; prints the
// median time per query of both, the time to build the search, and whether the median is under 5 ms.

#include "bench_support.h"
#include "core/money/decimal.h"
#include "core/text/normalize.h"
#include "features/products/data/product_search.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace verallo;
using bench::median;

namespace {

constexpr int productCount = 20000;
constexpr int defaultRounds = 25;
constexpr double goalMs = 5.0;

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : defaultRounds;
    const QStringList queries{QStringLiteral("azucar"), QStringLiteral("PIÑA"),   QStringLiteral("cafe 1 kg"),
                              QStringLiteral("jabon"),  QStringLiteral("n.º 19"), QStringLiteral("75010000"),
                              QStringLiteral("xyz"),    QStringLiteral("ñame"),   QStringLiteral("a")};

    const QList<Product> products = bench::benchShop(productCount);
    QStringList names;
    names.reserve(products.size());
    for (const Product& product : products)
        names.append(product.name());

    QElapsedTimer timer;
    timer.start();
    const ProductSearch search(products);
    const double buildMs = timer.nsecsElapsed() / 1e6;

    std::vector<double> folded, plain;
    qsizetype foldedHits = 0, plainHits = 0;
    for (int round = 0; round < rounds; ++round) {
        // The two take turns query by query, so both see the same machine load.
        for (const QString& query : queries) {
            timer.restart();
            foldedHits += qsizetype(search.matches(query).size());
            folded.push_back(timer.nsecsElapsed() / 1e6);

            timer.restart();
            qsizetype hits = 0;
            const QString needle = query.trimmed();
            for (const QString& name : names)
                hits += name.contains(needle, Qt::CaseInsensitive) ? 1 : 0;
            plainHits += hits;
            plain.push_back(timer.nsecsElapsed() / 1e6);
        }
    }

    const double foldedMedian = median(folded);
    const double plainMedian = median(plain);
    std::printf("products: %d, queries: %lld x %d rounds\n", productCount, (long long)queries.size(), rounds);
    std::printf("build folded search:         %8.3f ms\n", buildMs);
    std::printf("folded search  median/query: %8.3f ms  (max %.3f ms, hits %lld)\n", foldedMedian,
                *std::max_element(folded.begin(), folded.end()), (long long)foldedHits);
    std::printf("plain scan     median/query: %8.3f ms  (max %.3f ms, hits %lld)\n", plainMedian,
                *std::max_element(plain.begin(), plain.end()), (long long)plainHits);
    std::printf("ratio folded/plain: %.2f\n", plainMedian > 0 ? foldedMedian / plainMedian : 0.0);
    std::printf("goal median < %.0f ms: %s\n", goalMs, foldedMedian < goalMs ? "met" : "NOT met");
    return 0;
}

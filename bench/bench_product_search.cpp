// Searches 20,000 products with the folded text the product screens use (ProductSearch over normalizeText)
// and, in the same run on the same names, with a plain case-insensitive scan of the raw names; prints the
// median time per query of both, the time to build the search, and whether the median is under 5 ms.

#include "bench_stats.h"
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
using verallo::bench::median;

namespace {

constexpr int productCount = 20000;
constexpr int defaultRounds = 25;
constexpr double goalMs = 5.0;

QList<Product> makeProducts() {
    const QStringList words{QStringLiteral("Azúcar"),   QStringLiteral("Piña"),   QStringLiteral("Café"),
                            QStringLiteral("Jabón"),    QStringLiteral("Aceite"), QStringLiteral("Frijoles"),
                            QStringLiteral("Limón"),    QStringLiteral("Arroz"),  QStringLiteral("Galletas"),
                            QStringLiteral("Refresco"), QStringLiteral("Maní"),   QStringLiteral("Ñame")};
    const QStringList sizes{QStringLiteral("500 g"), QStringLiteral("1 kg"), QStringLiteral("355 ml"),
                            QStringLiteral("1,5 L"), QStringLiteral("paquete")};
    QList<Product> products;
    products.reserve(productCount);
    for (int i = 0; i < productCount; ++i) {
        LocalProduct row;
        row.id = QStringLiteral("prod-%1").arg(i);
        row.name = words[i % words.size()] + QLatin1Char(' ') + words[(i / 7) % words.size()].toLower() +
                   QLatin1Char(' ') + sizes[i % sizes.size()] + QStringLiteral(" n.º %1").arg(i);
        if (i % 3 == 0)
            row.sku = QStringLiteral("7501%1").arg(i, 8, 10, QLatin1Char('0'));
        row.priceCup = Decimal(100 + i % 900);
        products.append(Product(row, Decimal(0), {}));
    }
    return products;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : defaultRounds;
    const QStringList queries{QStringLiteral("azucar"), QStringLiteral("PIÑA"),   QStringLiteral("cafe 1 kg"),
                              QStringLiteral("jabon"),  QStringLiteral("n.º 19"), QStringLiteral("75010000"),
                              QStringLiteral("xyz"),    QStringLiteral("ñame"),   QStringLiteral("a")};

    const QList<Product> products = makeProducts();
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

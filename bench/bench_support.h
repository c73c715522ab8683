#pragma once

#include "features/products/data/product.h"

#include <QList>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace verallo::bench {

// A made-up shop of `count` products with Spanish names (accents and ñ included), a barcode on every third,
// nine categories, stock from 0 to 22 against a minimum of 3, and one product in forty deactivated.
inline QList<Product> benchShop(int count) {
    const QStringList words{QStringLiteral("Azúcar"),   QStringLiteral("Piña"),   QStringLiteral("Café"),
                            QStringLiteral("Jabón"),    QStringLiteral("Aceite"), QStringLiteral("Frijoles"),
                            QStringLiteral("Limón"),    QStringLiteral("Arroz"),  QStringLiteral("Galletas"),
                            QStringLiteral("Refresco"), QStringLiteral("Maní"),   QStringLiteral("Ñame")};
    const QStringList sizes{QStringLiteral("500 g"), QStringLiteral("1 kg"), QStringLiteral("355 ml"),
                            QStringLiteral("1,5 L"), QStringLiteral("paquete")};
    QList<Product> products;
    products.reserve(count);
    for (int i = 0; i < count; ++i) {
        LocalProduct row;
        row.id = QStringLiteral("prod-%1").arg(i);
        row.name = words[i % words.size()] + QLatin1Char(' ') + words[(i / 7) % words.size()].toLower() +
                   QLatin1Char(' ') + sizes[i % sizes.size()] + QStringLiteral(" n.º %1").arg(i);
        if (i % 3 == 0)
            row.sku = QStringLiteral("7501%1").arg(i, 8, 10, QLatin1Char('0'));
        row.categoryId = QStringLiteral("cat-%1").arg(i % 9);
        row.priceCup = Decimal(50 + (i * 37) % 2000);
        row.stockQuantity = Decimal(i % 23);
        row.minStock = Decimal(3);
        row.isActive = i % 40 != 0;
        row.unit = QStringLiteral("unidad");
        products.append(Product(row, Decimal(0), {}));
    }
    return products;
}

// The middle of `values` (the mean of the two middle ones for an even count); 0 for none.
inline double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// The largest of `values`; 0 for none.
inline double maxOf(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

} // namespace verallo::bench

/*
 * Turns short descriptions of products into Product values through a LocalProduct row, so a test
 * names only the fields it cares about and the defaults fill in the rest.
 */
#pragma once

#include "features/products/data/product.h"

#include <QList>
#include <QString>

#include <optional>

namespace verallo::test {

// A product as the mirror would hold it, for tests that need lists without a backend.
struct SampleProduct {
    QString id;
    QString name;
    int price = 100;
    // Quantities are text that make parses into Decimal, so a sample can hold fractions exactly,
    // such as "2.5".
    QString stock = QStringLiteral("10");
    QString minStock = QStringLiteral("2");
    QString unit = QStringLiteral("unidad");
    bool fraction = false;
    std::optional<QString> category;
    std::optional<QString> sku;
    bool active = true;
    std::optional<QString> pack;
    std::optional<QString> image;
    QString pending = QStringLiteral("0");

    Product make() const {
        LocalProduct row;
        // A sample named "Pan" without an id gets "p-Pan"; two samples with the same name need ids
        // of their own to stay distinct.
        row.id = id.isEmpty() ? QStringLiteral("p-") + name : id;
        row.businessId = QStringLiteral("biz-1");
        row.name = name;
        row.priceCup = Decimal(price);
        row.stockQuantity = Decimal::parse(stock);
        row.minStock = Decimal::parse(minStock);
        row.unit = unit;
        row.allowsFraction = fraction;
        row.categoryId = category;
        row.sku = sku;
        row.isActive = active;
        if (pack)
            row.packSize = Decimal::parse(*pack);
        row.imageUrl = image;
        // The pending quantity travels beside the row, not in its stock, and the product starts
        // with no tiers.
        return Product(row, Decimal::parse(pending), {});
    }
};

inline QList<Product> makeProducts(const QList<SampleProduct>& samples) {
    QList<Product> products;
    for (const SampleProduct& sample : samples)
        products.append(sample.make());
    return products;
}

} // namespace verallo::test

#pragma once

#include "support/sample_products.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <random>

namespace verallo::test {

// A small shop whose names, prices, stock and codes collide often (equal names, equal prices, accented
// initials, a code shared by two products), so the orders' ties and the filters' edges all show.
inline QList<Product> collidingShop() {
    QList<Product> products;
    const QString names[] = {QStringLiteral("Café"),  QStringLiteral("café"), QStringLiteral("Árbol"),
                             QStringLiteral("arroz"), QStringLiteral("Pan"),  QStringLiteral("Ñame"),
                             QStringLiteral("Pan"),   QStringLiteral("zumo")};
    for (int i = 0; i < 16; ++i) {
        SampleProduct sample{
            .id = QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0')),
            .name = names[i % 8] + (i < 8 ? QString() : QStringLiteral(" grande")),
            .price = 100 + 50 * (i % 3),
            .stock = QString::number(i % 5),
            .minStock = QStringLiteral("2"),
            .category = i % 3 == 0 ? std::nullopt : std::optional<QString>(QStringLiteral("c%1").arg(i % 3)),
            .sku = i % 4 == 0 ? std::optional<QString>(QStringLiteral(" AB%1 ").arg(i % 8)) : std::nullopt,
            .active = i % 7 != 6};
        products.append(sample.make());
    }
    return products;
}

// `shop` after one refresh's worth of random changes (one to four of: a new product, a rename, a price, a
// stock or pending change, a removal, a move between categories, a code, a product turned off or on), in the
// mirror's order again: by name in byte order, then id.
inline QList<Product> randomlyChanged(QList<Product> shop, std::mt19937& random, int& nextId) {
    const QString names[] = {QStringLiteral("Café"), QStringLiteral("Azúcar"), QStringLiteral("árbol"),
                             QStringLiteral("Pan"),  QStringLiteral("pan"),    QStringLiteral("Zumo")};
    const auto pick = [&random](int count) {
        return std::uniform_int_distribution<int>(0, count - 1)(random);
    };
    const int changes = 1 + pick(4);
    for (int change = 0; change < changes; ++change) {
        const int kind = pick(9);
        if (kind == 0 || shop.isEmpty()) {
            SampleProduct sample{.id = QStringLiteral("n%1").arg(nextId++),
                                 .name = names[pick(6)],
                                 .price = 100 + 50 * pick(3),
                                 .stock = QString::number(pick(4)),
                                 .category =
                                     pick(2) ? std::optional<QString>(QStringLiteral("c1")) : std::nullopt};
            shop.append(sample.make());
            continue;
        }
        const int at = pick(int(shop.size()));
        if (kind == 1) {
            shop.removeAt(at);
            continue;
        }
        LocalProduct row = shop[at].row();
        Decimal pending = shop[at].pending();
        switch (kind) {
        case 2:
            row.name = names[pick(6)] + (pick(2) ? QString() : QStringLiteral(" grande"));
            break;
        case 3:
            row.priceCup = Decimal(100 + 50 * pick(3));
            break;
        case 4:
            row.stockQuantity = Decimal(pick(5) - 1);
            break;
        case 5:
            pending = Decimal(pick(3));
            break;
        case 6:
            row.categoryId =
                pick(3) == 0 ? std::nullopt : std::optional<QString>(QStringLiteral("c%1").arg(pick(2) + 1));
            break;
        case 7:
            row.sku = pick(2) ? std::optional<QString>(QStringLiteral("AB%1").arg(pick(3))) : std::nullopt;
            break;
        default:
            row.isActive = !row.isActive;
            break;
        }
        shop[at] = Product(row, pending, shop[at].tiers());
    }
    std::sort(shop.begin(), shop.end(), [](const Product& a, const Product& b) {
        const QByteArray first = a.name().toUtf8(), second = b.name().toUtf8();
        return first != second ? first < second : a.id().toUtf8() < b.id().toUtf8();
    });
    return shop;
}

} // namespace verallo::test

#pragma once

#include "core/database/records.h"
#include "core/json/json.h"
#include "features/products/data/price_tiers.h"

#include <QList>
#include <QString>

#include <optional>

namespace verallo {

// A product as every screen sees it: the local mirror row, the stock this user's unsent operations will
// still take away (negative when they add stock) and the product's price tiers.
class Product {
public:
    Product(LocalProduct row, Decimal pending, QList<PriceTier> tiers)
        : m_row(std::move(row)), m_pending(std::move(pending)), m_tiers(std::move(tiers)) {}

    const LocalProduct& row() const { return m_row; }
    const Decimal& pending() const { return m_pending; }
    const QList<PriceTier>& tiers() const { return m_tiers; }

    const QString& id() const { return m_row.id; }
    const QString& name() const { return m_row.name; }

    Decimal serverStock() const { return m_row.stockQuantity; }
    Decimal minStock() const { return m_row.minStock; }
    std::optional<Decimal> packSize() const { return m_row.packSize; }
    // What screens show and check: the server's stock less what unsent operations will take.
    Decimal availableStock() const { return serverStock() - m_pending; }
    // An exhausted product is out of stock, never low.
    bool isLow() const;

    bool operator==(const Product& other) const = default;

private:
    LocalProduct m_row;
    Decimal m_pending;
    QList<PriceTier> m_tiers;
};

struct ProductCategory {
    QString id;
    QString name;

    // Both "id" and "name" must be texts (FormatException otherwise).
    static ProductCategory fromJson(const Json& json);
    bool operator==(const ProductCategory& other) const = default;
};

} // namespace verallo

#pragma once

#include "core/database/records.h"
#include "core/json/json.h"
#include "features/products/data/price_tiers.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace verallo {

// A product as every screen sees it: the local mirror row, the stock this user's unsent operations will
// still take away (negative when they add stock) and the product's price tiers. Copies share one immutable
// value, and the row may be the mirror's own: a shop of thousands hands its whole list from the database to
// every screen after each change, and copying each product's exact decimals again was most of that cost.
class Product {
public:
    Product(LocalProduct row, Decimal pending, QList<PriceTier> tiers);
    Product(std::shared_ptr<const LocalProduct> row, Decimal pending, QList<PriceTier> tiers);

    const LocalProduct& row() const { return *m_data->row; }
    const std::shared_ptr<const LocalProduct>& sharedRow() const { return m_data->row; }
    const Decimal& pending() const { return m_data->pending; }
    const QList<PriceTier>& tiers() const { return m_data->tiers; }

    const QString& id() const { return row().id; }
    const QString& name() const { return row().name; }

    Decimal serverStock() const { return row().stockQuantity; }
    Decimal minStock() const { return row().minStock; }
    std::optional<Decimal> packSize() const { return row().packSize; }
    // What screens show and check: the server's stock less what unsent operations will take.
    Decimal availableStock() const { return serverStock() - pending(); }
    // An exhausted product is out of stock, never low.
    bool isLow() const;

    // Whether both are copies of one value: equal without looking further.
    bool sharesDataWith(const Product& other) const { return m_data == other.m_data; }
    bool operator==(const Product& other) const;

private:
    struct Data {
        std::shared_ptr<const LocalProduct> row;
        Decimal pending;
        QList<PriceTier> tiers;
    };

    std::shared_ptr<const Data> m_data;
};

struct ProductCategory {
    QString id;
    QString name;

    // Both "id" and "name" must be texts (FormatException otherwise).
    static ProductCategory fromJson(const Json& json);
    bool operator==(const ProductCategory& other) const = default;
};

} // namespace verallo

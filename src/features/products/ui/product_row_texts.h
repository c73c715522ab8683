#pragma once

#include "app/theme/fonts.h"
#include "features/products/data/product.h"

#include <QColor>
#include <QString>

#include <optional>

namespace verallo {

// How a product's stock reads in a list: "Agotado" when nothing is left (or less), "Inventario bajo · 2 kg"
// when it is low, "Quedan 3 unidades" otherwise.
struct StockLine {
    enum class Look { Plain, Low, Out };
    Look look = Look::Plain;
    QString text;
};
StockLine stockLine(const Product& product);

// The available quantity with its unit: "3 unidades", "1,5 kg".
QString stockQuantityText(const Product& product);

// The status of a product in the desktop table, by precedence: deactivated, out of stock, low, available.
struct ProductStatus {
    enum class Kind { Deactivated, Out, Low, Available };
    Kind kind = Kind::Available;
    QString label;
    VrIcon icon;
    // The badge's colour for the current theme ("Desactivado" is the same grey in both).
    QColor color() const;
};
ProductStatus productStatus(const Product& product);

// The card's price line: the CUP price, then " · " and the foreign price when there is one.
QString priceLine(const Product& product, const std::optional<QString>& foreignPrice);

// The card's last line: "Desactivado" for a deactivated product and the category name, joined by " · ";
// empty when neither applies.
QString metaLine(const Product& product, const std::optional<QString>& categoryName);

} // namespace verallo

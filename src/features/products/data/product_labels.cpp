/*
 * Words a product's unit to agree with a quantity, and builds the pack label on it with the pack
 * size as that quantity.
 */
#include "features/products/data/product_labels.h"

#include "core/money/money.h"

namespace verallo {

QString unitLabel(const QString& unit, const Decimal& quantity) {
    if (unit == QLatin1String("unidad") && quantity.abs() != Decimal(1))
        return QStringLiteral("unidades");
    return unit;
}

QString packLabel(const QString& unit, const Decimal& packSize) {
    return QStringLiteral("Paquete de ") + Money::qty(packSize) + QLatin1Char(' ') +
           unitLabel(unit, packSize);
}

} // namespace verallo

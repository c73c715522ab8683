#pragma once

#include "core/money/decimal.h"

#include <QString>

namespace verallo {

// A product's unit as shown beside `quantity`: "unidades" for "unidad" with any quantity but 1 (or −1, a
// difference of one); every other unit stays as it is, whatever the quantity.
QString unitLabel(const QString& unit, const Decimal& quantity);

// "Paquete de 12 unidades": the pack size with its unit.
QString packLabel(const QString& unit, const Decimal& packSize);

} // namespace verallo

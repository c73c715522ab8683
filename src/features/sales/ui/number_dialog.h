#pragma once

#include "core/money/decimal.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace verallo {

class SoftDialog;

// The number dialog of the sale screens: `title`, one field prefilled with `initial` and focused, "Cancelar"
// and "Aceptar" (Enter accepts too). A text that is not a number keeps the dialog open with "Ese número no
// sirve. Escribe solo cifras, por ejemplo 2 o 1,5." under the field, until the next edit. `money` reads
// thousands groups ("1.500"). It closes with the number as plain decimal text, or with no value. Any number
// is accepted, zero and negatives included: the caller judges them.
SoftDialog* openNumberDialog(QWidget* context, const QString& title, const QString& initial = {},
                             bool money = false);

// The same, awaited: the number, or none when the dialog was cancelled or dismissed.
QCoro::Task<std::optional<Decimal>> askNumber(QWidget* context, QString title, QString initial = {},
                                              bool money = false);

} // namespace verallo

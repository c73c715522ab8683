#pragma once

#include "core/money/decimal.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace verallo {

class SoftDialog;

// Opens the dialog that asks how many `base` 1 `currency` is worth, its field holding `current` (up to 3
// decimals) or empty. "Guardar tasa" closes it only with a value above 0; anything else leaves it open.
SoftDialog* openRateDialog(QWidget* context, const QString& currency, const QString& base,
                           const std::optional<Decimal>& current);

// The same, resuming with the value, or nothing when the dialog was cancelled or dismissed.
QCoro::Task<std::optional<Decimal>> askRateValue(QWidget* context, QString currency, QString base,
                                                 std::optional<Decimal> current);

} // namespace verallo

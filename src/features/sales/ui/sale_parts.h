#pragma once

#include "app/theme/theme.h"

#include <QString>

class QWidget;

namespace verallo {

// Small pieces the sale tile, the sale detail and the history layouts share.

// `style` struck through and in the secondary colour when `struck` (a cancelled sale's number and total).
TextStyle struckIf(TextStyle style, bool struck);
// A row of a sale's lines: the wrapping `text` and, at the end, `amount`.
QWidget* saleLineRow(const QString& text, const QString& amount);

} // namespace verallo

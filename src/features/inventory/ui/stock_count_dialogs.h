#pragma once

#include "features/inventory/data/stock_count_flow.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace verallo {

// What the count dialog closed with.
struct CountDialogResult {
    // "-" for "Quitar conteo", else the typed text.
    QString text;
};

// The count dialog of one product: the expected figure when `expected` is given, the field prefilled with
// the stored count, "Quitar conteo" while the product has one. None when dismissed or cancelled.
QCoro::Task<std::optional<CountDialogResult>>
askCount(QWidget* context, Product product, std::optional<QString> stored, std::optional<Decimal> expected);

// What the review dialog closed with: whether to apply, and the note as typed.
struct ReviewDialogResult {
    bool apply = false;
    QString note;
};

// "Resumen del conteo": the counted products, shortages and surpluses with their values, the warning about
// unsent operations, and the note. Dismissing it is "Seguir contando" with the note as typed.
QCoro::Task<ReviewDialogResult> showCountReview(QWidget* context, StockCountReview review, QString note);

} // namespace verallo

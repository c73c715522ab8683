/*
 * Builds pieces the sale views share: a text style struck through on demand, and a two-label row
 * for one line of a sale.
 */
#include "features/sales/ui/sale_parts.h"

#include "app/ui/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>

namespace verallo {

// The style comes by value, so the caller's copy stays as it was. A false `struck` also clears a
// strike-out already set.
TextStyle struckIf(TextStyle style, bool struck) {
    style.font.setStrikeOut(struck);
    if (struck)
        style.color = AppColors::secondaryLabel();
    return style;
}

// The row has no parent; the layout it is added to must adopt it.
QWidget* saleLineRow(const QString& text, const QString& amount) {
    const AppTextTheme theme = appTextTheme();
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(plainLabel(text, theme.bodyMedium), 1);
    QLabel* total = plainLabel(amount, withWeight(theme.bodyMedium, 600));
    total->setWordWrap(false);
    total->setAlignment(Qt::AlignRight | Qt::AlignTop);
    layout->addWidget(total, 0, Qt::AlignTop);
    return row;
}

} // namespace verallo

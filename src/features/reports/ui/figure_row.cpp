/*
 * Builds a row from left to right out of a spec: picture, text column, amount. The text blocks are
 * made without a parent and pass to the row through its layout.
 */
#include "features/reports/ui/figure_row.h"

#include "app/ui/text_block.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace verallo {

TextBlock* fillFigureRow(QWidget* row, const FigureRowSpec& spec) {
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(spec.margins);
    layout->setSpacing(12);
    if (spec.leading)
        layout->addWidget(spec.leading, 0, Qt::AlignVCenter);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    lines->addWidget(new TextBlock(spec.title, spec.titleStyle, spec.titleLines));
    if (!spec.detail.isEmpty())
        lines->addWidget(new TextBlock(spec.detail, withSecondaryColor(appTextTheme().bodySmall), 1));
    layout->addLayout(lines, 1);
    // Looks the column up among the layout's items, so it must follow addLayout.
    layout->setAlignment(lines, Qt::AlignVCenter);
    auto* amount = new TextBlock(spec.amount, spec.amountStyle, 1, Qt::AlignRight);
    amount->setObjectName(QStringLiteral("amount"));
    layout->addWidget(amount, 0, Qt::AlignVCenter);
    return amount;
}

} // namespace verallo

/*
 * Builds the expense list from a finished model, once, in the constructor: nothing here updates a
 * view later, so new data needs a new view. A model without lines gives only the hint text.
 * Otherwise the category totals, if there are some, stand above the single expenses; both kinds of
 * row are laid out by fillFigureRow and led by the same category tile. The category rows only show
 * figures, while each expense row carries a callback that hands its own expense to onEdit.
 */
#include "features/expenses/ui/expense_list.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/fold_header.h"
#include "app/ui/grouped_section.h"
#include "app/ui/text_block.h"
#include "app/ui/tile_icon.h"
#include "features/reports/ui/figure_row.h"

#include <QVBoxLayout>

namespace verallo {

namespace {

// The stored colour is read as plain RGB: fromRgb ignores its alpha bits, so the tile's colour is
// always opaque.
TileIcon* categoryTile(const ExpenseCategory& category) {
    return new TileIcon(VrIcon{category.icon}, ThemeColor(QColor::fromRgb(category.colour)));
}

QWidget* categoryRow(const CategoryTotal& total) {
    const AppTextTheme text = appTextTheme();
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("category:") + total.category.id);
    fillFigureRow(row, {.leading = categoryTile(total.category),
                        .title = total.category.label,
                        .titleStyle = text.bodyMedium,
                        .amount = total.amount,
                        .amountStyle = withWeight(text.bodyMedium, 600)});
    return row;
}

// One expense: tapped, it opens the form to correct it.
class ExpenseRow : public FoldHeader {
public:
    ExpenseRow(const ExpenseLine& line, std::function<void()> onTap) : FoldHeader(0, std::move(onTap)) {
        setObjectName(QStringLiteral("expense:") + line.expense.id);
        setAccessibleLabel(line.expense.description + QStringLiteral(", ") + line.amount +
                           QStringLiteral(", ") + line.caption);
        const AppTextTheme text = appTextTheme();
        fillFigureRow(this, {.leading = categoryTile(line.category),
                             .title = line.expense.description,
                             .titleStyle = text.bodyMedium,
                             .detail = line.caption,
                             .amount = line.amount,
                             .amountStyle = withWeight(text.bodyMedium, 600)});
        // The press has to land on the row itself, not on the labels and tile drawn over it. This
        // runs after fillFigureRow because findChildren reaches only the widgets that exist by
        // then; a child added later would take the clicks.
        for (QWidget* child : findChildren<QWidget*>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // A row opens the form; it does not fold.
    std::optional<bool> accessibleNodeExpanded() const override { return std::nullopt; }
};

} // namespace

ExpenseListView::ExpenseListView(ExpenseListModel model, std::function<void(const Expense&)> onEdit,
                                 QWidget* parent)
    : QWidget(parent), m_model(std::move(model)) {
    setObjectName(QStringLiteral("expenseList"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // The early return leaves both sections null and the row list empty, which is what the
    // accessors then report.
    if (m_model.lines.isEmpty()) {
        m_empty = new TextBlock(QStringLiteral("No hay gastos registrados en este período.\nToca «Registrar "
                                               "gasto» para añadir uno."),
                                withSecondaryColor(appTextTheme().bodyMedium), 0, Qt::AlignHCenter);
        m_empty->setObjectName(QStringLiteral("noExpenses"));
        column->addWidget(m_empty);
        return;
    }
    if (!m_model.byCategory.isEmpty()) {
        QList<QWidget*> rows;
        for (const CategoryTotal& total : m_model.byCategory)
            rows << categoryRow(total);
        m_byCategory = new GroupedSection(rows, false, QStringLiteral("Gastos por categoría"));
        m_byCategory->setObjectName(QStringLiteral("byCategory"));
        column->addWidget(m_byCategory);
    }
    for (const ExpenseLine& line : m_model.lines) {
        // Each callback keeps its own copies of the expense and of onEdit, so it relies neither on
        // the loop variable nor on the constructor's argument, both gone by the time a row is
        // tapped. An empty onEdit makes the tap do nothing.
        const Expense expense = line.expense;
        m_rows << new ExpenseRow(line, [onEdit, expense] {
            if (onEdit)
                onEdit(expense);
        });
    }
    m_all = new GroupedSection(m_rows, false, QStringLiteral("Todos los gastos"), m_model.footer);
    m_all->setObjectName(QStringLiteral("allExpenses"));
    column->addWidget(m_all);
}

} // namespace verallo

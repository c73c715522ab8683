#pragma once

#include "features/expenses/data/expenses_flow.h"

#include <QList>
#include <QWidget>

#include <functional>

namespace verallo {

class GroupedSection;
class TextBlock;

// The list block of the expenses screen: without expenses two lines saying how to add one; otherwise the CUP
// totals by category ("Gastos por categoría", only with CUP expenses) and every expense ("Todos los gastos"),
// each of which, tapped (or Space or Enter), is handed to `onEdit` for a correction.
class ExpenseListView : public QWidget {
    Q_OBJECT
public:
    ExpenseListView(ExpenseListModel model, std::function<void(const Expense&)> onEdit,
                    QWidget* parent = nullptr);

    const ExpenseListModel& model() const { return m_model; }
    // Null when not shown.
    TextBlock* emptyText() const { return m_empty; }
    GroupedSection* categorySection() const { return m_byCategory; }
    GroupedSection* expenseSection() const { return m_all; }
    // The rows of "Todos los gastos", in order.
    QList<QWidget*> expenseRows() const { return m_rows; }

private:
    ExpenseListModel m_model;
    TextBlock* m_empty = nullptr;
    GroupedSection* m_byCategory = nullptr;
    GroupedSection* m_all = nullptr;
    QList<QWidget*> m_rows;
};

} // namespace verallo

#pragma once

#include "features/expenses/data/expense_form_flow.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <optional>

class QLineEdit;
class QPushButton;

namespace verallo {

class KeyButton;
class SegmentedChoice;
class SoftDialog;
class TextBlock;
class VrPill;

// The sheet in which an expense is entered ("Nuevo gasto") or corrected ("Corregir gasto"): the amount with
// its currency, the description, the category, the day and the notes. "Guardar gasto" checks and saves;
// the sheet closes with true once saved, and on a failure it stays with everything typed and says why. It
// never closes by itself: Esc and "Cancelar" ask first when anything changed, and nothing reacts while a save
// runs.
class ExpenseForm : public QWidget {
    Q_OBJECT
public:
    ExpenseForm(ProviderContainer& container, std::optional<Expense> editing, SoftDialog& dialog,
                QWidget* parent = nullptr);

    ExpenseFormFlow* flow() const { return m_flow; }
    TextBlock* titleText() const { return m_title; }
    QLineEdit* amountField() const { return m_amount; }
    SegmentedChoice* currencyChoice() const { return m_currency; }
    QLineEdit* descriptionField() const { return m_description; }
    const QList<VrPill*>& categoryChips() const { return m_categories; }
    TextBlock* goodsNote() const { return m_goodsNote; }
    QWidget* dateRow() const { return m_dateRow; }
    TextBlock* dateText() const { return m_dateText; }
    QLineEdit* notesField() const { return m_notes; }
    KeyButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

    void save();
    void cancel();
    QCoro::Task<> pickDate();
    // Where the keys go as the form opens: the amount of a new expense.
    void focusFirstField();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QCoro::Task<> saveFlow();
    QCoro::Task<> cancelFlow();
    void refresh();

    ExpenseFormFlow* m_flow;
    SoftDialog& m_dialog;
    TextBlock* m_title;
    QLineEdit* m_amount;
    SegmentedChoice* m_currency;
    QLineEdit* m_description;
    QList<VrPill*> m_categories;
    TextBlock* m_goodsNote;
    QWidget* m_dateRow;
    TextBlock* m_dateText;
    QLineEdit* m_notes;
    KeyButton* m_save;
    QPushButton* m_cancel;
    bool m_asking = false;
};

// Opens the form for `editing` (none: a new expense) in a bottom sheet over `context`; true once it saved.
QCoro::Task<bool> openExpenseForm(QWidget* context, ProviderContainer& container,
                                  std::optional<Expense> editing);

} // namespace verallo

#pragma once

#include "features/inventory/data/product_inventory_flow.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace verallo {

class KeyButton;
class SoftDialog;
class VrPill;

// The dialog of one stock operation (entry, adjustment or loss) of a product's inventory page. "Registrar"
// checks and sends inside the dialog: a refusal is said under the fields, which keep what was typed; while
// the operation is being sent the buttons wait, so a second press sends nothing. Once sent the dialog closes
// and the page says how it went.
class ProductInventoryDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 420;

    ProductInventoryDialog(SoftDialog& dialog, ProductInventoryFlow* flow, StockOperationKind kind,
                           QWidget* page);

    StockOperationKind kind() const { return m_kind; }
    QLineEdit* quantityField() const { return m_quantity; }
    QLineEdit* costField() const { return m_cost; }
    QLineEdit* notesField() const { return m_notes; }
    VrPill* reasonChip(const QString& reason) const;
    QLabel* estimateLabel() const { return m_estimate; }
    QLabel* errorLabel() const { return m_error; }
    KeyButton* registerButton() const { return m_register; }
    QPushButton* cancelButton() const { return m_cancel; }

    StockOperationForm form() const;
    void chooseReason(const QString& reason);
    void submit();

    static QString title(StockOperationKind kind);

private:
    QCoro::Task<> submitFlow();
    void setBusy(bool busy);
    void refreshEstimate();

    SoftDialog& m_dialog;
    QPointer<ProductInventoryFlow> m_flow;
    QPointer<QWidget> m_page;
    StockOperationKind m_kind;
    std::optional<Decimal> m_unitCost;
    std::optional<QString> m_reason;
    QLineEdit* m_quantity;
    QLineEdit* m_cost = nullptr;
    QLineEdit* m_notes;
    std::vector<VrPill*> m_reasons;
    QLabel* m_estimate = nullptr;
    QLabel* m_error;
    KeyButton* m_register;
    QPushButton* m_cancel;
    bool m_busy = false;
};

// Opens the dialog of `kind` over the page of `context` and gives it back at once.
SoftDialog* openStockOperation(QWidget* context, ProductInventoryFlow* flow, StockOperationKind kind);

} // namespace verallo

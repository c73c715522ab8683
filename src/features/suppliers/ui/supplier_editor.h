#pragma once

#include "core/state/state.h"
#include "features/suppliers/data/supplier.h"
#include "features/suppliers/data/supplier_editor_flow.h"

#include <QCoroTask>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace verallo {

class KeyButton;
class SoftDialog;

// The content of the supplier editor: name, phone and notes. "Guardar" checks and saves inside the dialog: a
// refusal or a failed save is said under the fields and everything typed stays; only a saved supplier closes
// it, with the supplier's id and name. Leaving with changes ("Cancelar", Escape) asks first.
class SupplierEditorCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 400;

    SupplierEditorCard(SoftDialog& dialog, ProviderContainer& container, std::optional<Supplier> supplier);
    ~SupplierEditorCard() override;

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* phoneField() const { return m_phone; }
    QPlainTextEdit* notesField() const { return m_notes; }
    QLabel* errorLabel() const { return m_error; }
    QPushButton* cancelButton() const { return m_cancel; }
    KeyButton* saveButton() const { return m_save; }
    bool isSaving() const { return m_saving; }

    // The three texts as typed.
    SupplierForm form() const;
    void save();
    void cancel();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QCoro::Task<> saveFlow();
    QCoro::Task<> cancelFlow();
    void showError(const QString& text);
    void setSaving(bool saving);

    SoftDialog& m_dialog;
    std::unique_ptr<SupplierEditorFlow> m_flow;
    QLineEdit* m_name;
    QLineEdit* m_phone;
    QPlainTextEdit* m_notes;
    QLabel* m_error;
    QPushButton* m_cancel;
    KeyButton* m_save;
    bool m_saving = false;
    bool m_asking = false;
};

// Opens the editor over the page of `context` (a new supplier without `supplier`) and gives the dialog back
// at once; it closes with the saved supplier (see savedSupplierFrom), or with nothing.
SoftDialog* openSupplierEditor(QWidget* context, ProviderContainer& container,
                               std::optional<Supplier> supplier = std::nullopt);
// The saved supplier a closed editor carries: its id and the name it was saved with; none when nothing was
// saved.
std::optional<SupplierChoice> savedSupplierFrom(const QVariant& result);

// The editor as one step: the saved supplier's id and name, or none when the user left without saving.
QCoro::Task<std::optional<SupplierChoice>>
showSupplierEditor(QWidget* context, ProviderContainer& container,
                   std::optional<Supplier> supplier = std::nullopt);

} // namespace verallo

#pragma once

#include "core/state/state.h"
#include "features/parties/data/supplier.h"
#include "features/parties/data/supplier_editor_flow.h"
#include "features/parties/ui/party_editor_card.h"

#include <QCoroTask>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace verallo {

class SoftDialog;

// The content of the supplier editor: name, phone and notes. "Guardar" checks and saves inside the dialog: a
// refusal or a failed save is said under the fields and everything typed stays; only a saved supplier closes
// it, with the supplier's id and name. Leaving with changes ("Cancelar", Escape) asks first.
class SupplierEditorCard : public PartyEditorCard {
    Q_OBJECT
public:
    static constexpr int kWidth = 400;

    SupplierEditorCard(SoftDialog& dialog, ProviderContainer& container, std::optional<Supplier> supplier);
    ~SupplierEditorCard() override;

    // The three texts as typed.
    SupplierForm form() const;

protected:
    bool hasChanges() const override;
    QCoro::Task<EditorSaveResult> submit() override;

private:
    std::unique_ptr<SupplierEditorFlow> m_flow;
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

#pragma once

#include "core/backend/repeat_safe_write.h"
#include "core/state/state.h"
#include "features/parties/data/party_editor_flow.h"
#include "features/parties/data/supplier.h"
#include "features/parties/data/supplier_repository.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <optional>
#include <variant>

namespace verallo {

// The three texts of the supplier editor, as typed.
struct SupplierForm {
    QString name;
    QString phone;
    QString notes;

    bool operator==(const SupplierForm& other) const = default;
};

// How a save of the editor ended; once saved, `supplierId` and `name` are the supplier's as saved.
struct SupplierSaveOutcome : PartySaveOutcome {
    QString supplierId;
    QString name;
};

// The supplier editor without its dialog: the texts it starts from, whether what was typed differs from
// them, the check of what was typed and the save.
class SupplierEditorFlow : public PartyEditorFlowOf<Supplier, SupplierForm> {
public:
    static inline const QString kShortName = QStringLiteral("Escribe un nombre (al menos 2 letras).");

    // For a new supplier without `supplier`.
    SupplierEditorFlow(ProviderContainer& container, std::optional<Supplier> supplier);

    // "Nuevo proveedor" or "Editar proveedor".
    QString title() const;
    // What would be saved (trimmed; empty phone and notes as none), or the message that refuses it: a name
    // of fewer than 2 characters.
    std::variant<SupplierInput, QString> check(const SupplierForm& form) const;

    // Checks, then saves for the current business; the list is read again once saved. A new supplier whose
    // answer was lost is looked for in the list before it is believed lost, and before a later press sends it
    // again.
    QCoro::Task<SupplierSaveOutcome> save(SupplierForm form);

private:
    RepeatSafeWrite<std::pair<QString, SupplierInput>> m_create;
};

} // namespace verallo

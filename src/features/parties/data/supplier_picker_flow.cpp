/*
 * Words what the supplier picker's sheet says about a debt or an empty list; the searching itself
 * is left to the base class.
 */
#include "features/parties/data/supplier_picker_flow.h"

#include "core/money/money.h"

namespace verallo {

SupplierPickerFlow::SupplierPickerFlow(ProviderContainer& container, std::optional<QString> currentId,
                                       QObject* parent)
    : SupplierSearchFlow(container, parent), m_currentId(std::move(currentId)) {}

std::optional<QString> SupplierPickerFlow::owedText(const Supplier& supplier) {
    // No debt gives none rather than an empty text, so callers can tell the two apart.
    if (!supplier.isOwed())
        return std::nullopt;
    return QStringLiteral("Le debes ") + Money::cup(supplier.owed());
}

QString SupplierPickerFlow::emptyText() const {
    return pickerMessage(
        QStringLiteral("Todavía no hay proveedores.\nAgrega el primero y ten su contacto a mano."));
}

} // namespace verallo

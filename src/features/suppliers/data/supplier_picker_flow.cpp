/*
 * Adds to the shared supplier search what a picker needs: the current choice's id, the debt shown
 * for a supplier and the text for a list without rows.
 */
#include "features/suppliers/data/supplier_picker_flow.h"

#include "core/money/money.h"

namespace verallo {

SupplierPickerFlow::SupplierPickerFlow(ProviderContainer& container, std::optional<QString> currentId,
                                       QObject* parent)
    : SupplierSearchFlow(container, parent), m_currentId(std::move(currentId)) {}

std::optional<QString> SupplierPickerFlow::owedText(const Supplier& supplier) {
    if (!supplier.isOwed())
        return std::nullopt;
    return QStringLiteral("Le debes ") + Money::cup(supplier.owed());
}

QString SupplierPickerFlow::emptyText() const {
    // Asked before the search, or a failed load with a search typed would be reported as no match.
    if (content() == Content::Error)
        return QStringLiteral("Aquí hace falta internet.\nConéctate y vuelve a intentar.");
    if (!search().isEmpty())
        return noMatchText();
    return QStringLiteral("Todavía no hay proveedores.\nAgrega el primero y ten su contacto a mano.");
}

} // namespace verallo

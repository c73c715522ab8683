/*
 * Offers the suppliers of a SupplierPickerFlow in the shared picker sheet and hands the choice
 * back through the dialog's result. The base sheet asks for state, rows and presses by index, and
 * the overrides answer from the flow's visible list. A choice travels as a map: resultOf() writes
 * it, both for a picked row and for a supplier just created, and supplierChoiceFrom() reads it
 * back.
 */
#include "features/parties/ui/supplier_picker.h"

#include "features/parties/ui/supplier_editor.h"
#include "features/parties/ui/supplier_icons.h"

namespace verallo {

namespace {

// Tells a choice without a supplier from a sheet that was merely closed: neither carries an id,
// but only the choice has this mark.
const QString kChosen = QStringLiteral("chosen");
const QString kId = QStringLiteral("id");
const QString kName = QStringLiteral("name");

PartyPickerLook supplierPickerLook() {
    return {.objectName = QStringLiteral("supplierPicker"),
            .searchHint = QStringLiteral("Buscar proveedor"),
            .newIcon = supplier_icons::add,
            .newLabel = QStringLiteral("Nuevo proveedor"),
            .newName = QStringLiteral("newSupplierRow"),
            .noneIcon = supplier_icons::none,
            .noneLabel = QStringLiteral("Sin proveedor"),
            .noneName = QStringLiteral("noSupplierRow"),
            .creating = QStringLiteral("creating a supplier from the picker")};
}

// Writes only the parts the choice has. An empty choice becomes {chosen: true} and reads back as a
// SupplierChoice with neither id nor name.
QVariantMap resultOf(const SupplierChoice& choice) {
    QVariantMap result{{kChosen, true}};
    if (choice.id)
        result.insert(kId, *choice.id);
    if (choice.name)
        result.insert(kName, *choice.name);
    return result;
}

} // namespace

SupplierPickerSheet::SupplierPickerSheet(SoftDialog& dialog, QWidget* opener, ProviderContainer& container,
                                         std::optional<QString> currentId, int height)
    : SupplierPickerSheet(dialog, opener, new SupplierPickerFlow(container, std::move(currentId)), height) {}

// The flow is made before the base, which needs it and its answers while m_flow is not yet set.
SupplierPickerSheet::SupplierPickerSheet(SoftDialog& dialog, QWidget* opener, SupplierPickerFlow* flow,
                                         int height)
    : PartyPickerSheet(dialog, opener, *flow, supplierPickerLook(), flow->canCreate(), flow->offersNone(),
                       height),
      m_flow(flow) {
    // Only now is there a finished base object to own the flow; from here on it is deleted with
    // the sheet.
    m_flow->setParent(this);
    // Left to this constructor because the overrides below read m_flow and cannot be reached while
    // the base is being built.
    showState();
}

void SupplierPickerSheet::choose(const SupplierChoice& choice) {
    pop(resultOf(choice));
}

// The count comes from visible(), the same list that fillRow() and chooseAt() index; the three
// must stay on one list.
PartyPickerSheet::State SupplierPickerSheet::state() const {
    return {m_flow->content() == SupplierPickerFlow::Content::Loading, m_flow->showsRows(),
            m_flow->emptyText(), m_flow->visible().size()};
}

// The index is not checked: it must be below the count state() gives for the current list.
void SupplierPickerSheet::fillRow(PickerRow* row, qsizetype index) {
    const Supplier& supplier = m_flow->visible()[index];
    row->set({}, supplier.name(), SupplierPickerFlow::owedText(supplier).value_or(QString()),
             m_flow->isCurrent(supplier));
}

void SupplierPickerSheet::chooseAt(qsizetype index) {
    // The list may have become shorter since the row was drawn; an index past its end chooses
    // nothing.
    if (index < m_flow->visible().size()) {
        const Supplier& supplier = m_flow->visible()[index];
        choose(SupplierChoice{supplier.id(), supplier.name()});
    }
}

QCoro::Task<std::optional<QVariant>> SupplierPickerSheet::createNew(QWidget* context) {
    // The editor says the name it saved: the reloading list may not hold the new supplier yet.
    const std::optional<SupplierChoice> saved = co_await showSupplierEditor(context, m_flow->container());
    // Leaving the editor without saving gives no result, as opposed to a choice.
    if (!saved)
        co_return std::nullopt;
    co_return QVariant(resultOf(*saved));
}

SoftDialog* openSupplierPicker(QWidget* context, ProviderContainer& container,
                               std::optional<QString> currentId) {
    return openPartyPicker<SupplierPickerSheet>(context, container, std::move(currentId));
}

std::optional<SupplierChoice> supplierChoiceFrom(const QVariant& result) {
    const QVariantMap map = result.toMap();
    if (!map.value(kChosen).toBool())
        return std::nullopt;
    SupplierChoice choice;
    // Testing for the key keeps an absent id unset; reading it anyway would turn it into an empty
    // string.
    if (map.contains(kId))
        choice.id = map.value(kId).toString();
    if (map.contains(kName))
        choice.name = map.value(kName).toString();
    return choice;
}

// Callers have two cases to tell apart: no value means the sheet was closed without choosing,
// while a value without an id means that no supplier was chosen on purpose.
QCoro::Task<std::optional<SupplierChoice>> pickSupplier(QWidget* context, ProviderContainer& container,
                                                        std::optional<QString> currentId) {
    const QVariant result = co_await openSupplierPicker(context, container, std::move(currentId))->result();
    co_return supplierChoiceFrom(result);
}

} // namespace verallo

/*
 * Fills the shared party editor card with a supplier's name, phone and notes, and turns the
 * outcome of SupplierEditorFlow::save() into an order to close or to stay. A save closes the
 * dialog with a small map, which savedSupplierFrom() reads back with the same two keys.
 * showSupplierEditor() joins both ends: it opens the dialog, waits for its result and decodes it.
 */
#include "features/parties/ui/supplier_editor.h"

#include "app/ui/form_parts.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace verallo {

namespace {

const QString kId = QStringLiteral("id");
const QString kName = QStringLiteral("name");

} // namespace

SupplierEditorCard::SupplierEditorCard(SoftDialog& dialog, ProviderContainer& container,
                                       std::optional<Supplier> supplier)
    : PartyEditorCard(dialog), m_flow(std::make_unique<SupplierEditorFlow>(container, std::move(supplier))) {
    setObjectName(QStringLiteral("supplierEditor"));
    const SupplierForm initial = m_flow->initial();
    QVBoxLayout* column = titledDialogColumn(this, kWidth, m_flow->title());
    addNameAndPhone(column, initial.name, initial.phone, SupplierEditorFlow::kMaxName,
                    SupplierEditorFlow::kMaxPhone);
    addNotes(column, initial.notes, SupplierEditorFlow::kMaxNotes);
    finishForm(column, QStringLiteral("a supplier"));
    finishFields();
}

SupplierEditorCard::~SupplierEditorCard() = default;

SupplierForm SupplierEditorCard::form() const {
    return {nameField()->text(), phoneField()->text(), notesField()->toPlainText()};
}

bool SupplierEditorCard::hasChanges() const {
    return m_flow->isChanged(form());
}

QCoro::Task<EditorSaveResult> SupplierEditorCard::submit() {
    const SupplierSaveOutcome outcome = co_await m_flow->save(form());
    switch (outcome.kind) {
    case SupplierSaveOutcome::Kind::Saved:
        // The id and name come from the save's outcome, not from the fields, so the opener learns
        // what was stored.
        co_return EditorSaveResult{
            EditorSaveResult::Kind::Close, QVariantMap{{kId, outcome.supplierId}, {kName, outcome.name}}, {}};
    case SupplierSaveOutcome::Kind::Invalid:
    // A refused form and a failed save end alike: the card stays open and shows the flow's
    // message.
    case SupplierSaveOutcome::Kind::Failed:
        co_return EditorSaveResult{EditorSaveResult::Kind::Stay, {}, outcome.message};
    case SupplierSaveOutcome::Kind::Skipped:
        // A skipped save has nothing to tell and gives the default result.
        break;
    }
    co_return EditorSaveResult{};
}

SoftDialog* openSupplierEditor(QWidget* context, ProviderContainer& container,
                               std::optional<Supplier> supplier) {
    return openPartyEditor<SupplierEditorCard>(context, container, std::move(supplier));
}

// A result that is no map, such as false or an invalid variant, converts to an empty map; its id
// is then empty and the answer is none. An id without a name still counts as saved, with an empty
// name.
std::optional<SupplierChoice> savedSupplierFrom(const QVariant& result) {
    const QVariantMap map = result.toMap();
    const QString id = map.value(kId).toString();
    if (id.isEmpty())
        return std::nullopt;
    return SupplierChoice{id, map.value(kName).toString()};
}

QCoro::Task<std::optional<SupplierChoice>> showSupplierEditor(QWidget* context, ProviderContainer& container,
                                                              std::optional<Supplier> supplier) {
    const QVariant result = co_await openSupplierEditor(context, container, std::move(supplier))->result();
    co_return savedSupplierFrom(result);
}

} // namespace verallo

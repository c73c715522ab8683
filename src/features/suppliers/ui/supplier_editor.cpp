/*
 * Builds the dialog form that creates or edits a supplier and turns its outcome into a result for
 * whoever opened it. The card fills its fields from a SupplierEditorFlow and gives the typed texts
 * back to that flow for the change check and the save. A successful submit() packs the supplier's
 * id and name into a map that closes the dialog, and savedSupplierFrom() unpacks it on the other
 * side. showSupplierEditor() joins opening, waiting and unpacking into one awaitable step.
 */
#include "features/suppliers/ui/supplier_editor.h"

#include "app/ui/form_parts.h"
#include "app/ui/soft_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace verallo {

namespace {

// submit() writes the result map with these keys and savedSupplierFrom() reads it with them. Were
// the two sides to differ on the id, a saved supplier would read as nothing saved.
const QString kId = QStringLiteral("id");
const QString kName = QStringLiteral("name");

} // namespace

SupplierEditorCard::SupplierEditorCard(SoftDialog& dialog, ProviderContainer& container,
                                       std::optional<Supplier> supplier)
    : EditorCard(dialog), m_flow(std::make_unique<SupplierEditorFlow>(container, std::move(supplier))) {
    setObjectName(QStringLiteral("supplierEditor"));
    // The supplier has been moved into the flow by now, so the starting texts and the title must
    // come from there.
    const SupplierForm initial = m_flow->initial();
    QVBoxLayout* column = titledDialogColumn(this, kWidth, m_flow->title());

    m_name = formLineField("name", QStringLiteral("Nombre"), initial.name, SupplierEditorFlow::kMaxName);
    column->addWidget(formFieldLabel(QStringLiteral("Nombre")));
    column->addWidget(m_name);

    m_phone =
        formLineField("phone", QStringLiteral("Teléfono"), initial.phone, SupplierEditorFlow::kMaxPhone);
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    column->addWidget(formFieldLabel(QStringLiteral("Teléfono (opcional)")));
    column->addWidget(m_phone);

    m_notes = new QPlainTextEdit(initial.notes);
    m_notes->setObjectName(QStringLiteral("notes"));
    m_notes->setAccessibleName(QStringLiteral("Notas"));
    // Tab moves on to the next control instead of typing a tab character into the notes.
    m_notes->setTabChangesFocus(true);
    // Two lines inside the padding the theme gives text boxes.
    m_notes->setFixedHeight(2 * m_notes->fontMetrics().lineSpacing() + 40);
    limitPlainText(m_notes, SupplierEditorFlow::kMaxNotes);
    column->addWidget(formFieldLabel(QStringLiteral("Notas (opcional)")));
    column->addWidget(m_notes);

    finishForm(column, QStringLiteral("a supplier"));

    // Return saves from the two one-line fields only; in the notes it has to start a new line.
    for (QLineEdit* field : {m_name, m_phone})
        connect(field, &QLineEdit::returnPressed, this, [this] { save(); });
    setTabOrder(m_name, m_phone);
    setTabOrder(m_phone, m_notes);
    m_name->setFocus();
}

SupplierEditorCard::~SupplierEditorCard() = default;

SupplierForm SupplierEditorCard::form() const {
    return {m_name->text(), m_phone->text(), m_notes->toPlainText()};
}

bool SupplierEditorCard::hasChanges() const {
    return m_flow->isChanged(form());
}

QWidget* SupplierEditorCard::firstField() const {
    return m_name;
}

QCoro::Task<EditorSaveResult> SupplierEditorCard::submit() {
    // The texts are read before the wait begins, so this save works on what was typed at that
    // moment.
    const SupplierSaveOutcome outcome = co_await m_flow->save(form());
    switch (outcome.kind) {
    case SupplierSaveOutcome::Kind::Saved:
        co_return EditorSaveResult{
            EditorSaveResult::Kind::Close, QVariantMap{{kId, outcome.supplierId}, {kName, outcome.name}}, {}};
    case SupplierSaveOutcome::Kind::Invalid:
    case SupplierSaveOutcome::Kind::Failed:
        co_return EditorSaveResult{EditorSaveResult::Kind::Stay, {}, outcome.message};
    case SupplierSaveOutcome::Kind::Skipped:
        break;
    }
    co_return EditorSaveResult{};
}

SoftDialog* openSupplierEditor(QWidget* context, ProviderContainer& container,
                               std::optional<Supplier> supplier) {
    ProviderContainer* scope = &container;
    return openSoftDialog(
        context,
        [scope, supplier](SoftDialog& dialog) -> QWidget* {
            return new SupplierEditorCard(dialog, *scope, supplier);
        },
        false);
}

// An absent result converts to an empty map and a missing id to an empty string, so both end as no
// supplier.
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

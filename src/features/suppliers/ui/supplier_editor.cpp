#include "features/suppliers/ui/supplier_editor.h"

#include "app/messages/confirm_dialogs.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/dialog_card.h"
#include "app/ui/form_parts.h"
#include "app/ui/key_button.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/text_block.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace verallo {

namespace {

const QString kId = QStringLiteral("id");
const QString kName = QStringLiteral("name");

} // namespace

SupplierEditorCard::SupplierEditorCard(SoftDialog& dialog, ProviderContainer& container,
                                       std::optional<Supplier> supplier)
    : m_dialog(dialog), m_flow(std::make_unique<SupplierEditorFlow>(container, std::move(supplier))) {
    setObjectName(QStringLiteral("supplierEditor"));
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
    m_notes->setTabChangesFocus(true);
    // Two lines inside the padding the theme gives text boxes.
    m_notes->setFixedHeight(2 * m_notes->fontMetrics().lineSpacing() + 40);
    limitPlainText(m_notes, SupplierEditorFlow::kMaxNotes);
    column->addWidget(formFieldLabel(QStringLiteral("Notas (opcional)")));
    column->addWidget(m_notes);

    m_error = formErrorLabel("editorError");
    column->addWidget(m_error);

    m_save =
        new KeyButton({.label = QStringLiteral("Guardar"), .onPressed = [this] { save(); }, .compact = true});
    m_save->setObjectName(QStringLiteral("save"));
    m_cancel = addDialogButtons(column, m_save);

    connect(m_cancel, &QPushButton::clicked, this, [this] { cancel(); });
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

void SupplierEditorCard::save() {
    if (m_saving || m_asking || m_dialog.isClosing())
        return;
    fireAndForget(saveFlow(), lcApp(), QStringLiteral("saving a supplier"));
}

void SupplierEditorCard::cancel() {
    if (m_saving || m_asking || m_dialog.isClosing())
        return;
    fireAndForget(cancelFlow(), lcApp(), QStringLiteral("leaving the supplier editor"));
}

void SupplierEditorCard::keyPressEvent(QKeyEvent* event) {
    // The dialog does not close by itself: leaving goes through the change check.
    if (event->key() == Qt::Key_Escape) {
        cancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

QCoro::Task<> SupplierEditorCard::saveFlow() {
    QPointer<SupplierEditorCard> self(this);
    QPointer<SoftDialog> dialog(&m_dialog);
    setSaving(true);
    const SupplierSaveOutcome outcome = co_await m_flow->save(form());
    if (!self || !dialog || dialog->isClosing())
        co_return;
    setSaving(false);
    switch (outcome.kind) {
    case SupplierSaveOutcome::Kind::Saved:
        dialog->pop(QVariantMap{{kId, outcome.supplierId}, {kName, outcome.name}});
        break;
    case SupplierSaveOutcome::Kind::Invalid:
    case SupplierSaveOutcome::Kind::Failed:
        showError(outcome.message);
        m_name->setFocus();
        break;
    case SupplierSaveOutcome::Kind::Skipped:
        dialog->pop();
        break;
    }
}

QCoro::Task<> SupplierEditorCard::cancelFlow() {
    QPointer<SupplierEditorCard> self(this);
    QPointer<SoftDialog> dialog(&m_dialog);
    if (m_flow->isChanged(form())) {
        m_asking = true;
        const bool leave = co_await confirmDiscard(this);
        if (!self)
            co_return;
        m_asking = false;
        if (!leave) {
            m_name->setFocus();
            co_return;
        }
    }
    if (dialog && !dialog->isClosing())
        dialog->pop();
}

void SupplierEditorCard::showError(const QString& text) {
    m_error->setText(text);
    m_error->show();
}

void SupplierEditorCard::setSaving(bool saving) {
    m_saving = saving;
    m_save->setLoading(saving);
    m_cancel->setEnabled(!saving);
    if (saving)
        m_error->hide();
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

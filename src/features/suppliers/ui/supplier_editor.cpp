#include "features/suppliers/ui/supplier_editor.h"

#include "app/messages/confirm_dialogs.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/dialog_card.h"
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

QLabel* fieldLabel(const QString& text) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setTextStyle(label, appTextTheme().labelMedium.font, AppColors::secondaryLabel());
    return label;
}

QLineEdit* lineField(const char* name, const QString& accessible, const QString& text, int maxLength) {
    auto* field = new QLineEdit(text);
    field->setObjectName(QLatin1String(name));
    field->setAccessibleName(accessible);
    field->setMaxLength(maxLength);
    return field;
}

const QString kId = QStringLiteral("id");
const QString kName = QStringLiteral("name");

} // namespace

SupplierEditorCard::SupplierEditorCard(SoftDialog& dialog, ProviderContainer& container,
                                       std::optional<Supplier> supplier)
    : m_dialog(dialog), m_flow(std::make_unique<SupplierEditorFlow>(container, std::move(supplier))) {
    setObjectName(QStringLiteral("supplierEditor"));
    const AppTextTheme text = appTextTheme();
    const SupplierForm initial = m_flow->initial();
    QVBoxLayout* column = nullptr;
    auto* card = DialogCard::withColumn(kWidth, column);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);

    column->addWidget(new TextBlock(m_flow->title(), text.titleLarge));

    m_name = lineField("name", QStringLiteral("Nombre"), initial.name, SupplierEditorFlow::kMaxName);
    column->addWidget(fieldLabel(QStringLiteral("Nombre")));
    column->addWidget(m_name);

    m_phone = lineField("phone", QStringLiteral("Teléfono"), initial.phone, SupplierEditorFlow::kMaxPhone);
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    column->addWidget(fieldLabel(QStringLiteral("Teléfono (opcional)")));
    column->addWidget(m_phone);

    m_notes = new QPlainTextEdit(initial.notes);
    m_notes->setObjectName(QStringLiteral("notes"));
    m_notes->setAccessibleName(QStringLiteral("Notas"));
    m_notes->setTabChangesFocus(true);
    // Two lines inside the padding the theme gives text boxes.
    m_notes->setFixedHeight(2 * m_notes->fontMetrics().lineSpacing() + 40);
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this] {
        const QString typed = m_notes->toPlainText();
        if (typed.size() <= SupplierEditorFlow::kMaxNotes)
            return;
        m_notes->setPlainText(typed.left(SupplierEditorFlow::kMaxNotes));
        m_notes->moveCursor(QTextCursor::End);
    });
    column->addWidget(fieldLabel(QStringLiteral("Notas (opcional)")));
    column->addWidget(m_notes);

    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("editorError"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    setTextStyle(m_error, text.bodyMedium.font, AppColors::danger());
    m_error->hide();
    column->addWidget(m_error);

    m_cancel = new QPushButton(QStringLiteral("Cancelar"));
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_cancel->setProperty("variant", QStringLiteral("text"));
    m_save =
        new KeyButton({.label = QStringLiteral("Guardar"), .onPressed = [this] { save(); }, .compact = true});
    m_save->setObjectName(QStringLiteral("save"));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    column->addSpacing(4);
    column->addLayout(buttons);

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

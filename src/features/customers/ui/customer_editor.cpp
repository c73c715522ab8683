#include "features/customers/ui/customer_editor.h"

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
#include <QRegularExpressionValidator>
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
    if (maxLength > 0)
        field->setMaxLength(maxLength);
    return field;
}

} // namespace

CustomerEditorCard::CustomerEditorCard(SoftDialog& dialog, ProviderContainer& container,
                                       std::optional<Customer> customer)
    : m_dialog(dialog), m_flow(std::make_unique<CustomerEditorFlow>(container, std::move(customer))) {
    setObjectName(QStringLiteral("customerEditor"));
    const AppTextTheme text = appTextTheme();
    const CustomerForm initial = m_flow->initial();
    QVBoxLayout* column = nullptr;
    auto* card = DialogCard::withColumn(kWidth, column);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);

    column->addWidget(new TextBlock(m_flow->title(), text.titleLarge));

    m_name = lineField("name", QStringLiteral("Nombre"), initial.name, CustomerEditorFlow::kMaxName);
    column->addWidget(fieldLabel(QStringLiteral("Nombre")));
    column->addWidget(m_name);

    m_phone = lineField("phone", QStringLiteral("Teléfono"), initial.phone, CustomerEditorFlow::kMaxPhone);
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    column->addWidget(fieldLabel(QStringLiteral("Teléfono (opcional)")));
    column->addWidget(m_phone);

    m_limit = lineField("limit", QStringLiteral("Límite de crédito"), initial.limit, 0);
    // Digits and separators only: a limit has no sign.
    m_limit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,\\s]*")), m_limit));
    m_limit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_limitLabel = fieldLabel(CustomerEditorFlow::limitLabel());
    m_limitLabel->setObjectName(QStringLiteral("limitLabel"));
    column->addWidget(m_limitLabel);
    column->addWidget(m_limit);
    auto* note = fieldLabel(QStringLiteral("Solo avisa en rojo; no bloquea ventas."));
    setTextStyle(note, text.bodySmall.font, AppColors::secondaryLabel());
    column->addWidget(note);

    m_notes = new QPlainTextEdit(initial.notes);
    m_notes->setObjectName(QStringLiteral("notes"));
    m_notes->setAccessibleName(QStringLiteral("Notas"));
    m_notes->setTabChangesFocus(true);
    const int lineHeight = m_notes->fontMetrics().lineSpacing();
    // Two lines inside the padding the theme gives text boxes.
    m_notes->setFixedHeight(2 * lineHeight + 40);
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this] {
        const QString typed = m_notes->toPlainText();
        if (typed.size() <= CustomerEditorFlow::kMaxNotes)
            return;
        m_notes->setPlainText(typed.left(CustomerEditorFlow::kMaxNotes));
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
    for (QLineEdit* field : {m_name, m_phone, m_limit})
        connect(field, &QLineEdit::returnPressed, this, [this] { save(); });
    setTabOrder(m_name, m_phone);
    setTabOrder(m_phone, m_limit);
    setTabOrder(m_limit, m_notes);
    m_name->setFocus();
}

CustomerEditorCard::~CustomerEditorCard() = default;

CustomerForm CustomerEditorCard::form() const {
    return {m_name->text(), m_phone->text(), m_limit->text(), m_notes->toPlainText()};
}

void CustomerEditorCard::save() {
    if (m_saving || m_asking || m_dialog.isClosing())
        return;
    fireAndForget(saveFlow(), lcApp(), QStringLiteral("saving a customer"));
}

void CustomerEditorCard::cancel() {
    if (m_saving || m_asking || m_dialog.isClosing())
        return;
    fireAndForget(cancelFlow(), lcApp(), QStringLiteral("leaving the customer editor"));
}

void CustomerEditorCard::keyPressEvent(QKeyEvent* event) {
    // The dialog does not close by itself: leaving goes through the change check.
    if (event->key() == Qt::Key_Escape) {
        cancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

QCoro::Task<> CustomerEditorCard::saveFlow() {
    QPointer<CustomerEditorCard> self(this);
    QPointer<SoftDialog> dialog(&m_dialog);
    setSaving(true);
    const CustomerSaveOutcome outcome = co_await m_flow->save(form());
    if (!self || !dialog || dialog->isClosing())
        co_return;
    setSaving(false);
    switch (outcome.kind) {
    case CustomerSaveOutcome::Kind::Saved:
        dialog->pop(outcome.customerId);
        break;
    case CustomerSaveOutcome::Kind::Invalid:
    case CustomerSaveOutcome::Kind::Failed:
        showError(outcome.message);
        break;
    case CustomerSaveOutcome::Kind::Skipped:
        dialog->pop();
        break;
    }
}

QCoro::Task<> CustomerEditorCard::cancelFlow() {
    QPointer<CustomerEditorCard> self(this);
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

void CustomerEditorCard::showError(const QString& text) {
    m_error->setText(text);
    m_error->show();
}

void CustomerEditorCard::setSaving(bool saving) {
    m_saving = saving;
    m_save->setLoading(saving);
    m_cancel->setEnabled(!saving);
    if (saving)
        m_error->hide();
}

SoftDialog* openCustomerEditor(QWidget* context, ProviderContainer& container,
                               std::optional<Customer> customer) {
    ProviderContainer* scope = &container;
    return openSoftDialog(
        context,
        [scope, customer](SoftDialog& dialog) -> QWidget* {
            return new CustomerEditorCard(dialog, *scope, customer);
        },
        false);
}

QCoro::Task<std::optional<QString>> showCustomerEditor(QWidget* context, ProviderContainer& container,
                                                       std::optional<Customer> customer) {
    const QVariant result = co_await openCustomerEditor(context, container, std::move(customer))->result();
    if (!result.isValid() || result.toString().isEmpty())
        co_return std::nullopt;
    co_return result.toString();
}

} // namespace verallo

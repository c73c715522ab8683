/*
 * Builds the dialog form that creates or edits a customer and returns the saved customer's id to
 * whoever opened it. The card holds only the fields; a CustomerEditorFlow supplies their first
 * values, judges whether they changed and does the saving. form() is the single place where the
 * fields are read, and both hasChanges() and submit() go through it. A successful save closes the
 * dialog with the id in a QVariant, which showCustomerEditor() unwraps for callers that wait for
 * it.
 */
#include "features/customers/ui/customer_editor.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/form_parts.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/text_block.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace verallo {

// The flow is created first, in the initializer list, because the title, the first values and the
// length limits used below come from it.
CustomerEditorCard::CustomerEditorCard(SoftDialog& dialog, ProviderContainer& container,
                                       std::optional<Customer> customer)
    : EditorCard(dialog), m_flow(std::make_unique<CustomerEditorFlow>(container, std::move(customer))) {
    setObjectName(QStringLiteral("customerEditor"));
    const AppTextTheme text = appTextTheme();
    const CustomerForm initial = m_flow->initial();
    QVBoxLayout* column = titledDialogColumn(this, kWidth, m_flow->title());

    m_name = formLineField("name", QStringLiteral("Nombre"), initial.name, CustomerEditorFlow::kMaxName);
    column->addWidget(formFieldLabel(QStringLiteral("Nombre")));
    column->addWidget(m_name);

    m_phone =
        formLineField("phone", QStringLiteral("Teléfono"), initial.phone, CustomerEditorFlow::kMaxPhone);
    // Only a hint for on-screen keyboards; it doesn't stop letters typed on a real one.
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    column->addWidget(formFieldLabel(QStringLiteral("Teléfono (opcional)")));
    column->addWidget(m_phone);

    m_limit = formLineField("limit", QStringLiteral("Límite de crédito"), initial.limit, 0);
    // Digits and separators only: a limit has no sign.
    m_limit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,\\s]*")), m_limit));
    // Again just a keyboard hint. The validator above does the filtering: "1 500,50" and an empty
    // field pass, while "-20" can't be typed. It checks characters and not form, so "1,,2" passes
    // too and goes to the flow as typed.
    m_limit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_limitLabel = formFieldLabel(CustomerEditorFlow::limitLabel());
    m_limitLabel->setObjectName(QStringLiteral("limitLabel"));
    column->addWidget(m_limitLabel);
    column->addWidget(m_limit);
    auto* note = formFieldLabel(QStringLiteral("Solo avisa en rojo; no bloquea ventas."));
    setTextStyle(note, text.bodySmall.font, AppColors::secondaryLabel());
    column->addWidget(note);

    m_notes = new QPlainTextEdit(initial.notes);
    m_notes->setObjectName(QStringLiteral("notes"));
    m_notes->setAccessibleName(QStringLiteral("Notas"));
    // By default Tab would insert a tab character here and hold the keyboard user in the box.
    m_notes->setTabChangesFocus(true);
    // With a line spacing of 20 the box becomes 2 * 20 + 40 = 80 pixels high.
    const int lineHeight = m_notes->fontMetrics().lineSpacing();
    // Two lines inside the padding the theme gives text boxes.
    m_notes->setFixedHeight(2 * lineHeight + 40);
    // QPlainTextEdit has no maximum length of its own, unlike the line edits above.
    limitPlainText(m_notes, CustomerEditorFlow::kMaxNotes);
    column->addWidget(formFieldLabel(QStringLiteral("Notas (opcional)")));
    column->addWidget(m_notes);

    finishForm(column, QStringLiteral("a customer"));

    // Return saves from the one-line fields. The notes are left out, since Return starts a new
    // line there.
    for (QLineEdit* field : {m_name, m_phone, m_limit})
        connect(field, &QLineEdit::returnPressed, this, [this] { save(); });
    // Qt links the tab order only between widgets of one window, so this comes after the fields
    // have been added to the card's column.
    setTabOrder(m_name, m_phone);
    setTabOrder(m_phone, m_limit);
    setTabOrder(m_limit, m_notes);
    m_name->setFocus();
}

// The unique_ptr destroys the flow here, so the flow's full type has to be known at this point.
CustomerEditorCard::~CustomerEditorCard() = default;

// The values fill CustomerForm by position and all are strings, so a change in the order of its
// members would compile and mix up the fields. The texts go out as typed, untrimmed.
CustomerForm CustomerEditorCard::form() const {
    return {m_name->text(), m_phone->text(), m_limit->text(), m_notes->toPlainText()};
}

bool CustomerEditorCard::hasChanges() const {
    return m_flow->isChanged(form());
}

QWidget* CustomerEditorCard::firstField() const {
    return m_name;
}

// The fields are read before the wait starts. After it only the local outcome is used, not the
// card's members.
QCoro::Task<EditorSaveResult> CustomerEditorCard::submit() {
    const CustomerSaveOutcome outcome = co_await m_flow->save(form());
    switch (outcome.kind) {
    case CustomerSaveOutcome::Kind::Saved:
        co_return EditorSaveResult{EditorSaveResult::Kind::Close, QVariant(outcome.customerId), {}};
    case CustomerSaveOutcome::Kind::Invalid:
    // Bad input and a failed save are treated alike: the dialog stays open with what was typed and
    // shows the flow's message.
    case CustomerSaveOutcome::Kind::Failed:
        co_return EditorSaveResult{EditorSaveResult::Kind::Stay, {}, outcome.message};
    case CustomerSaveOutcome::Kind::Skipped:
        break;
    }
    co_return EditorSaveResult{};
}

SoftDialog* openCustomerEditor(QWidget* context, ProviderContainer& container,
                               std::optional<Customer> customer) {
    // The lambda copies this pointer and the customer, so it doesn't hold references to the
    // function's parameters. The container itself must live as long as the dialog.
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
    // Both an invalid result and an empty id count as "nothing saved", so a caller that gets a
    // value can rely on a non-empty id.
    if (!result.isValid() || result.toString().isEmpty())
        co_return std::nullopt;
    co_return result.toString();
}

} // namespace verallo

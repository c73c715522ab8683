/*
 * Builds the customer form and ties it to a flow that supplies the starting texts and does the
 * saving. The fields are read through form() both when asking whether anything changed and when
 * saving, so the two judge the same texts. submit turns the flow's outcome into closing or staying
 * open, and the functions at the end open the card with or without waiting for its result.
 */
#include "features/parties/ui/customer_editor.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/form_parts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace verallo {

CustomerEditorCard::CustomerEditorCard(SoftDialog& dialog, ProviderContainer& container,
                                       std::optional<Customer> customer)
    : PartyEditorCard(dialog), m_flow(std::make_unique<CustomerEditorFlow>(container, std::move(customer))) {
    setObjectName(QStringLiteral("customerEditor"));
    const CustomerForm initial = m_flow->initial();
    QVBoxLayout* column = titledDialogColumn(this, kWidth, m_flow->title());
    addNameAndPhone(column, initial.name, initial.phone, CustomerEditorFlow::kMaxName,
                    CustomerEditorFlow::kMaxPhone);

    // The validator below looks at characters, not at the number: "1.500,50" can be typed and "-5"
    // cannot, but "1..2" passes, so an accepted text may still be no amount.
    m_limit = formLineField("limit", QStringLiteral("Límite de crédito"), initial.limit, 0);
    // Digits and separators only: a limit has no sign.
    m_limit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,\\s]*")), m_limit));
    // Only suggests a keyboard where there is an on-screen one; the validator does the
    // restricting.
    m_limit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_limitLabel = formFieldLabel(CustomerEditorFlow::limitLabel());
    m_limitLabel->setObjectName(QStringLiteral("limitLabel"));
    column->addWidget(m_limitLabel);
    column->addWidget(m_limit);
    auto* note = formFieldLabel(QStringLiteral("Solo avisa en rojo; no bloquea ventas."));
    setTextStyle(note, appTextTheme().bodySmall.font, AppColors::secondaryLabel());
    column->addWidget(note);

    addNotes(column, initial.notes, CustomerEditorFlow::kMaxNotes);
    finishForm(column, QStringLiteral("a customer"));
    finishFields({m_limit});
}

CustomerEditorCard::~CustomerEditorCard() = default;

CustomerForm CustomerEditorCard::form() const {
    // The order matters: all four are texts, so a swapped pair would compile and end up in the
    // wrong field.
    return {nameField()->text(), phoneField()->text(), m_limit->text(), notesField()->toPlainText()};
}

bool CustomerEditorCard::hasChanges() const {
    return m_flow->isChanged(form());
}

QCoro::Task<EditorSaveResult> CustomerEditorCard::submit() {
    // The fields are read before the wait; anything typed during the save is not part of it.
    const CustomerSaveOutcome outcome = co_await m_flow->save(form());
    switch (outcome.kind) {
    case CustomerSaveOutcome::Kind::Saved:
        co_return EditorSaveResult{EditorSaveResult::Kind::Close, QVariant(outcome.customerId), {}};
    case CustomerSaveOutcome::Kind::Invalid:
    case CustomerSaveOutcome::Kind::Failed:
        co_return EditorSaveResult{EditorSaveResult::Kind::Stay, {}, outcome.message};
    // Leaves the switch for the default result below, which is given neither an id nor a message
    // here.
    case CustomerSaveOutcome::Kind::Skipped:
        break;
    }
    co_return EditorSaveResult{};
}

SoftDialog* openCustomerEditor(QWidget* context, ProviderContainer& container,
                               std::optional<Customer> customer) {
    return openPartyEditor<CustomerEditorCard>(context, container, std::move(customer));
}

QCoro::Task<std::optional<QString>> showCustomerEditor(QWidget* context, ProviderContainer& container,
                                                       std::optional<Customer> customer) {
    const QVariant result = co_await openCustomerEditor(context, container, std::move(customer))->result();
    // An invalid result and an empty text both count as leaving without a save, so the caller
    // never gets an empty id.
    if (!result.isValid() || result.toString().isEmpty())
        co_return std::nullopt;
    co_return result.toString();
}

} // namespace verallo

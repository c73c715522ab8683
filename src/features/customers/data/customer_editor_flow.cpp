/*
 * Checks the form of a new or existing customer and sends it to the repository for the current
 * business. The constructor turns the stored customer into the starting form, which `isChanged()`
 * later compares with what was typed. `save()` goes through `check()` first, so a refused form
 * makes no call, and a successful save invalidates the customer book so that whoever listens to it
 * gets the new record.
 */
#include "features/customers/data/customer_editor_flow.h"

#include "core/money/money.h"
#include "core/providers.h"
#include "core/text/trimmed.h"
#include "features/customers/data/customers_providers.h"
#include "features/parties/data/business_call.h"

namespace verallo {

CustomerEditorFlow::CustomerEditorFlow(ProviderContainer& container, std::optional<Customer> customer)
    : m_container(container), m_customer(std::move(customer)) {
    // A new customer keeps the default-built form as the starting point for `isChanged()`.
    if (!m_customer)
        return;
    m_initial.name = m_customer->name();
    m_initial.phone = m_customer->phone();
    m_initial.notes = m_customer->notes();
    // No limit leaves the field as it is by default, while a limit of 0 is written out as an
    // amount.
    if (m_customer->creditLimit())
        m_initial.limit = Money::amount(*m_customer->creditLimit());
}

QString CustomerEditorFlow::title() const {
    return isNew() ? QStringLiteral("Nuevo cliente") : QStringLiteral("Editar cliente");
}

QString CustomerEditorFlow::limitLabel() {
    return QStringLiteral("Límite de crédito en ") + Money::baseCurrencyLabel() +
           QStringLiteral(" (opcional)");
}

bool CustomerEditorFlow::isChanged(const CustomerForm& form) const {
    return form != m_initial;
}

std::variant<CustomerInput, QString> CustomerEditorFlow::check(const CustomerForm& form) const {
    CustomerInput input;
    if (m_customer)
        input.id = m_customer->id();
    input.name = form.name.trimmed();
    input.phone = trimmedOrNone(form.phone);
    input.notes = trimmedOrNone(form.notes);
    const QString limit = form.limit.trimmed();
    // An empty field means no limit and is accepted. Text that does not parse is refused, and so
    // is -5, but 0 passes and makes any debt exceed the limit.
    if (!limit.isEmpty()) {
        input.creditLimit = Money::tryParseAmount(limit);
        if (!input.creditLimit || input.creditLimit->isNegative())
            return kInvalid;
    }
    // Measured after trimming: " A " counts as one character and is refused, "Al" passes.
    if (input.name.size() < 2)
        return kInvalid;
    return input;
}

QCoro::Task<CustomerSaveOutcome> CustomerEditorFlow::save(CustomerForm form) {
    CustomerSaveOutcome outcome;
    auto checked = check(form);
    if (auto* refusal = std::get_if<QString>(&checked)) {
        outcome.kind = CustomerSaveOutcome::Kind::Invalid;
        outcome.message = *refusal;
        co_return outcome;
    }
    // From here on only locals are used, because the editor may be closed while the call runs. The
    // lambda holds its own share of the repository and the checked input for the same reason.
    ProviderContainer& container = m_container;
    std::shared_ptr<CustomerRepository> repository = container.read(customerRepositoryProvider);
    const BusinessAnswer<QString> saved = co_await askForBusiness<QString>(
        container,
        [repository, input = std::get<CustomerInput>(std::move(checked))](QString business) {
            return repository->save(std::move(business), input);
        },
        QStringLiteral("Saving a customer"));
    // The id and the reload belong to the branch where `takeCallOutcome` returns true. Otherwise
    // the outcome goes back as that call left it and the book is not invalidated.
    if (takeCallOutcome(outcome, saved.outcome, CustomerSaveOutcome::Kind::Saved,
                        CustomerSaveOutcome::Kind::Failed)) {
        outcome.customerId = saved.value;
        container.invalidate(customersProvider);
    }
    co_return outcome;
}

} // namespace verallo

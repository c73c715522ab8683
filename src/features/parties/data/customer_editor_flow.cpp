/*
 * Checks what was typed in the customer editor and saves it for the current business. check()
 * turns the four texts into an input or a refusal message, and save() sends only an accepted
 * input. The save runs through askForBusiness, so failures come back in the outcome. Once it is
 * done, the book is invalidated so that its readers load the change.
 */
#include "features/parties/data/customer_editor_flow.h"

#include "core/money/money.h"
#include "core/money/number_input.h"
#include "core/providers.h"
#include "core/text/visible.h"
#include "features/parties/data/business_call.h"
#include "features/parties/data/customers_providers.h"
#include "features/parties/data/party_create.h"

namespace verallo {

CustomerEditorFlow::CustomerEditorFlow(ProviderContainer& container, std::optional<Customer> customer)
    : PartyEditorFlowOf(container, std::move(customer)) {
    // Without a limit the text stays empty, which check() reads back as no limit, so opening and
    // saving an untouched record keeps it unlimited.
    if (m_party && m_party->creditLimit())
        m_initial.limit = Money::amount(*m_party->creditLimit());
}

QString CustomerEditorFlow::title() const {
    return isNew() ? QStringLiteral("Nuevo cliente") : QStringLiteral("Editar cliente");
}

QString CustomerEditorFlow::limitLabel() {
    return QStringLiteral("Límite de crédito en ") + Money::baseCurrencyLabel() +
           QStringLiteral(" (opcional)");
}

std::variant<CustomerInput, QString> CustomerEditorFlow::check(const CustomerForm& form) const {
    CustomerInput input = inputOf<CustomerInput>(form);
    const QString limit = form.limit.trimmed();
    // A blank limit leaves creditLimit unset, whereas a typed 0 is a real limit that any debt
    // exceeds.
    if (!limit.isEmpty()) {
        input.creditLimit = Money::tryParseAmount(limit);
        if (!input.creditLimit || input.creditLimit->isNegative())
            return kInvalid;
        // The limit is judged before the name, so its specific message wins when both are wrong.
        if (QString refusal =
                refusalOf(*input.creditLimit, NumberRule::money(QStringLiteral("Límite de crédito")));
            !refusal.isEmpty())
            return refusal;
    }
    if (visibleLength(input.name) < 2)
        return kInvalid;
    return input;
}

QCoro::Task<CustomerSaveOutcome> CustomerEditorFlow::save(CustomerForm form) {
    CustomerSaveOutcome outcome;
    std::optional<CustomerInput> checked = acceptedInput(check(form), outcome);
    if (!checked)
        co_return outcome;
    // From here on locals and captured copies are used, so the steps after the await do not depend
    // on this flow still existing.
    ProviderContainer& container = m_container;
    std::shared_ptr<CustomerRepository> repository = container.read(customerRepositoryProvider);
    // The book as it stood before the sending; it has no value when the book was not loaded.
    const std::optional<QList<Customer>> known = container.read(customersProvider).valueOrNull();
    const BusinessAnswer<QString> saved = co_await askForBusiness<QString>(
        container,
        [repository, create = m_create, known, input = std::move(*checked)](QString business) {
            return saveParty<CustomerInput, Customer>(
                create, input,
                [repository, business](CustomerInput each) { return repository->save(business, each); },
                [repository, business]() -> QCoro::Task<QList<Customer>> {
                    // The repository answers raw records, converted here to compare as customers;
                    // one malformed record makes this whole reading fail.
                    QList<Customer> book;
                    for (const Json& record : co_await repository->list(business))
                        book.append(Customer::fromJson(record));
                    co_return book;
                },
                known);
        },
        QStringLiteral("Saving a customer"));
    if (takeCallOutcome(outcome, saved.outcome, CustomerSaveOutcome::Kind::Saved,
                        CustomerSaveOutcome::Kind::Failed)) {
        // Set only for a finished call; otherwise the id stays empty and the book is left alone.
        outcome.customerId = saved.value;
        container.invalidate(customersProvider);
    }
    co_return outcome;
}

} // namespace verallo

/*
 * Checks the typed supplier texts and saves them for the current business, for new and existing
 * suppliers alike. save() runs check() first and ends there if the input is refused; otherwise it
 * sends the input through saveParty inside askForBusiness, then turns the answer into the outcome
 * and invalidates the supplier list.
 */
#include "features/parties/data/supplier_editor_flow.h"

#include "core/text/visible.h"
#include "features/parties/data/business_call.h"
#include "features/parties/data/party_create.h"
#include "features/parties/data/suppliers_providers.h"

namespace verallo {

SupplierEditorFlow::SupplierEditorFlow(ProviderContainer& container, std::optional<Supplier> supplier)
    : PartyEditorFlowOf(container, std::move(supplier)) {}

QString SupplierEditorFlow::title() const {
    return isNew() ? QStringLiteral("Nuevo proveedor") : QStringLiteral("Editar proveedor");
}

std::variant<SupplierInput, QString> SupplierEditorFlow::check(const SupplierForm& form) const {
    SupplierInput input = inputOf<SupplierInput>(form);
    // Counts the trimmed name, so " A " has length 1 and is refused while "Al" passes.
    if (visibleLength(input.name) < 2)
        return kShortName;
    return input;
}

QCoro::Task<SupplierSaveOutcome> SupplierEditorFlow::save(SupplierForm form) {
    SupplierSaveOutcome outcome;
    const std::optional<SupplierInput> checked = acceptedInput(check(form), outcome);
    if (!checked)
        co_return outcome;
    const SupplierInput input = *checked;
    // From here on the coroutine works with locals and captured copies, so the editor may close
    // while the save is under way.
    ProviderContainer& container = m_container;
    std::shared_ptr<SupplierRepository> repository = container.read(supplierRepositoryProvider);
    // Read before sending, so it shows the suppliers as they stood before this save; none if the
    // list has no value yet.
    const std::optional<QList<Supplier>> known = container.read(suppliersProvider).valueOrNull();
    const BusinessAnswer<QString> saved = co_await askForBusiness<QString>(
        container,
        [repository, create = m_create, input, known](QString business) {
            // The business is copied into both lambdas, so the save and any lookup in the list
            // address the same one.
            return saveParty<SupplierInput, Supplier>(
                create, input,
                [repository, business](SupplierInput each) { return repository->save(business, each); },
                [repository, business] { return repository->list(business); }, known);
        },
        QStringLiteral("Saving a supplier"));
    // The id, the name and the new read of the list depend on a completed save; otherwise both
    // texts stay empty.
    if (takeCallOutcome(outcome, saved.outcome, SupplierSaveOutcome::Kind::Saved,
                        SupplierSaveOutcome::Kind::Failed)) {
        outcome.supplierId = saved.value;
        outcome.name = input.name;
        container.invalidate(suppliersProvider);
    }
    co_return outcome;
}

} // namespace verallo

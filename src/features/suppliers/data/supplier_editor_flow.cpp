/*
 * Checks a supplier form and saves it, either as a new supplier or over the one given to the
 * constructor. save() goes through check() first, so a refused form never reaches the repository
 * and comes back as Invalid with its message. After a successful call the supplier list is
 * invalidated, and the outcome carries the id and name.
 */
#include "features/suppliers/data/supplier_editor_flow.h"

#include "core/text/trimmed.h"
#include "features/parties/data/business_call.h"
#include "features/suppliers/data/suppliers_providers.h"

namespace verallo {

SupplierEditorFlow::SupplierEditorFlow(ProviderContainer& container, std::optional<Supplier> supplier)
    : m_container(container), m_supplier(std::move(supplier)) {
    if (m_supplier)
        m_initial = {m_supplier->name(), m_supplier->phone(), m_supplier->notes()};
}

QString SupplierEditorFlow::title() const {
    return isNew() ? QStringLiteral("Nuevo proveedor") : QStringLiteral("Editar proveedor");
}

bool SupplierEditorFlow::isChanged(const SupplierForm& form) const {
    return form != m_initial;
}

std::variant<SupplierInput, QString> SupplierEditorFlow::check(const SupplierForm& form) const {
    SupplierInput input;
    // Set only when an existing supplier is edited; a new one goes out without an id from here.
    if (m_supplier)
        input.id = m_supplier->id();
    input.name = form.name.trimmed();
    input.phone = trimmedOrNone(form.phone);
    input.notes = trimmedOrNone(form.notes);
    // Measured after trimming: " A " counts as 1 and is refused, "Ab" counts as 2 and passes.
    if (input.name.size() < 2)
        return kShortName;
    return input;
}

QCoro::Task<SupplierSaveOutcome> SupplierEditorFlow::save(SupplierForm form) {
    SupplierSaveOutcome outcome;
    auto checked = check(form);
    if (auto* refusal = std::get_if<QString>(&checked)) {
        outcome.kind = SupplierSaveOutcome::Kind::Invalid;
        outcome.message = *refusal;
        co_return outcome;
    }
    // Container, repository and input are held in locals, so nothing from here on reads a member
    // after the wait.
    ProviderContainer& container = m_container;
    std::shared_ptr<SupplierRepository> repository = container.read(supplierRepositoryProvider);
    const SupplierInput input = std::get<SupplierInput>(std::move(checked));
    const BusinessAnswer<QString> saved = co_await askForBusiness<QString>(
        container,
        [repository, input](QString business) { return repository->save(std::move(business), input); },
        QStringLiteral("Saving a supplier"));
    if (takeCallOutcome(outcome, saved.outcome, SupplierSaveOutcome::Kind::Saved,
                        SupplierSaveOutcome::Kind::Failed)) {
        outcome.supplierId = saved.value;
        // The trimmed name that was sent, not the text as typed.
        outcome.name = input.name;
        container.invalidate(suppliersProvider);
    }
    co_return outcome;
}

} // namespace verallo

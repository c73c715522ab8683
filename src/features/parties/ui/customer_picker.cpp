/*
 * Fits the shared picker sheet to customers: the flow holds the visible list, the sheet asks for
 * its rows by index, and a tapped row, the removal or a finished creation becomes a
 * PickedCustomer. The choice crosses the dialog as a QVariantMap, and pickedFrom unpacks it for
 * the awaiting pickCustomer. Three results must stay apart on that way: an invalid QVariant is a
 * sheet closed without a choice, an empty map removes the customer, and a map with "id" names one.
 */
#include "features/parties/ui/customer_picker.h"

#include "features/parties/ui/customer_editor.h"
#include "features/parties/ui/customer_icons.h"

namespace verallo {

namespace {

PartyPickerLook customerPickerLook() {
    return {.objectName = QStringLiteral("customerPicker"),
            .searchHint = QStringLiteral("Buscar cliente"),
            .newIcon = customer_icons::personAdd,
            .newLabel = QStringLiteral("Nuevo cliente"),
            .newName = QStringLiteral("newCustomerRow"),
            .noneIcon = customer_icons::unassign,
            .noneLabel = QStringLiteral("Quitar cliente de esta venta"),
            .noneName = QStringLiteral("removeCustomerRow"),
            .creating = QStringLiteral("creating a customer from the picker")};
}

QVariantMap resultOf(const PickedCustomer& picked) {
    QVariantMap result;
    if (picked.id)
        result.insert(QStringLiteral("id"), *picked.id);
    return result;
}

} // namespace

// The flow is made in the delegating call because the base needs a reference to it, and the
// answers of canCreate and offersRemoval, before m_flow is set.
CustomerPickerSheet::CustomerPickerSheet(SoftDialog& dialog, QWidget* opener, ProviderContainer& container,
                                         std::optional<QString> currentId, int height)
    : CustomerPickerSheet(dialog, opener, new CustomerPickerFlow(container, std::move(currentId)), height) {}

CustomerPickerSheet::CustomerPickerSheet(SoftDialog& dialog, QWidget* opener, CustomerPickerFlow* flow,
                                         int height)
    : PartyPickerSheet(dialog, opener, *flow, customerPickerLook(), flow->canCreate(), flow->offersRemoval(),
                       height),
      m_flow(flow) {
    // The sheet can own the flow only once its base is constructed. The first showState comes last
    // because state() reads m_flow.
    m_flow->setParent(this);
    showState();
}

void CustomerPickerSheet::choose(const PickedCustomer& picked) {
    pop(resultOf(picked));
}

PartyPickerSheet::State CustomerPickerSheet::state() const {
    using Content = CustomerPickerFlow::Content;
    const Content content = m_flow->content();
    return {content == Content::Loading, content == Content::List, m_flow->emptyText(),
            m_flow->visible().size()};
}

void CustomerPickerSheet::fillRow(PickerRow* row, qsizetype index) {
    const Customer& customer = m_flow->visible()[index];
    row->set({}, customer.name(), CustomerPickerFlow::owedText(customer).value_or(QString()),
             m_flow->isCurrent(customer));
}

void CustomerPickerSheet::chooseAt(qsizetype index) {
    // The index is checked against the list as it is now, which may be shorter than when the row
    // was filled: with 2 visible customers, index 2 does nothing.
    if (index < m_flow->visible().size())
        choose(PickedCustomer{m_flow->visible()[index].id()});
}

QCoro::Task<std::optional<QVariant>> CustomerPickerSheet::createNew(QWidget* context) {
    const std::optional<QString> id = co_await showCustomerEditor(context, m_flow->container());
    // Without an id there is no result at all; an empty map here would read as the removal of the
    // customer.
    if (!id)
        co_return std::nullopt;
    co_return QVariant(resultOf(PickedCustomer{id}));
}

SoftDialog* openCustomerPicker(QWidget* context, ProviderContainer& container,
                               std::optional<QString> currentId) {
    return openPartyPicker<CustomerPickerSheet>(context, container, std::move(currentId));
}

std::optional<PickedCustomer> pickedFrom(const QVariant& result) {
    if (!result.isValid())
        return std::nullopt;
    const QVariantMap map = result.toMap();
    PickedCustomer picked;
    if (map.contains(QStringLiteral("id")))
        picked.id = map.value(QStringLiteral("id")).toString();
    return picked;
}

QCoro::Task<std::optional<PickedCustomer>> pickCustomer(QWidget* context, ProviderContainer& container,
                                                        std::optional<QString> currentId) {
    const QVariant result = co_await openCustomerPicker(context, container, std::move(currentId))->result();
    co_return pickedFrom(result);
}

} // namespace verallo

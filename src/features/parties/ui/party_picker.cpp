/*
 * Joins the customer and supplier flows to one shared sheet. Each kind supplies a look with texts
 * and icons, and a PartyPicking whose callbacks let the sheet read its state and rows and get the
 * value it closes with. Those callbacks hold a plain pointer to the flow, which becomes a child of
 * the sheet so that both live equally long. The choice travels through the dialog as a QVariant
 * from partyChoiceResult, and pickParty turns it back with partyChoiceFrom.
 */
#include "features/parties/ui/party_picker.h"

#include "features/parties/data/customer_picker_flow.h"
#include "features/parties/data/supplier_picker_flow.h"
#include "features/parties/ui/customer_editor.h"
#include "features/parties/ui/customer_icons.h"
#include "features/parties/ui/party_picker_sheet.h"
#include "features/parties/ui/supplier_editor.h"
#include "features/parties/ui/supplier_icons.h"

#include <QPointer>

namespace verallo {

namespace {

// The designated initializers must stay in the order PartyPickerLook declares its members, or this
// does not compile.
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

PartyPickerLook supplierPickerLook() {
    return {.objectName = QStringLiteral("supplierPicker"),
            .searchHint = QStringLiteral("Buscar proveedor"),
            .newIcon = supplier_icons::add,
            .newLabel = QStringLiteral("Nuevo proveedor"),
            .newName = QStringLiteral("newSupplierRow"),
            .noneIcon = supplier_icons::none,
            .noneLabel = QStringLiteral("Sin proveedor"),
            .noneName = QStringLiteral("noSupplierRow"),
            .creating = QStringLiteral("creating a supplier from the picker")};
}

// Each takes its arguments by value: the sheet that asked may be gone when the editor closes.
QCoro::Task<std::optional<QVariant>> createCustomer(QWidget* context, ProviderContainer* container) {
    const std::optional<QString> id = co_await showCustomerEditor(context, *container);
    // An editor closed without saving gives nothing, and the sheet then stays open for another
    // choice.
    if (!id)
        co_return std::nullopt;
    co_return partyChoiceResult(PickedCustomer{id});
}

// The editor says the name it saved: the reloading list may not hold the new supplier yet.
QCoro::Task<std::optional<QVariant>> createSupplier(QWidget* context, ProviderContainer* container) {
    const std::optional<SupplierChoice> saved = co_await showSupplierEditor(context, *container);
    if (!saved)
        co_return std::nullopt;
    // Passed on whole, in the same form that choosing a supplier's row gives.
    co_return partyChoiceResult(*saved);
}

PartyPicking customerPicking(const CustomerPickerFlow* flow) {
    using Content = CustomerPickerFlow::Content;
    // `none` is a real result holding an empty choice, so choosing nobody differs from closing the
    // sheet without a choice. `create` captures the container's address and not the flow, because
    // the flow dies with the sheet while the editor may still be open.
    return {
        .state =
            [flow] {
                // Read once, so that both flags come from the same moment. When neither Loading
                // nor List holds, both are false and the sheet shows the empty text.
                const Content content = flow->content();
                return PartyPicking::State{content == Content::Loading, content == Content::List,
                                           flow->emptyText(), flow->visible().size()};
            },
        .row =
            [flow](qsizetype index) {
                // No bounds check here: the sheet asks only for indexes below the count it has
                // just read from `state`.
                const Customer& customer = flow->visible()[index];
                return PartyPicking::Row{customer.name(),
                                         CustomerPickerFlow::owedText(customer).value_or(QString()),
                                         flow->isCurrent(customer)};
            },
        .chosen = [flow](qsizetype index) -> std::optional<QVariant> {
            // A row keeps its index while the search narrows the list. With 3 customers visible, a
            // click that still carries index 3 gives nothing and the sheet stays open.
            if (index >= flow->visible().size())
                return std::nullopt;
            return partyChoiceResult(PickedCustomer{flow->visible()[index].id()});
        },
        .none = partyChoiceResult(PickedCustomer{}),
        .create = [scope = &flow->container()](QWidget* context) { return createCustomer(context, scope); }};
}

PartyPicking supplierPicking(const SupplierPickerFlow* flow) {
    return {
        .state =
            [flow] {
                // Here the flow itself says whether rows are shown, where the customer's picking
                // compares the content with List.
                return PartyPicking::State{flow->content() == SupplierPickerFlow::Content::Loading,
                                           flow->showsRows(), flow->emptyText(), flow->visible().size()};
            },
        .row =
            [flow](qsizetype index) {
                const Supplier& supplier = flow->visible()[index];
                return PartyPicking::Row{supplier.name(),
                                         SupplierPickerFlow::owedText(supplier).value_or(QString()),
                                         flow->isCurrent(supplier)};
            },
        .chosen = [flow](qsizetype index) -> std::optional<QVariant> {
            if (index >= flow->visible().size())
                return std::nullopt;
            // The result carries the name along with the id, unlike a customer's, which carries
            // the id alone.
            const Supplier& supplier = flow->visible()[index];
            return partyChoiceResult(SupplierChoice{supplier.id(), supplier.name()});
        },
        .none = partyChoiceResult(SupplierChoice{}),
        .create = [scope = &flow->container()](QWidget* context) { return createSupplier(context, scope); }};
}

// The sheet of `kind`, with its flow as a child.
QWidget* pickerSheet(PartyKind kind, SoftDialog& dialog, QWidget* opener, ProviderContainer& container,
                     const std::optional<QString>& currentId, int height) {
    if (kind == PartyKind::Customer) {
        // Made without a parent because the sheet's constructor already needs the flow; the sheet
        // takes ownership right after. Whether the rows for creating and for nobody exist is asked
        // once, here, and does not change while the sheet is open.
        auto* flow = new CustomerPickerFlow(container, currentId);
        auto* sheet = new PartyPickerSheet(dialog, opener, *flow, customerPickerLook(), flow->canCreate(),
                                           flow->offersRemoval(), customerPicking(flow), height);
        flow->setParent(sheet);
        return sheet;
    }
    auto* flow = new SupplierPickerFlow(container, currentId);
    auto* sheet = new PartyPickerSheet(dialog, opener, *flow, supplierPickerLook(), flow->canCreate(),
                                       flow->offersNone(), supplierPicking(flow), height);
    flow->setParent(sheet);
    return sheet;
}

} // namespace

SoftDialog* openPartyPicker(PartyKind kind, QWidget* context, ProviderContainer& container,
                            std::optional<QString> currentId) {
    ProviderContainer* scope = &container;
    // Becomes null if the page is destroyed, and the sheet then opens the editor over itself.
    QPointer<QWidget> opener(context);
    QWidget* host = dialogHostFor(context);
    // The fraction is cut off: a host 901 high gives 585. A host 400 high gives 260, which the
    // sheet raises to kMinHeight. The height is taken at opening and does not follow later
    // resizing of the host.
    const int height =
        host ? int(host->height() * PartyPickerSheet::kHeightShare) : PartyPickerSheet::kMinHeight;
    // Everything is captured by value, so the builder refers to none of this function's locals.
    return openSoftDialog(context, [kind, scope, opener, currentId, height](SoftDialog& dialog) -> QWidget* {
        return pickerSheet(kind, dialog, opener, *scope, currentId, height);
    });
}

QCoro::Task<std::optional<PartyChoice>>
pickParty(PartyKind kind, QWidget* context, ProviderContainer& container, std::optional<QString> currentId) {
    // Nothing but the result is touched after the await, so the page behind `context` may be gone
    // by the time the dialog closes.
    const QVariant result =
        co_await openPartyPicker(kind, context, container, std::move(currentId))->result();
    co_return partyChoiceFrom(result);
}

} // namespace verallo

/*
 * Turns the supplier list, one supplier's purchases and the user's membership into the state and
 * Spanish texts of that supplier's page. The constructor subscribes to all three sources, and a
 * change in one runs read(), which rebuilds the whole state and emits changed(). The text methods
 * only format what the last read() left, so they never wait. refresh() touches no state: it
 * invalidates the two data providers and leaves new values to arrive through the subscriptions.
 */
#include "features/suppliers/data/supplier_detail_flow.h"

#include "core/logging/log.h"
#include "core/money/money.h"
#include "core/providers.h"
#include "features/parties/data/remove_party.h"
#include "features/suppliers/data/suppliers_providers.h"

namespace verallo {

namespace {

QString baseAmount(const Decimal& value) {
    return Money::amount(value) + QLatin1Char(' ') + Money::baseCurrencyLabel();
}

} // namespace

PurchaseRowTexts purchaseRowTexts(const SupplierPurchase& purchase) {
    PurchaseRowTexts texts;
    texts.title = baseAmount(purchase.totalCost);
    texts.subtitle = (purchase.createdAt ? supplierDateText(*purchase.createdAt) : QString()) +
                     QStringLiteral(" · ") + purchase.itemsSummary;
    // With 200 paid of 500 the text is filled; with 500 or more paid it stays empty, which callers
    // take as nothing to show.
    if (!purchase.isPaidUp())
        texts.paid = QStringLiteral("Pagado ") + baseAmount(purchase.paid);
    return texts;
}

QString restockOrderText(const QList<RestockSuggestion>& suggestions) {
    QStringList lines{QStringLiteral("Hola, necesito:")};
    // A suggested quantity of 0 or less would ask the supplier for nothing, so it gets no line.
    for (const RestockSuggestion& suggestion : suggestions)
        if (suggestion.suggestedQty > Decimal(0))
            lines << QStringLiteral("• ") + suggestion.name + QStringLiteral(": ") +
                         Money::qty(suggestion.suggestedQty) + QLatin1Char(' ') + suggestion.unit;
    // Only the greeting is there: an empty bullet gives the user a place to write the order by
    // hand.
    if (lines.size() == 1)
        lines << QStringLiteral("• ");
    return lines.join(QLatin1Char('\n'));
}

SupplierDetailFlow::SupplierDetailFlow(ProviderContainer& container, QString supplierId, QObject* parent)
    : QObject(parent), m_container(container), m_supplierId(std::move(supplierId)) {
    // The value handed over is ignored, so one generic handler serves three providers of different
    // types.
    const auto update = [this](const auto&) { read(); };
    m_subscriptions.push_back(container.listen(membershipProvider, update));
    m_subscriptions.push_back(container.listen(suppliersProvider, update));
    // Uses the member, because the parameter of the same meaning was moved from in the initializer
    // list.
    m_subscriptions.push_back(container.listen(supplierPurchasesProvider(m_supplierId), update));
    // Fills the state before the constructor returns; nobody can be connected yet, so this first
    // changed() reaches no one.
    read();
}

SupplierDetailFlow::PurchasesState SupplierDetailFlow::purchasesState() const {
    return m_purchasesValue.when([](const auto&) { return PurchasesState::Ready; },
                                 [] { return PurchasesState::Loading; },
                                 [](std::exception_ptr) { return PurchasesState::Error; });
}

QString SupplierDetailFlow::owedText() const {
    if (!m_supplier || !m_supplier->isOwed())
        return QStringLiteral("Al día");
    return QStringLiteral("Por pagar ") + Money::cup(m_supplier->owed());
}

QString SupplierDetailFlow::boughtText() const {
    return QStringLiteral("Le has comprado ") +
           Money::cup(m_supplier ? m_supplier->boughtTotal() : Decimal(0)) + QStringLiteral(" en total");
}

std::optional<QString> SupplierDetailFlow::lastPurchaseText() const {
    if (!m_supplier || !m_supplier->lastPurchaseAt())
        return std::nullopt;
    return QStringLiteral("Última compra: ") + supplierDateText(*m_supplier->lastPurchaseAt());
}

QString SupplierDetailFlow::phone() const {
    return m_supplier ? m_supplier->phone().trimmed() : QString();
}

void SupplierDetailFlow::refresh() {
    m_container.invalidate(suppliersProvider);
    m_container.invalidate(supplierPurchasesProvider(m_supplierId));
}

// A failure to get the suggestions is logged and leaves the list empty, so the caller still gets
// the greeting with its empty bullet. After the wait only locals are used, not members.
QCoro::Task<QString> SupplierDetailFlow::orderText() {
    ProviderContainer& container = m_container;
    QList<RestockSuggestion> suggestions;
    try {
        suggestions = co_await container.readFuture(restockProvider);
    } catch (...) {
        qCWarning(lcNetwork).noquote()
            << "Restock suggestions for an order failed:" << errorLogText(std::current_exception());
    }
    co_return restockOrderText(suggestions);
}

QCoro::Task<BusinessCallOutcome> SupplierDetailFlow::remove() {
    return removeParty(m_container, m_container.read(supplierRepositoryProvider), suppliersProvider,
                       m_supplierId, QStringLiteral("Removing a supplier"));
}

void SupplierDetailFlow::read() {
    const std::optional<Membership> membership = loadedMembership(m_container);
    m_admin = membership && membership->isAdmin();
    // Cleared first, so a supplier that has left the list does not linger from the read before.
    m_supplier.reset();
    if (const auto list = m_container.read(suppliersProvider).valueOrNull())
        for (const Supplier& supplier : *list)
            if (supplier.id() == m_supplierId) {
                m_supplier = supplier;
                break;
            }
    m_purchasesValue = m_container.read(supplierPurchasesProvider(m_supplierId));
    // Empty while loading, after an error and for a supplier without purchases alike;
    // purchasesState() tells these apart.
    m_purchases = m_purchasesValue.valueOrNull().value_or(QList<SupplierPurchase>{});
    // Emitted even when nothing differs, so a listener that does costly work has to compare for
    // itself.
    emit changed();
}

} // namespace verallo

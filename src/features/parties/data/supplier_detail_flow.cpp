/*
 * Keeps the state of one supplier's page in step with two sources, the supplier list and that
 * supplier's purchases. A change in the purchases runs read(), which copies the current values
 * into members and then emits changed(); the text getters work from those copies. refresh() and a
 * successful remove() only invalidate providers. The free functions at the top build the purchase
 * rows and the order message without touching the page's state.
 */
#include "features/parties/data/supplier_detail_flow.h"

#include "core/logging/log.h"
#include "core/money/money.h"
#include "core/providers.h"
#include "features/parties/data/remove_party.h"
#include "features/parties/data/suppliers_providers.h"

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
    // With a cost of 500, 200 paid sets this text, while 500 or 600 paid leaves it unset.
    if (!purchase.isPaidUp())
        texts.paid = QStringLiteral("Pagado ") + baseAmount(purchase.paid);
    return texts;
}

QString restockOrderText(const QList<RestockSuggestion>& suggestions) {
    QStringList lines{QStringLiteral("Hola, necesito:")};
    for (const RestockSuggestion& suggestion : suggestions)
        if (suggestion.suggestedQty > Decimal(0))
            lines << QStringLiteral("• ") + suggestion.name + QStringLiteral(": ") +
                         Money::qty(suggestion.suggestedQty) + QLatin1Char(' ') + suggestion.unit;
    // The greeting is already in the list, so a size of 1 means the loop added nothing: no
    // suggestions, or none above 0.
    if (lines.size() == 1)
        lines << QStringLiteral("• ");
    return lines.join(QLatin1Char('\n'));
}

SupplierDetailFlow::SupplierDetailFlow(ProviderContainer& container, QString supplierId, QObject* parent)
    : PartyPageFlowOf(container, std::move(supplierId), suppliersProvider, parent) {
    follow(container.listen(supplierPurchasesProvider(m_id), [this](const auto&) { read(); }));
    // Fills the page at once instead of waiting for a first change. Called from the constructor,
    // read() is this class's version even if a further class overrides it.
    read();
}

SupplierDetailFlow::PurchasesState SupplierDetailFlow::purchasesState() const {
    return m_purchasesValue.when([](const auto&) { return PurchasesState::Ready; },
                                 [] { return PurchasesState::Loading; },
                                 [](std::exception_ptr) { return PurchasesState::Error; });
}

QString SupplierDetailFlow::owedText() const {
    if (!m_party || !m_party->isOwed())
        return QStringLiteral("Al día");
    return QStringLiteral("Por pagar ") + Money::cup(m_party->owed());
}

QString SupplierDetailFlow::boughtText() const {
    return QStringLiteral("Le has comprado ") + Money::cup(m_party ? m_party->boughtTotal() : Decimal(0)) +
           QStringLiteral(" en total");
}

void SupplierDetailFlow::refresh() {
    refreshPerson();
    m_container.invalidate(supplierPurchasesProvider(m_id));
}

QCoro::Task<QString> SupplierDetailFlow::orderText() {
    // Nothing after the co_await uses a member, so the page may close while the suggestions load;
    // the container must outlive the wait.
    ProviderContainer& container = m_container;
    QList<RestockSuggestion> suggestions;
    try {
        suggestions = co_await container.readFuture(restockProvider);
    } catch (...) {
        // The failure stops here: suggestions stays empty and the caller still gets a message, the
        // greeting with one bare bullet.
        qCWarning(lcNetwork).noquote()
            << "Restock suggestions for an order failed:" << errorLogText(std::current_exception());
    }
    co_return restockOrderText(suggestions);
}

QCoro::Task<BusinessCallOutcome> SupplierDetailFlow::remove() {
    // The task holds its own copy of the id and shares ownership of the repository, so it does not
    // need this object once started. suppliersProvider goes by reference and has to outlive it.
    return removeParty(m_container, m_container.read(supplierRepositoryProvider), suppliersProvider, m_id,
                       QStringLiteral("Removing a supplier"));
}

void SupplierDetailFlow::read() {
    readPerson();
    m_purchasesValue = m_container.read(supplierPurchasesProvider(m_id));
    // Without a value the list is empty, as for a supplier with no purchases; purchasesState()
    // tells the cases apart. Both sources are stored before changed() goes out, so listeners never
    // see one updated without the other.
    m_purchases = m_purchasesValue.valueOrNull().value_or(QList<SupplierPurchase>{});
    emit changed();
}

} // namespace verallo

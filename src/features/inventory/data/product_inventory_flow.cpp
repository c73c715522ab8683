/*
 * Holds one product's stock page state and records entries, adjustments and losses against it.
 * Provider changes lead to read(), which collects the product, names and movements and emits
 * changed(). record() checks the request, sends it through the repository and, once it is on the
 * server, refreshes the products and then the movements. Its outcome separates a recorded
 * operation from one left in the queue. The coroutine can outlive the flow, so it works on copies
 * and a shared busy flag.
 */
#include "features/inventory/data/product_inventory_flow.h"

#include "app/errors/friendly_error.h"
#include "core/errors.h"
#include "core/logging/log.h"
#include "core/money/money.h"
#include "core/providers.h"
#include "core/sync/sync_service.h"
#include "features/inventory/data/stock_providers.h"
#include "features/products/data/product_outbox_kinds.h"
#include "features/products/data/products_providers.h"
#include "features/team/data/member_names.h"

#include <QLocale>
#include <QPointer>

namespace verallo {

namespace {

// The arguments are taken by value because the coroutine keeps them across its wait. True means
// the server has the operation, false that it was queued. A loss goes through the same call as an
// adjustment and differs only in its reason text.
QCoro::Task<bool> queue(std::shared_ptr<ProductRepository> repository, QString business, QString productId,
                        StockOperation operation) {
    switch (operation.kind) {
    case StockOperationKind::Entry:
        co_return co_await repository->registerEntry(business, productId, operation.quantity,
                                                     operation.unitCost, operation.notes);
    case StockOperationKind::Adjustment:
        co_return co_await repository->adjust(business, productId, operation.quantity,
                                              QStringLiteral("adjustment"), operation.notes);
    case StockOperationKind::Loss:
        co_return co_await repository->adjust(business, productId, operation.quantity, QStringLiteral("loss"),
                                              operation.notes);
    }
    co_return false;
}

// The operation is on the server; a mirror that cannot catch up now does at the next sync.
QCoro::Task<> refreshProducts(ProviderContainer* container, QString business) {
    try {
        if (std::shared_ptr<SyncService> sync = container->read(syncServiceProvider))
            co_await sync->refresh(kProductsRefresh, business);
    } catch (...) {
        // The failure ends here in the log. If it escaped, record() would report as failed an
        // operation the server has already taken, and the user might enter it twice.
        qCWarning(lcSync) << "Products not refreshed after a stock operation:"
                          << errorLogText(std::current_exception());
    }
}

} // namespace

MovementRowTexts movementRowTexts(const Movement& movement, const std::map<QString, QString>& memberNames) {
    MovementRowTexts texts;
    texts.title = movement.label();
    QStringList parts{QLocale(QLocale::Spanish)
                          .toString(movement.createdAt.toLocalTime(), QStringLiteral("dd/MM/yyyy HH:mm"))};
    // An author missing from the names, for instance while they load, is left out and the line
    // simply gets shorter.
    if (movement.createdBy)
        if (auto name = memberNames.find(*movement.createdBy); name != memberNames.end())
            parts << name->second;
    if (movement.notes && !movement.notes->isEmpty())
        parts << *movement.notes;
    texts.subtitle = parts.join(QStringLiteral(" · "));
    // A delta of zero does not count as an increase and gets no plus.
    texts.increase = movement.quantityDelta.sign() > 0;
    texts.quantity = (texts.increase ? QStringLiteral("+") : QString()) + Money::qty(movement.quantityDelta);
    texts.after = QStringLiteral("queda ") + Money::qty(movement.stockAfter);
    return texts;
}

ProductInventoryFlow::ProductInventoryFlow(ProviderContainer& container, QString productId, QObject* parent)
    : QObject(parent), m_container(container), m_productId(std::move(productId)) {
    const auto update = [this](const auto&) { read(); };
    // The costs are not stored by read(), but listening to them still makes it emit changed(),
    // which tells the page to ask unitCost() again.
    m_subscriptions.push_back(container.listen(membershipProvider, update));
    m_subscriptions.push_back(container.listen(productsProvider, update));
    m_subscriptions.push_back(container.listen(memberNamesProvider, update));
    m_subscriptions.push_back(container.listen(productCostsProvider, update));
    m_subscriptions.push_back(container.listen(productMovementsProvider(m_productId), update));
    read();
}

QString ProductInventoryFlow::title() const {
    return m_product ? m_product->name() : QStringLiteral("Producto");
}

std::optional<Decimal> ProductInventoryFlow::unitCost() const {
    // Read afresh at each call. None stands both for costs not loaded and for a product without an
    // entry among them.
    const auto costs = m_container.read(productCostsProvider).valueOrNull();
    if (!costs)
        return std::nullopt;
    const auto cost = costs->find(m_productId);
    return cost == costs->end() ? std::nullopt : std::optional<Decimal>(cost->second);
}

void ProductInventoryFlow::read() {
    const std::optional<Membership> membership = loadedMembership(m_container);
    m_admin = membership && membership->isAdmin();
    // Cleared first, so that a product no longer in the list, or a list not loaded, does not leave
    // the earlier one on show.
    m_product.reset();
    if (const auto products = m_container.read(productsProvider).valueOrNull())
        for (const Product& product : *products)
            if (product.id() == m_productId) {
                m_product = product;
                break;
            }
    m_names = m_container.read(memberNamesProvider).valueOrNull().value_or(std::map<QString, QString>{});
    // Kept as read, unlike the names above, which fall back to an empty map; the provider's
    // loading or error state is not flattened here.
    m_movements = m_container.read(productMovementsProvider(m_productId));
    emit changed();
}

QCoro::Task<StockOperationOutcome> ProductInventoryFlow::record(StockOperationKind kind,
                                                                StockOperationForm form) {
    // The three refusals come in this order and return before the busy flag is set, so they emit
    // no changed() and leave nothing to undo.
    if (*m_busy)
        co_return StockOperationOutcome{StockOperationOutcome::Kind::Busy, {}};
    if (!m_admin)
        co_return StockOperationOutcome{StockOperationOutcome::Kind::NotAllowed,
                                        friendlyError(QStringLiteral("ADMIN_REQUIRED"))};
    // The last argument asks for whole quantities. It is true only for a known product that does
    // not allow fractions; while the product is unknown, no such demand is made.
    auto checked = checkStockOperation(kind, form, m_product && !m_product->row().allowsFraction);
    if (auto* refusal = std::get_if<QString>(&checked))
        co_return StockOperationOutcome{StockOperationOutcome::Kind::Invalid, *refusal};
    // A refusal has returned above, so the variant holds the operation.
    const StockOperation operation = std::get<StockOperation>(std::move(checked));

    // Nothing of `this` is touched after a wait unless it is still there: the page may close meanwhile.
    ProviderContainer* container = &m_container;
    const QString productId = m_productId;
    // The flag is shared, so it can still be cleared after the flow is gone. The guarded pointer
    // turns null at that moment and tells the code below not to touch the flow.
    std::shared_ptr<bool> busy = m_busy;
    QPointer<ProductInventoryFlow> self(this);
    *busy = true;
    emit changed();
    StockOperationOutcome outcome;
    try {
        // Supplies the business id. A missing membership is thrown so that it ends in the same
        // handler as a failed send.
        const std::optional<Membership> membership = co_await container->readFuture(membershipProvider);
        if (!membership)
            throw StateError(QStringLiteral("NOT_A_MEMBER"));
        const bool sent = co_await queue(container->read(productRepositoryProvider), membership->businessId(),
                                         productId, operation);
        if (sent) {
            // The products catch up before the movements are invalidated. The invalidation is for
            // the open page, so it is skipped when that has closed.
            co_await refreshProducts(container, membership->businessId());
            if (self)
                container->invalidate(productMovementsProvider(productId));
            outcome = StockOperationOutcome{StockOperationOutcome::Kind::Recorded, kRecorded};
        } else {
            // Nothing is refreshed here, because the server does not have the operation yet.
            outcome = StockOperationOutcome{StockOperationOutcome::Kind::Queued, kQueued};
        }
    } catch (...) {
        // Whatever is thrown becomes an outcome. An exception leaving the coroutine would skip the
        // reset below, and later calls would keep answering Busy.
        outcome = StockOperationOutcome{StockOperationOutcome::Kind::Failed,
                                        friendlyError(std::current_exception())};
    }
    *busy = false;
    // Emitted after the flag is cleared, so listeners see the flow free again. The outcome lives
    // in the coroutine itself and is returned even when the flow has gone.
    if (self)
        emit self->changed();
    co_return outcome;
}

} // namespace verallo

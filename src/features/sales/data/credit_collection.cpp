/*
 * Runs the collection of a credit sale and its undo as two coroutines that return what happened as
 * a value instead of throwing from the awaited steps. The outcome of the first is the input of the
 * second: it carries the business, user, operation key and sale that the undo passes back to the
 * repository. Both read the repository before their first suspension and do not touch the
 * container after it.
 */
#include "features/sales/data/credit_collection.h"

#include "app/errors/friendly_error.h"
#include "core/logging/log.h"
#include "core/money/money.h"
#include "core/providers.h"
#include "features/sales/data/sales_providers.h"

namespace verallo {

QCoro::Task<CollectOutcome> collectCreditSale(ProviderContainer& container, QString saleId, Decimal amount) {
    CollectOutcome outcome;
    outcome.saleId = saleId;
    std::shared_ptr<SalesRepository> sales = container.read(salesRepositoryProvider);
    const std::optional<QString> user = container.read(currentUserIdProvider);
    std::optional<Membership> membership;
    // A failed membership read ends like having none: it is logged and the outcome keeps its
    // default kind, Skipped, with an empty message.
    try {
        membership = co_await container.readFuture(membershipProvider);
    } catch (...) {
        qCWarning(lcSync) << "No membership to collect with:" << errorLogText(std::current_exception());
    }
    if (!membership || !user)
        co_return outcome;
    outcome.businessId = membership->businessId();
    outcome.userId = *user;
    try {
        // The amount is not part of the request; it only appears in the text shown after a sent
        // collection.
        const CollectResult result = co_await sales->collect(outcome.businessId, saleId, outcome.userId);
        outcome.key = result.key;
        outcome.kind = result.sent ? CollectOutcome::Kind::Sent : CollectOutcome::Kind::Saved;
        outcome.message = result.sent
                              ? QStringLiteral("Cobrado: ") + Money::cup(amount)
                              : QStringLiteral("Guardado sin conexión: se registrará al volver internet");
    } catch (...) {
        outcome.kind = CollectOutcome::Kind::Failed;
        outcome.error = std::current_exception();
        outcome.message = friendlyError(outcome.error);
    }
    co_return outcome;
}

QCoro::Task<UncollectOutcome> uncollectCreditSale(ProviderContainer& container, CollectOutcome collected) {
    std::shared_ptr<SalesRepository> sales = container.read(salesRepositoryProvider);
    UncollectOutcome outcome;
    try {
        const UndoState state = co_await sales->uncollect(collected.businessId, collected.key,
                                                          collected.saleId, collected.userId);
        // The kind starts as Failed, so the catch below only has to add the error and its text.
        outcome.kind =
            state == UndoState::queued ? UncollectOutcome::Kind::Queued : UncollectOutcome::Kind::Reverted;
        outcome.message = state == UndoState::queued
                              ? QStringLiteral("Sin conexión: el cobro se deshará al volver internet.")
                              : QStringLiteral("Cobro deshecho. La venta vuelve a estar por cobrar.");
    } catch (...) {
        outcome.error = std::current_exception();
        outcome.message = friendlyError(outcome.error);
    }
    co_return outcome;
}

} // namespace verallo

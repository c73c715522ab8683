/*
 * Runs a coroutine that needs a business id and turns its ending, good or bad, into a value, so
 * that callers branch on a kind instead of catching.
 */
#include "features/parties/data/business_call.h"

#include "app/errors/friendly_error.h"
#include "core/logging/log.h"
#include "core/providers.h"

namespace verallo {

QCoro::Task<BusinessCallOutcome> callForBusiness(ProviderContainer& container,
                                                 std::function<QCoro::Task<>(QString businessId)> call,
                                                 QString what) {
    BusinessCallOutcome outcome;
    try {
        // Awaited inside the try: a membership that fails to load ends as Failed, while one that
        // loads as none leaves the default Skipped.
        const std::optional<Membership> membership = co_await container.readFuture(membershipProvider);
        if (!membership)
            co_return outcome;
        co_await call(membership->businessId());
        outcome.kind = BusinessCallOutcome::Kind::Done;
    } catch (...) {
        outcome.kind = BusinessCallOutcome::Kind::Failed;
        outcome.error = std::current_exception();
        outcome.message = friendlyError(outcome.error);
        qCWarning(lcNetwork).noquote() << what << "failed:" << errorLogText(outcome.error);
    }
    co_return outcome;
}

} // namespace verallo

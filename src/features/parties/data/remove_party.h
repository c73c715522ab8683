#pragma once

#include "core/state/state.h"
#include "features/parties/data/business_call.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>

namespace verallo {

// Removes the person `id` through `repository` (its remove(businessId, id)) for the current business; once
// removed, `list` is read again. A failure is logged as the failure of `what` and given back.
template <class Repository, class Party>
QCoro::Task<BusinessCallOutcome>
removeParty(ProviderContainer& container, std::shared_ptr<Repository> repository,
            const FutureProvider<QList<Party>>& list, QString id, QString what) {
    const BusinessCallOutcome outcome = co_await callForBusiness(
        container, [repository, id](QString business) { return repository->remove(std::move(business), id); },
        std::move(what));
    if (outcome.kind == BusinessCallOutcome::Kind::Done)
        container.invalidate(list);
    co_return outcome;
}

} // namespace verallo

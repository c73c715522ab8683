#pragma once

#include "core/state/state.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <functional>

namespace verallo {

// How a call made for the current business ended, with the text to show when it failed.
struct BusinessCallOutcome {
    enum class Kind {
        Done,
        // Refused, timed out or unreachable: `message` is the friendly text of `error`.
        Failed,
        // No membership: nothing was called.
        Skipped,
    };
    Kind kind = Kind::Skipped;
    QString message;
    std::exception_ptr error;
};

// Runs `call` with the current business's id once the membership is known. A failure is logged as the
// failure of `what` and given back with its friendly text; nothing is raised.
QCoro::Task<BusinessCallOutcome> callForBusiness(ProviderContainer& container,
                                                 std::function<QCoro::Task<>(QString businessId)> call,
                                                 QString what);

} // namespace verallo

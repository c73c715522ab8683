#pragma once

#include "core/state/state.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <memory>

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

// A call made for the current business that answers something: how it ended, and the answer once Done.
template <class T> struct BusinessAnswer {
    BusinessCallOutcome outcome;
    T value{};
};

namespace business_call_detail {
template <class T>
QCoro::Task<> storeAnswer(std::function<QCoro::Task<T>(QString)> call, QString businessId,
                          std::shared_ptr<T> into) {
    *into = co_await call(std::move(businessId));
}
} // namespace business_call_detail

// callForBusiness for a call that answers a T.
template <class T>
QCoro::Task<BusinessAnswer<T>> askForBusiness(ProviderContainer& container,
                                              std::function<QCoro::Task<T>(QString businessId)> call,
                                              QString what) {
    auto value = std::make_shared<T>();
    BusinessAnswer<T> answer;
    answer.outcome = co_await callForBusiness(
        container,
        [call = std::move(call), value](QString businessId) {
            return business_call_detail::storeAnswer<T>(call, std::move(businessId), value);
        },
        std::move(what));
    answer.value = std::move(*value);
    co_return answer;
}

// Takes how `call` ended into a flow's own outcome (a struct with `kind`, `message` and `error`): Done
// becomes `done`, Failed becomes `failed` with the friendly text and the error, Skipped leaves it as it is.
// True when the call was done.
template <class Outcome>
bool takeCallOutcome(Outcome& outcome, const BusinessCallOutcome& call, typename Outcome::Kind done,
                     typename Outcome::Kind failed) {
    switch (call.kind) {
    case BusinessCallOutcome::Kind::Done:
        outcome.kind = done;
        return true;
    case BusinessCallOutcome::Kind::Failed:
        outcome.kind = failed;
        outcome.message = call.message;
        outcome.error = call.error;
        break;
    case BusinessCallOutcome::Kind::Skipped:
        break;
    }
    return false;
}

} // namespace verallo

#pragma once

#include "core/async/cancel_handle.h"
#include "core/database/app_database.h"
#include "core/database/stream.h"
#include "core/providers.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace verallo {

// Opens the database stream of one business (and user) for followBusiness.
template <typename R>
using OpenBusinessStream =
    std::function<Stream<R>(AppDatabase& db, const QString& businessId, const QString& userId)>;

// Inside a stream provider's recipe: connects `sink` to the database stream of the membership's business
// once the membership is known, and disconnects it with the provider. Without a membership (or without a user
// when `userId` is given and empty) the sink gets one empty value; a failed membership is its error.
template <typename R>
void followBusiness(Ref& ref, StreamSink<R> sink, std::optional<QString> userId, OpenBusinessStream<R> open) {
    if (userId && userId->isEmpty()) {
        sink.add(R{});
        return;
    }
    std::shared_ptr<AppDatabase> db = ref.watch(databaseProvider);
    SharedFuture<std::optional<Membership>> membership = ref.watchFuture(membershipProvider);
    auto subscription = std::make_shared<CancelHandle>();
    ref.onDispose([subscription] { subscription->cancel(); });
    const QString user = userId.value_or(QString());
    membership.onComplete([sink, membership, db, subscription, user, open] {
        if (!sink.isActive())
            return;
        if (membership.hasError()) {
            sink.addError(membership.error());
            return;
        }
        const std::optional<Membership> current = membership.result();
        if (!current) {
            sink.add(R{});
            return;
        }
        *subscription = open(*db, current->businessId(), user)
                            .listen([sink](const R& value) { sink.add(value); },
                                    [sink](std::exception_ptr error) { sink.addError(error); });
    });
}

} // namespace verallo

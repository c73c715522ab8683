#pragma once

#include "core/money/decimal.h"
#include "core/state/state.h"

#include <QCoroTask>
#include <QString>

#include <exception>

namespace verallo {

// How collecting a credit sale ended, with the text to show for it.
struct CollectOutcome {
    enum class Kind {
        // The server has the collection.
        Sent,
        // Kept on this device, sent when the connection is back.
        Saved,
        // Refused, or the outbox failed; nothing is collected.
        Failed,
        // No membership or no signed-in user: nothing was done and there is nothing to say.
        Skipped,
    };
    Kind kind = Kind::Skipped;
    // "Cobrado: <importe>", the offline text, or the friendly text of the failure.
    QString message;
    // What the undo needs: the business, the user, the "collect_sale" operation and its sale.
    QString businessId;
    QString userId;
    QString key;
    QString saleId;
    std::exception_ptr error;

    bool collected() const { return kind == Kind::Sent || kind == Kind::Saved; }
};

// How reverting a collection ended, with the text to show for it.
struct UncollectOutcome {
    enum class Kind { Reverted, Queued, Failed };
    Kind kind = Kind::Failed;
    QString message;
    std::exception_ptr error;
};

// Collects the credit sale `saleId` of `amount` for the signed-in user through the outbox (works offline).
// Invalidates nothing: each screen refreshes what it shows.
QCoro::Task<CollectOutcome> collectCreditSale(ProviderContainer& container, QString saleId, Decimal amount);

// Reverts the collection `collected` (withdrawn while unsent, otherwise an "uncollect_sale" queued).
QCoro::Task<UncollectOutcome> uncollectCreditSale(ProviderContainer& container, CollectOutcome collected);

} // namespace verallo

/*
 * Counts confirmed sales in the key-value table and decides from that count and a stored answer
 * whether to ask for feedback. Each sale raises the counter, the provider passes both stored
 * values and the clock to a pure rule, and the user's answer writes the state that rule reads next
 * time. The writer and the rule share the texts "done" and "later:", so the two must change
 * together.
 */
#include "features/account/review_prompt.h"

#include "core/database/app_database.h"
#include "core/providers.h"
#include "core/time/clock.h"
#include "core/time/local_micros.h"
#include "features/account/account_keys.h"

namespace verallo {

namespace {

const QString kDone = QStringLiteral("done");
const QString kLater = QStringLiteral("later:");

} // namespace

int ReviewSalesCountKey::read(const std::optional<QString>& text) {
    // Stays false without a text, so a missing entry ends at 0 just as "abc" or a number beyond
    // int does.
    bool ok = false;
    const int count = text ? text->trimmed().toInt(&ok) : 0;
    return ok && count > 0 ? count : 0;
}

QCoro::Task<> countSaleForReview(std::shared_ptr<AppDatabase> db) {
    // Only decides when to ask for a review: the sale does not wait for the disk for it.
    co_await db->transaction<void>(
        [](Executor& ex) {
            const auto row =
                ex.single(KeyValues(),
                          Query{Col(QStringLiteral("key")).eq(sqlText(ReviewSalesCountKey::name)), {}, {}});
            const int count =
                ReviewSalesCountKey::read(row ? std::optional<QString>(row->value) : std::nullopt);
            // The row exists from the second sale on, hence the update on conflict. With "9"
            // stored this writes "10", the first count shouldAskFeedback lets through; an
            // unreadable entry starts over at 1.
            ex.insert(
                KeyValues(),
                KeyValueChanges::insert(ReviewSalesCountKey::name, ReviewSalesCountKey::write(count + 1)),
                InsertMode::UpdateOnConflict);
        },
        Durability::Light);
}

bool shouldAskFeedback(const QDateTime& now, int count, const std::optional<QString>& state) {
    if (count <= 9)
        return false;
    if (!state)
        return true;
    if (*state == kDone)
        return false;
    if (!state->startsWith(kLater))
        return true;
    const std::optional<qint64> until = parseIsoMicros(state->mid(kLater.size()));
    // The clock gives milliseconds and the stored time is in microseconds, hence the factor 1000.
    // At exactly the stored moment the prompt is due.
    return !until || now.toMSecsSinceEpoch() * 1000 >= *until;
}

QCoro::Task<bool> loadShouldAskFeedback(std::shared_ptr<AppDatabase> db) {
    const int count = ReviewSalesCountKey::read(co_await db->getValue(ReviewSalesCountKey::name));
    const std::optional<QString> state = co_await db->getValue(kv::reviewState.name());
    co_return shouldAskFeedback(appClock().now(), count, state);
}

QCoro::Task<> answerFeedbackPrompt(std::shared_ptr<AppDatabase> db, bool later) {
    const qint64 now = appClock().nowMicros();
    // The product is 604,800,000,000 microseconds, beyond a 32-bit int; kAskLaterSeconds being
    // qint64 keeps it in range.
    co_await kv::reviewState.write(*db,
                                   later ? kLater + localIsoMicros(now + kAskLaterSeconds * 1000000) : kDone);
}

const FutureProvider<bool> feedbackPromptProvider{"feedbackPrompt",
                                                  [](Ref& ref) -> QCoro::Task<bool> {
                                                      co_return co_await loadShouldAskFeedback(
                                                          ref.watch(databaseProvider));
                                                  },
                                                  Lifetime::autoDispose};

} // namespace verallo

#pragma once

#include "core/state/state.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

namespace verallo {

class AppDatabase;

// The key-value entry "review_sales_count": how many sales this device has confirmed, which the review
// prompt reads. A missing or unreadable value counts as 0.
struct ReviewSalesCountKey {
    static inline const QString name = QStringLiteral("review_sales_count");

    static int read(const std::optional<QString>& text);
    static QString write(int count) { return QString::number(count); }
};

// How long "Más tarde" keeps the prompt away: 7 days.
inline constexpr qint64 kAskLaterSeconds = 604800;

// Adds one to the sales counter of the review prompt, in one transaction so that two sales never count once.
QCoro::Task<> countSaleForReview(std::shared_ptr<AppDatabase> db);

// Whether the settings ask how the app is going: only after more than 9 sales, and not after a final answer
// ("done") nor before the time of a "later:" answer (a local date-time) has come. A "later:" time that does
// not read, or any other state, asks.
bool shouldAskFeedback(const QDateTime& now, int count, const std::optional<QString>& state);
// shouldAskFeedback over the two stored keys, now. Raises what the reads raise.
QCoro::Task<bool> loadShouldAskFeedback(std::shared_ptr<AppDatabase> db);
// Stores the user's answer: "later:" and the local date-time kAskLaterSeconds from now when `later`, else
// "done". Raises what the write raises.
QCoro::Task<> answerFeedbackPrompt(std::shared_ptr<AppDatabase> db, bool later);

// Whether the feedback prompt is due (loadShouldAskFeedback of the database), read afresh whenever it is
// watched again after nothing watched it.
extern const FutureProvider<bool> feedbackPromptProvider;

} // namespace verallo

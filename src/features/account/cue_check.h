#pragma once

#include "core/feedback/feedback.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace verallo {

// The report of the sound-and-vibration test: one line when the native cue channel is missing (with why);
// otherwise six lines on the channel, the sounds loaded (and how many of the five played, when known), the
// vibrator, the ringer, the media volume and the system notifications.
QString describeFeedback(const FeedbackStatus& status, bool notificationsAllowed, std::optional<int> played);

// The test itself: plays every cue once where the channel answers, then reports what the device offers.
// Never fails.
QCoro::Task<QString> runCueCheck();

} // namespace verallo

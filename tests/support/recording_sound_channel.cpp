/*
 * Fakes for sound, vibration and haptics that log requests and answer from fields, with a scope
 * object that hands both to Feedback. The test shares ownership of the fakes, so it can read the
 * records while Feedback uses them.
 */
#include "support/recording_sound_channel.h"

#include "core/errors.h"

namespace verallo::test {

QCoro::Task<bool> RecordingSoundChannel::prepare() {
    ++prepareCalls;
    if (prepareGate)
        co_await prepareGate->future();
    co_return prepareAnswer;
}

QCoro::Task<bool> RecordingSoundChannel::play(QString name, double volume) {
    // A failing sound throws before it is logged; a silent one is logged and then answers false.
    if (failingSounds.contains(name))
        throw StateError(QStringLiteral("PLAY_FAILED"));
    played.push_back(name);
    volumes.push_back(volume);
    co_return !silentSounds.contains(name);
}

QCoro::Task<> RecordingSoundChannel::vibrate(QList<int> pattern) {
    vibrations.push_back(pattern);
    co_return;
}

QCoro::Task<QVariantMap> RecordingSoundChannel::status() {
    // Rethrows the stored exception itself, so the test chooses its type.
    if (statusError)
        std::rethrow_exception(statusError);
    // A copy: the coroutine's return would otherwise move the member out, and a second call read nothing.
    const QVariantMap answer = statusAnswer;
    co_return answer;
}

void RecordingHaptics::request(HapticRequest kind) {
    if (throws)
        throw StateError(QStringLiteral("HAPTICS_FAILED"));
    requests.push_back(kind);
}

ScopedFeedbackFakes::ScopedFeedbackFakes() {
    Feedback::install(channel, haptics);
    Feedback::setSwitches(true, true);
}

ScopedFeedbackFakes::~ScopedFeedbackFakes() {
    Feedback::install(nullptr, nullptr);
    // Both switches end up on, whatever they were before the scope began.
    Feedback::setSwitches(true, true);
}

} // namespace verallo::test

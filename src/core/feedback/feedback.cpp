/*
 * Fires the haptic and sound halves of each cue and keeps the process-wide state behind them:
 * switches, counters, hook, engines and readiness. A cue is counted and shown to the hook whatever
 * the switches say, then goes to the haptic engine; its sound plays only in the foreground, on a
 * ready engine and outside the gap. Readiness comes from preload(), which a cue that finds the
 * engine unready starts without waiting, and which the cue test and the status query await.
 * Failures of the native side are logged or turned into a status.
 */
#include "core/feedback/feedback.h"

#include "core/async/fire_and_forget.h"
#include "core/async/single_flight.h"
#include "core/errors.h"
#include "core/lifecycle/lifecycle_source.h"
#include "core/logging/log.h"
#include "core/time/clock.h"

#include <array>
#include <cmath>

namespace verallo {

namespace {

using namespace std::chrono_literals;

constexpr std::array<Feedback::Cue, Feedback::kCueCount> kAllCues = {
    Feedback::Cue::Tap, Feedback::Cue::Add, Feedback::Cue::Success, Feedback::Cue::Milestone,
    Feedback::Cue::Error};
const QList<int> kDemoPattern = {0, 60};
constexpr Millis kDemoPause = 700ms;

struct CueState {
    std::array<int, Feedback::kCueCount> counts{};
    std::function<void(Feedback::Cue)> hook;
    // On until the user's preferences say otherwise, matching their defaults.
    bool haptics = true;
    bool sound = true;
    bool ready = false;
    std::optional<qint64> lastSoundMs;
    std::shared_ptr<SoundChannel> channel = SoundChannel::create();
    std::shared_ptr<HapticEngine> hapticEngine = HapticEngine::create();
    SingleFlight<void> preloading;
};

// Built on first use, so the platform engines are created then and not during static
// initialisation.
CueState& state() {
    static CueState s;
    return s;
}

// An unknown lifecycle (nothing reported yet, or no window system at all) counts as the foreground.
bool inForeground() {
    return appLifecycle()->activeOrUnknown();
}

// Holds the channel by value so that it outlives the wait. A false result and an exception end
// alike: ready stays false, and a later sound cue tries again.
QCoro::Task<> prepareEngine(std::shared_ptr<SoundChannel> channel) {
    bool ready = false;
    try {
        ready = co_await channel->prepare();
    } catch (...) {
        // An engine that cannot be prepared stays not ready; the cues stay silent.
        qCInfo(lcApp).noquote() << "sound engine not ready:" << errorLogText(std::current_exception());
    }
    // A channel replaced meanwhile says nothing about the one now installed.
    if (ready && state().channel == channel)
        state().ready = true;
}

// Owns its channel and name, since the caller does not wait and install() may swap the channel
// while the sound plays.
QCoro::Task<> playIgnoringFailure(std::shared_ptr<SoundChannel> channel, QString name) {
    try {
        co_await channel->play(std::move(name), Feedback::kVolume);
    } catch (...) {
        // A missed sound is not worth more than silence.
        qCDebug(lcApp).noquote() << "cue sound failed:" << errorLogText(std::current_exception());
    }
}

// QVariant would convert text such as "5" to a double; checking the stored type keeps strings and
// booleans out.
bool isNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isAbsent(const QVariantMap& report, const QString& key) {
    const auto found = report.constFind(key);
    return found == report.constEnd() || !found->isValid() || found->isNull();
}

// A whole number from the report; a value of another kind is a broken report.
int wholeNumber(const QVariantMap& report, const QString& key, int whenAbsent) {
    if (isAbsent(report, key))
        return whenAbsent;
    const QVariant value = report.value(key);
    if (!isNumber(value))
        throw FormatException(QStringLiteral("\"%1\" is not a number").arg(key), value.toString());
    // Fractions are cut towards zero: 7.9 gives 7, -0.5 gives 0.
    return static_cast<int>(std::trunc(value.toDouble()));
}

// A count or volume of the wrong kind throws, whereas a vibrator entry that is not a real bool
// reads as false, so a numeric 1 means no vibrator. A missing ringer keeps "?" and a missing
// volume gives -1.
FeedbackStatus statusFrom(const QVariantMap& report) {
    FeedbackStatus status;
    status.channelAvailable = true;
    status.soundsLoaded = wholeNumber(report, QStringLiteral("loaded"), 0);
    const QVariant vibrator = report.value(QStringLiteral("vibrator"));
    status.vibrator = vibrator.typeId() == QMetaType::Bool && vibrator.toBool();
    if (!isAbsent(report, QStringLiteral("ringer")))
        status.ringerMode = report.value(QStringLiteral("ringer")).toString();
    status.mediaVolume = wholeNumber(report, QStringLiteral("mediaVolume"), -1);
    return status;
}

} // namespace

// Indexed by the enum's value, so the rows must stay in the order in which Cue declares them.
const Feedback::CueProfile& Feedback::profile(Cue cue) {
    static const std::array<CueProfile, kCueCount> profiles = {{
        {HapticRequest::SelectionClick, {0, 25}, QStringLiteral("tap")},
        {HapticRequest::LightImpact, {0, 40}, QStringLiteral("add")},
        {HapticRequest::MediumImpact, {0, 80}, QStringLiteral("success")},
        {HapticRequest::HeavyImpact, {0, 80, 60, 160}, QStringLiteral("milestone")},
        {HapticRequest::Vibrate, {0, 150, 80, 150}, QStringLiteral("error")},
    }};
    return profiles[static_cast<size_t>(cue)];
}

void Feedback::play(Cue cue) {
    auto& s = state();
    ++s.counts[static_cast<size_t>(cue)];
    if (s.hook)
        s.hook(cue);
    if (s.haptics) {
        try {
            s.hapticEngine->request(profile(cue).haptic);
        } catch (...) {
            // The sound still carries the cue.
            qCDebug(lcApp).noquote() << "haptic cue failed:" << errorLogText(std::current_exception());
        }
    }
    playSound(profile(cue).sound);
}

void Feedback::playSound(const QString& name) {
    auto& s = state();
    // Tested before readiness, so a muted or background app does not start the engine.
    if (!s.sound || !inForeground())
        return;
    if (!s.ready) {
        // Eager; this cue stays silent, a later one may sound.
        fireAndForget(preload(), lcApp(), "preparing the sound engine");
        return;
    }
    const qint64 now = appClock().nowMs();
    // A clock set back makes the gap negative; that is no reason to stay silent.
    if (s.lastSoundMs && now >= *s.lastSoundMs && now - *s.lastSoundMs < kSoundGap.count())
        return;
    // A dropped sound does not move this mark. With sounds at 0, 50 and 90 ms, the one at 50 is
    // dropped and the one at 90 plays, because it is measured from 0.
    s.lastSoundMs = now;
    fireAndForget(playIgnoringFailure(s.channel, name), lcApp(), "playing a cue");
}

QCoro::Task<> Feedback::preload() {
    auto& s = state();
    if (s.ready)
        co_return;
    // This copy lets prepareEngine notice an install() that happens while it waits.
    auto channel = s.channel;
    co_await s.preloading.run([channel] { return prepareEngine(channel); });
}

// preload() gives no verdict, so each sound is tried even on an engine that is not ready. On the
// desktop every attempt throws and is caught, which gives 0 after five pauses of 700 ms, 3.5 s in
// all.
QCoro::Task<int> Feedback::demo() {
    co_await preload();
    auto channel = state().channel;
    int played = 0;
    for (Cue cue : kAllCues) {
        try {
            // False means the sound did not play but nothing failed; it is just not counted.
            if (co_await channel->play(profile(cue).sound, kVolume))
                ++played;
        } catch (...) {
            // Skipped: the test goes on with the next sound.
            qCInfo(lcApp).noquote() << "cue test sound failed:" << errorLogText(std::current_exception());
        }
        try {
            co_await channel->vibrate(kDemoPattern);
        } catch (...) {
            // The same for the vibration: the test is about what does work.
            qCInfo(lcApp).noquote() << "cue test vibration failed:" << errorLogText(std::current_exception());
        }
        co_await appClock().sleep(kDemoPause);
    }
    co_return played;
}

QCoro::Task<FeedbackStatus> Feedback::status() {
    co_await preload();
    auto channel = state().channel;
    QString failure;
    try {
        const QVariantMap report = co_await channel->status();
        // A malformed report throws inside this try as well, so it ends as an unavailable status
        // carrying the error's text.
        co_return statusFrom(report);
    } catch (const MissingChannelError&) {
        failure = QStringLiteral("sin canal nativo (¿solo Android?)");
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    FeedbackStatus unavailable;
    unavailable.error = failure;
    co_return unavailable;
}

void Feedback::setSwitches(bool haptics, bool sound) {
    state().haptics = haptics;
    state().sound = sound;
}

bool Feedback::hapticsOn() {
    return state().haptics;
}

bool Feedback::soundOn() {
    return state().sound;
}

bool Feedback::isEngineReady() {
    return state().ready;
}

// Switches, counts and hook survive the swap.
void Feedback::install(std::shared_ptr<SoundChannel> channel, std::shared_ptr<HapticEngine> haptics) {
    auto& s = state();
    s.channel = channel ? std::move(channel) : std::shared_ptr<SoundChannel>(SoundChannel::create());
    s.hapticEngine = haptics ? std::move(haptics) : std::shared_ptr<HapticEngine>(HapticEngine::create());
    s.ready = false;
    s.lastSoundMs.reset();
    // A fresh flight keeps the new channel's preparation apart from one still running for the old
    // channel, whose result prepareEngine discards.
    s.preloading = SingleFlight<void>();
}

int Feedback::count(Cue cue) {
    return state().counts[static_cast<size_t>(cue)];
}

void Feedback::resetCounts() {
    state().counts.fill(0);
}

void Feedback::setHook(std::function<void(Cue)> hook) {
    state().hook = std::move(hook);
}

} // namespace verallo

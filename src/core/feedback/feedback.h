#pragma once

#include "core/feedback/sound_channel.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace verallo {

// What the native side reports about sound and vibration, for the settings' diagnostics.
struct FeedbackStatus {
    bool channelAvailable = false;
    int soundsLoaded = 0;
    bool vibrator = false;
    QString ringerMode = QStringLiteral("?");
    int mediaVolume = -1;
    std::optional<QString> error;

    bool operator==(const FeedbackStatus& other) const = default;
};

// The short sensory cues that confirm what the user just did: a haptic impulse and a short named sound. Two
// process-wide switches (copied from the user's preferences) turn the halves on and off. The desktop has
// neither a haptic motor nor a sound engine, so there the cues are still fired at the same moments but stay
// silent. UI thread only.
class Feedback {
public:
    enum class Cue { Tap, Add, Success, Milestone, Error };
    static constexpr int kCueCount = 5;
    // A sound closer than this to the previous one is dropped, so a burst of key presses does not stack up.
    static constexpr std::chrono::milliseconds kSoundGap{80};
    static constexpr double kVolume = 1.0;

    struct CueProfile {
        HapticRequest haptic;
        // Pause and vibration lengths alternately, for devices with a vibration motor.
        QList<int> pattern;
        QString sound;
    };
    static const CueProfile& profile(Cue cue);

    static void tap() { play(Cue::Tap); }
    static void add() { play(Cue::Add); }
    static void success() { play(Cue::Success); }
    static void milestone() { play(Cue::Milestone); }
    static void error() { play(Cue::Error); }

    // Gets the sound engine ready; returns at once when it already is. Never throws; where there is no native
    // engine the cues simply stay silent.
    static QCoro::Task<> preload();
    // The cue test: plays every sound in turn, ignoring the switches and the gap, with a short vibration and
    // a pause after each. Gives how many sounds played.
    static QCoro::Task<int> demo();
    static QCoro::Task<FeedbackStatus> status();

    static void setSwitches(bool haptics, bool sound);
    static bool hapticsOn();
    static bool soundOn();
    static bool isEngineReady();

    // Replaces the native side (tests install recording fakes); the new engine starts not ready and the gap
    // starts afresh. Null arguments put back the platform's own.
    static void install(std::shared_ptr<SoundChannel> channel, std::shared_ptr<HapticEngine> haptics);

    // Every cue fired, whatever the switches say, so screens can be checked for the cue at the right moment.
    static int count(Cue cue);
    static void resetCounts();
    // Called on every cue, after it is counted; an empty function removes the hook.
    static void setHook(std::function<void(Cue)> hook);

private:
    static void play(Cue cue);
    static void playSound(const QString& name);
};

} // namespace verallo

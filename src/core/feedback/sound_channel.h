#pragma once

#include "core/channel_errors.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>

namespace verallo {

// The native side of the cues, channel "verallo/sound": a sound engine and the vibration motor. Every call
// may throw; where the platform has no native side it throws MissingChannelError.
class SoundChannel {
public:
    static constexpr const char* kName = "verallo/sound";

    virtual ~SoundChannel() = default;

    // The channel of the running platform (on the desktop: one without a native side).
    static std::unique_ptr<SoundChannel> create();

    // Gets the sound engine ready; true once it can play.
    virtual QCoro::Task<bool> prepare() = 0;
    // "play" {"name", "volume"}: true when the sound played.
    virtual QCoro::Task<bool> play(QString name, double volume) = 0;
    // "vibrate" {"pattern"}: pause and vibration lengths in milliseconds, alternately, starting with a pause.
    virtual QCoro::Task<> vibrate(QList<int> pattern) = 0;
    // "status": the native report as it comes ("loaded", "vibrator", "ringer", "mediaVolume").
    virtual QCoro::Task<QVariantMap> status() = 0;
};

// The desktop has no sound engine for the cues: it never becomes ready and every call reports the missing
// native side, so the cue test and the status show why nothing sounds.
class DesktopSoundChannel : public SoundChannel {
public:
    QCoro::Task<bool> prepare() override;
    QCoro::Task<bool> play(QString name, double volume) override;
    QCoro::Task<> vibrate(QList<int> pattern) override;
    QCoro::Task<QVariantMap> status() override;
};

enum class HapticRequest { SelectionClick, LightImpact, MediumImpact, HeavyImpact, Vibrate };

// The platform's short haptic impulses. Requests are fire and forget; they may throw.
class HapticEngine {
public:
    virtual ~HapticEngine() = default;
    static std::unique_ptr<HapticEngine> create();
    virtual void request(HapticRequest kind) = 0;
};

// Desktop machines have no haptic motor: requests do nothing.
class DesktopHapticEngine : public HapticEngine {
public:
    void request(HapticRequest) override {}
};

} // namespace verallo

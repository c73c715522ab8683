/*
 * Supplies the desktop engines: the sound side reports itself unready or missing, and the haptic
 * side ignores requests.
 */
#include "core/feedback/sound_channel.h"

namespace verallo {

std::unique_ptr<SoundChannel> SoundChannel::create() {
    return std::make_unique<DesktopSoundChannel>();
}

QCoro::Task<bool> DesktopSoundChannel::prepare() {
    co_return false;
}

QCoro::Task<bool> DesktopSoundChannel::play(QString, double) {
    throw MissingChannelError(QStringLiteral("play"));
    // Never reached, but it makes the function a coroutine, so the exception surfaces where the
    // task is awaited and not at the call.
    co_return false;
}

QCoro::Task<> DesktopSoundChannel::vibrate(QList<int>) {
    throw MissingChannelError(QStringLiteral("vibrate"));
    co_return;
}

QCoro::Task<QVariantMap> DesktopSoundChannel::status() {
    throw MissingChannelError(QStringLiteral("status"));
    co_return QVariantMap();
}

std::unique_ptr<HapticEngine> HapticEngine::create() {
    return std::make_unique<DesktopHapticEngine>();
}

} // namespace verallo

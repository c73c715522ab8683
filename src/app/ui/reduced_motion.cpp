/*
 * Decides whether animations run, from an override if one is set and otherwise from the platform,
 * and signals when an override changes that answer.
 */
#include "app/ui/reduced_motion.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace verallo {

namespace {

std::optional<bool>& motionOverride() {
    static std::optional<bool> value;
    return value;
}

bool platformReducesMotion() {
#ifdef Q_OS_WIN
    BOOL animate = TRUE;
    if (SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &animate, 0))
        return !animate;
#endif
    // Qt reports no such setting on other desktops.
    return false;
}

} // namespace

bool reduceMotion() {
    return motionOverride().value_or(platformReducesMotion());
}

int motionDur(int ms) {
    return reduceMotion() ? 0 : ms;
}

void setReduceMotion(std::optional<bool> reduce) {
    // The effective answers are compared, not the overrides: forcing true where the platform
    // already reduces motion emits nothing.
    const bool before = reduceMotion();
    motionOverride() = reduce;
    if (reduceMotion() != before)
        emit MotionSettings::instance().changed(reduceMotion());
}

MotionSettings& MotionSettings::instance() {
    // Never deleted, so it is still there for code that runs at exit.
    static MotionSettings* settings = new MotionSettings;
    return *settings;
}

void MotionSettings::refresh() {
    emit changed(reduceMotion());
}

// The old override is saved before the new one is set; nested scopes unwind in reverse.
ScopedReduceMotion::ScopedReduceMotion(bool reduce) : m_previous(motionOverride()) {
    setReduceMotion(reduce);
}

ScopedReduceMotion::~ScopedReduceMotion() {
    setReduceMotion(m_previous);
}

} // namespace verallo

#pragma once

#include <QObject>

#include <optional>

namespace verallo {

// True when animations should not run: the setting given with setReduceMotion (tests, the accessibility
// settings) or else what the platform reports; a platform that does not say allows animations.
bool reduceMotion();

// `ms` when animations run, 0 under reduced motion.
int motionDur(int ms);

// Overrides the platform's answer; std::nullopt goes back to the platform.
void setReduceMotion(std::optional<bool> reduce);

// Tells animated elements that the motion setting may have changed, so that looping ones stop or start.
class MotionSettings : public QObject {
    Q_OBJECT
public:
    static MotionSettings& instance();
    // Reads the platform again (for example after it announced a settings change).
    void refresh();

signals:
    void changed(bool reduce);

private:
    MotionSettings() = default;
};

// Sets reduced motion for its lifetime and restores the previous setting (tests).
class ScopedReduceMotion {
public:
    explicit ScopedReduceMotion(bool reduce);
    ~ScopedReduceMotion();
    ScopedReduceMotion(const ScopedReduceMotion&) = delete;
    ScopedReduceMotion& operator=(const ScopedReduceMotion&) = delete;

private:
    std::optional<bool> m_previous;
};

} // namespace verallo

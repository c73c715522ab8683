#pragma once

#include <array>
#include <functional>

namespace verallo {

// The short sensory cues that confirm what the user just did. The haptic and sound engine behind them is not
// wired yet: each cue is counted and reported to an optional hook, so callers already fire them at the right
// moments and tests can check the order of cue and action.
class Feedback {
public:
    enum class Cue { Tap, Add, Success, Milestone, Error };
    static constexpr int kCueCount = 5;

    static void tap() { play(Cue::Tap); }
    static void add() { play(Cue::Add); }
    static void success() { play(Cue::Success); }
    static void milestone() { play(Cue::Milestone); }
    static void error() { play(Cue::Error); }

    // Prepares the sound engine; nothing to prepare yet.
    static void preload() {}

    static int count(Cue cue);
    static void resetCounts();
    // Called on every cue, after it is counted; an empty function removes the hook.
    static void setHook(std::function<void(Cue)> hook);

private:
    static void play(Cue cue);
};

} // namespace verallo

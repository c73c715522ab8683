#include "core/feedback/feedback.h"

namespace verallo {

namespace {

struct CueState {
    std::array<int, Feedback::kCueCount> counts{};
    std::function<void(Feedback::Cue)> hook;
};

CueState& state() {
    static CueState s;
    return s;
}

} // namespace

int Feedback::count(Cue cue) {
    return state().counts[static_cast<size_t>(cue)];
}

void Feedback::resetCounts() {
    state().counts.fill(0);
}

void Feedback::setHook(std::function<void(Cue)> hook) {
    state().hook = std::move(hook);
}

void Feedback::play(Cue cue) {
    ++state().counts[static_cast<size_t>(cue)];
    if (state().hook)
        state().hook(cue);
}

} // namespace verallo

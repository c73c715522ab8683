#pragma once

#include <QString>

namespace verallo {

// How a settings write of the money screens ended, and what to tell the user about it.
struct WriteOutcome {
    enum class Kind {
        // Nothing was done (no membership, or a write already running); nothing to say.
        Ignored,
        // The input was not usable; `message` says what to type. Nothing was sent.
        Invalid,
        // The user may not change this; `message` says so. Nothing was sent.
        Refused,
        // Done; `message`, when not empty, confirms it.
        Done,
        // The write failed; `message` is the plain text of why.
        Failed,
    };
    Kind kind = Kind::Ignored;
    QString message = {};

    // Shown in the error bar, which stays until closed.
    bool isError() const { return kind == Kind::Refused || kind == Kind::Failed; }
    bool operator==(const WriteOutcome& other) const = default;
};

} // namespace verallo

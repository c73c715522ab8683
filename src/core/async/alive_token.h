#pragma once

#include <memory>

namespace verallo {

// The "still alive" token of an object whose asynchronous work may outlive it. The object holds the token;
// a coroutine takes a watch before it suspends and asks it after every resume, so it never touches an
// object that is gone (or ended early with `end`, when disposed before it is destroyed). UI thread only.
class AliveToken {
public:
    // Asks after the token it was taken from; cheap to copy.
    class Watch {
    public:
        Watch() = default;
        bool expired() const { return m_alive.expired(); }

    private:
        friend class AliveToken;
        explicit Watch(std::weak_ptr<const int> alive) : m_alive(std::move(alive)) {}
        std::weak_ptr<const int> m_alive;
    };

    AliveToken() = default;
    AliveToken(const AliveToken&) = delete;
    AliveToken& operator=(const AliveToken&) = delete;

    Watch watch() const { return Watch(m_alive); }
    // Every watch expires from now on, as when the owner is destroyed.
    void end() { m_alive.reset(); }

private:
    std::shared_ptr<const int> m_alive = std::make_shared<const int>(0);
};

} // namespace verallo

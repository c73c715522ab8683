#pragma once

#include <functional>
#include <utility>

namespace verallo {

// Owns the undoing of something started: a timer, a listener on a stream. Destroying or cancelling it runs
// the cancel function once; a default-constructed or moved-from handle is inert.
class CancelHandle {
public:
    CancelHandle() = default;
    explicit CancelHandle(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
    CancelHandle(CancelHandle&& other) noexcept : m_cancel(std::exchange(other.m_cancel, nullptr)) {}
    CancelHandle& operator=(CancelHandle&& other) noexcept {
        if (this != &other) {
            cancel();
            m_cancel = std::exchange(other.m_cancel, nullptr);
        }
        return *this;
    }
    CancelHandle(const CancelHandle&) = delete;
    CancelHandle& operator=(const CancelHandle&) = delete;
    ~CancelHandle() { cancel(); }

    void cancel() {
        if (auto cancel = std::exchange(m_cancel, nullptr))
            cancel();
    }
    bool isSet() const { return static_cast<bool>(m_cancel); }

private:
    std::function<void()> m_cancel;
};

} // namespace verallo

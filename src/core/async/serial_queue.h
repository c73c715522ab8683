#pragma once

#include "core/async/shared_future.h"

#include <QCoroTask>

#include <memory>
#include <utility>

namespace verallo {

// Turns taken one at a time, in the order they were asked for: for a resource that serves one user at once
// (a printer connection), so that a second user waits instead of failing.
class SerialQueue {
public:
    // Held while it is one's turn (by any of its copies); the next turn begins when the last copy goes.
    class Turn {
    public:
        explicit Turn(std::shared_ptr<Promise<void>> done)
            : m_end(nullptr, [done = std::move(done)](void*) { done->complete(); }) {}

    private:
        std::shared_ptr<void> m_end;
    };

    SerialQueue() {
        Promise<void> open;
        open.complete();
        m_last = open.future();
    }

    // Waits until every turn asked for before has ended. The queue may go meanwhile.
    QCoro::Task<Turn> next() {
        auto done = std::make_shared<Promise<void>>();
        const SharedFuture<void> before = std::exchange(m_last, done->future());
        return waitFor(before, std::move(done));
    }

private:
    static QCoro::Task<Turn> waitFor(SharedFuture<void> before, std::shared_ptr<Promise<void>> done) {
        co_await before;
        co_return Turn(std::move(done));
    }

    SharedFuture<void> m_last;
};

} // namespace verallo

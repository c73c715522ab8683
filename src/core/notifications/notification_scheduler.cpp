/*
 * Keeps one callback per id and fires it when the wall clock reaches its instant. schedule stores
 * the entry and arms a timer; the timer runs check, which arms again while it is too early and
 * otherwise removes the entry and calls it.
 */
#include "core/notifications/notification_scheduler.h"

#include <algorithm>

namespace verallo {

void NotificationScheduler::schedule(int id, const QDateTime& at, std::function<void()> fire) {
    m_entries.erase(id);
    m_entries[id] = Entry{at.toUTC(), std::move(fire), {}};
    arm(id);
}

void NotificationScheduler::cancel(int id) {
    m_entries.erase(id);
}

QList<int> NotificationScheduler::pendingIds() const {
    QList<int> ids;
    for (const auto& [id, entry] : m_entries)
        ids.append(id);
    return ids;
}

void NotificationScheduler::arm(int id) {
    auto& entry = m_entries.at(id);
    Clock& clock = appClock();
    const qint64 remaining = clock.now().msecsTo(entry.at);
    // An instant 150 seconds away is waited for in steps of 60, 60 and 30 seconds; one already
    // past gives a wait of 0.
    const Millis wait(std::clamp<qint64>(remaining, 0, kRecheck.count()));
    entry.timer = clock.singleShot(wait, [this, id] { check(id); });
}

void NotificationScheduler::check(int id) {
    auto it = m_entries.find(id);
    if (it == m_entries.end())
        return;
    if (appClock().now() < it->second.at) {
        arm(id);
        return;
    }
    // Out of the table first: the callback may schedule this id again or cancel others.
    auto fire = std::move(it->second.fire);
    // Held in a local so that the handle of the timer now running outlives the erase and the
    // callback.
    auto timer = std::move(it->second.timer);
    m_entries.erase(it);
    fire();
}

} // namespace verallo

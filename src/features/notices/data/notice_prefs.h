#pragma once

#include "features/notices/data/notice_types.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace verallo {

// The user's choices about system notifications: a switch per kind and the quiet hours.
struct NoticePrefs {
    static constexpr int kDefaultFrom = 22 * 60;
    static constexpr int kDefaultTo = 7 * 60;

    // The switches the user has touched, by kind name, in the order first touched; a missing kind follows
    // its default.
    std::vector<std::pair<QString, bool>> enabled;
    bool quiet = false;
    // Minutes after local midnight: the quiet window starts at `fromMin` and ends before `toMin`.
    int fromMin = kDefaultFrom;
    int toMin = kDefaultTo;

    // Whether the kind's notices become system notifications: the user's switch, else the kind's default.
    bool isOn(NoticeType type) const;
    // A copy with the kind's switch set.
    NoticePrefs withEnabled(NoticeType type, bool on) const;
    NoticePrefs copyWith(std::optional<bool> quiet = std::nullopt, std::optional<int> fromMin = std::nullopt,
                         std::optional<int> toMin = std::nullopt) const;

    // {"en": {...}, "q": ..., "f": ..., "t": ...}
    QString toJson() const;
    // Absent, empty or unreadable text, or text that is not an object, gives the defaults. In "en" only the
    // value true is on; "q" is on only when true; "f" and "t" are truncated to whole minutes, and one that is
    // missing, not a number or not a minute of the day reads as its default.
    static NoticePrefs fromJson(const std::optional<QString>& text);

    bool operator==(const NoticePrefs& other) const = default;
};

// Whether `now` (local time) falls in the quiet window: never with quiet hours off or an empty window
// (from = to); the start minute is inside, the end minute is not; a window with from > to wraps midnight.
bool isQuietNow(const NoticePrefs& prefs, const QDateTime& now);

// Whether a notice of `type` raised at `now` also becomes a system notification: not for an admin-only kind
// on a non-administrator's device, not when its switch is off, not in the quiet hours.
bool shouldPush(const NoticePrefs& prefs, NoticeType type, const QDateTime& now, bool isAdmin);

} // namespace verallo

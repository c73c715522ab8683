#pragma once

#include "core/json/json.h"
#include "core/time/local_micros.h"
#include "features/notices/data/notice_types.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace verallo {

// How long a notice is kept, and how many at most.
inline constexpr qint64 kNoticeKeptMicros = 45LL * 86'400 * 1'000'000;
inline constexpr int kMaxNotices = 200;

// One notice of the user's inbox.
struct AppNotice {
    // The time in microseconds, the kind's name and a counter, joined by hyphens.
    QString id;
    NoticeType type = NoticeType::StockOut;
    QString title;
    QString body;
    // When it was raised, in microseconds since the epoch.
    qint64 atMicros = 0;
    // Two notices with one dedupe key never stand in the list together.
    QString dedupeKey;
    // A route to open instead of the kind's.
    std::optional<QString> route;
    bool read = false;

    // {"id", "ty", "ti", "bo", "at", "dk", "ro", "rd"} in that order.
    Json toJson() const;
    // None when `json` is not an object, names no kind, lacks a text "id", "ti", "bo", "at" or "dk", or its
    // "at" is no date-time. "rd" is read only when it is exactly true.
    static std::optional<AppNotice> fromJson(const Json& json);
    // The stored list: a JSON array of the notices.
    static QString encodeList(const QList<AppNotice>& notices);
    // Absent, empty or non-array text gives no notices; an entry that cannot be read is left out.
    static QList<AppNotice> decodeList(const std::optional<QString>& text);

    // The route a tap opens: its own, else its kind's.
    QString target() const;

    bool operator==(const AppNotice& other) const = default;
};

// The default dedupe key: the kind's name, the object and the local date of `atMicros`, joined by colons
// ("stockLow:p1:2026-03-05", "summary::2026-03-05").
QString noticeKey(NoticeType type, const QString& object, qint64 atMicros);

// `notices` with `notice` added, newest first, none older than 45 days at `nowMicros` (exactly 45 stays),
// at most 200; or `notices` itself when one of them already has the notice's dedupe key, whatever its age or
// state.
QList<AppNotice> addNotice(const QList<AppNotice>& notices, const AppNotice& notice, qint64 nowMicros);

} // namespace verallo

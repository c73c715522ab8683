/*
 * Reads and writes the notification choices as JSON and decides from them whether a notice rings.
 * Changes return a modified copy, so the caller must keep and store the result. shouldPush asks
 * for the kind's audience, then its switch through isOn, then the quiet window through isQuietNow,
 * and the first refusal decides. When reading, a bad field falls back on its own while the rest of
 * the object is kept.
 */
#include "features/notices/data/notice_prefs.h"

#include "core/json/json.h"

#include <cmath>

namespace verallo {

namespace {

constexpr int kMinutesPerDay = 24 * 60;

int minuteOr(const Json& object, const char* key, int fallback) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number())
        return fallback;
    // The range is checked on the double, before the cast, because converting a value that does
    // not fit an int is undefined. 1439.9 gives 1439, while 1440 gives the fallback.
    const double value = std::trunc(found->get<double>());
    if (!(value >= 0 && value < kMinutesPerDay))
        return fallback;
    return static_cast<int>(value);
}

} // namespace

bool NoticePrefs::isOn(NoticeType type) const {
    const QString name = noticeTypeName(type);
    for (const auto& [kind, on] : enabled)
        if (kind == name)
            return on;
    return noticeKind(type).pushByDefault;
}

NoticePrefs NoticePrefs::withEnabled(NoticeType type, bool on) const {
    NoticePrefs next = *this;
    const QString name = noticeTypeName(type);
    for (auto& entry : next.enabled)
        if (entry.first == name) {
            entry.second = on;
            return next;
        }
    next.enabled.emplace_back(name, on);
    return next;
}

NoticePrefs NoticePrefs::copyWith(std::optional<bool> quietValue, std::optional<int> from,
                                  std::optional<int> to) const {
    NoticePrefs next = *this;
    if (quietValue)
        next.quiet = *quietValue;
    if (from)
        next.fromMin = *from;
    if (to)
        next.toMin = *to;
    return next;
}

QString NoticePrefs::toJson() const {
    Json switches = Json::object();
    for (const auto& [kind, on] : enabled)
        switches[sstr(kind)] = on;
    Json json;
    json["en"] = std::move(switches);
    json["q"] = quiet;
    json["f"] = fromMin;
    json["t"] = toMin;
    return qstr(json.dump());
}

NoticePrefs NoticePrefs::fromJson(const std::optional<QString>& text) {
    NoticePrefs prefs;
    if (!text || text->isEmpty())
        return prefs;
    const Json json = Json::parse(sstr(*text), nullptr, false);
    if (!json.is_object())
        return prefs;
    const auto switches = json.find("en");
    // Names are not checked against the known kinds, so an unknown one is kept and written back by
    // toJson. A value that is not a boolean is stored as off, which then overrides the kind's
    // default in isOn.
    if (switches != json.end() && switches->is_object())
        for (const auto& [kind, on] : switches->items())
            prefs.enabled.emplace_back(qstr(kind), on.is_boolean() && on.get<bool>());
    const auto quiet = json.find("q");
    prefs.quiet = quiet != json.end() && quiet->is_boolean() && quiet->get<bool>();
    prefs.fromMin = minuteOr(json, "f", kDefaultFrom);
    prefs.toMin = minuteOr(json, "t", kDefaultTo);
    return prefs;
}

bool isQuietNow(const NoticePrefs& prefs, const QDateTime& now) {
    if (!prefs.quiet || prefs.fromMin == prefs.toMin)
        return false;
    const QTime time = now.toLocalTime().time();
    const int minute = time.hour() * 60 + time.minute();
    if (prefs.fromMin < prefs.toMin)
        return prefs.fromMin <= minute && minute < prefs.toMin;
    // The window wraps midnight. With 1320 to 420, 23:30 (1410) passes the first test and 06:59
    // (419) the second, while 07:00 (420) passes neither.
    return minute >= prefs.fromMin || minute < prefs.toMin;
}

bool shouldPush(const NoticePrefs& prefs, NoticeType type, const QDateTime& now, bool isAdmin) {
    if (noticeKind(type).adminOnly && !isAdmin)
        return false;
    if (!prefs.isOn(type))
        return false;
    return !isQuietNow(prefs, now);
}

} // namespace verallo

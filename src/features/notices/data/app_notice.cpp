/*
 * Turns notices into the JSON text that is stored and back, and works out the list that text is
 * made from. Writing goes through toJson for each notice, reading through fromJson, which rejects
 * one bad entry without losing the others. The list functions return a new list and leave the one
 * passed in untouched, so the caller must show and store the result.
 */
#include "features/notices/data/app_notice.h"

#include "core/time/local_micros.h"

#include <algorithm>

namespace verallo {

namespace {

// Empty text counts as present: only a missing key or a value that is not a string gives nothing,
// so a notice with an empty body can still be read.
std::optional<QString> textAt(const Json& json, const char* key) {
    const auto found = json.find(key);
    if (found == json.end() || !found->is_string())
        return std::nullopt;
    return qstr(found->get<std::string>());
}

} // namespace

Json AppNotice::toJson() const {
    Json json;
    json["id"] = sstr(id);
    json["ty"] = sstr(noticeTypeName(type));
    json["ti"] = sstr(title);
    json["bo"] = sstr(body);
    json["at"] = sstr(localIsoMicros(atMicros));
    json["dk"] = sstr(dedupeKey);
    json["ro"] = route ? Json(sstr(*route)) : Json(nullptr);
    json["rd"] = read;
    return json;
}

std::optional<AppNotice> AppNotice::fromJson(const Json& json) {
    if (!json.is_object())
        return std::nullopt;
    const auto typeName = textAt(json, "ty");
    const std::optional<NoticeType> type = typeName ? noticeTypeNamed(*typeName) : std::nullopt;
    const auto id = textAt(json, "id");
    const auto title = textAt(json, "ti");
    const auto body = textAt(json, "bo");
    const auto at = textAt(json, "at");
    const auto dedupe = textAt(json, "dk");
    if (!type || !id || !title || !body || !at || !dedupe)
        return std::nullopt;
    const std::optional<qint64> micros = parseIsoMicros(*at);
    if (!micros)
        return std::nullopt;
    AppNotice notice;
    notice.id = *id;
    notice.type = *type;
    notice.title = *title;
    notice.body = *body;
    notice.atMicros = *micros;
    notice.dedupeKey = *dedupe;
    // Optional, unlike the texts above: the null that toJson writes for no route reads back as
    // none.
    notice.route = textAt(json, "ro");
    const auto read = json.find("rd");
    notice.read = read != json.end() && read->is_boolean() && read->get<bool>();
    return notice;
}

QString AppNotice::encodeList(const QList<AppNotice>& notices) {
    Json list = Json::array();
    for (const AppNotice& notice : notices)
        list.push_back(notice.toJson());
    return qstr(list.dump());
}

QList<AppNotice> AppNotice::decodeList(const std::optional<QString>& text) {
    if (!text || text->isEmpty())
        return {};
    // With exceptions turned off, broken text parses to a discarded value, which is not an array
    // and so gives the empty list below.
    const Json list = Json::parse(sstr(*text), nullptr, false);
    if (!list.is_array())
        return {};
    QList<AppNotice> notices;
    for (const Json& entry : list)
        if (auto notice = fromJson(entry))
            notices << std::move(*notice);
    return notices;
}

QString AppNotice::target() const {
    if (route && !route->isEmpty())
        return *route;
    return QString::fromLatin1(noticeKind(type).route);
}

QString noticeKey(NoticeType type, const QString& object, qint64 atMicros) {
    const QDate day = localTimeOfMicros(atMicros).date();
    // The object is joined outside the numbered template, so a percent marker inside it is not
    // replaced.
    return noticeTypeName(type) + QLatin1Char(':') + object + QLatin1Char(':') +
           QStringLiteral("%1-%2-%3")
               .arg(day.year())
               .arg(day.month(), 2, 10, QLatin1Char('0'))
               .arg(day.day(), 2, 10, QLatin1Char('0'));
}

QList<AppNotice> addNotice(const QList<AppNotice>& notices, const AppNotice& notice, qint64 nowMicros) {
    for (const AppNotice& kept : notices)
        if (kept.dedupeKey == notice.dedupeKey)
            return notices;
    QList<AppNotice> next;
    next.reserve(notices.size() + 1);
    // The new notice goes in front and the sort below is stable, so among equal times it stands
    // first. It is held to the same age limit as the others.
    for (const AppNotice& candidate : QList<AppNotice>{notice} + notices)
        if (nowMicros - candidate.atMicros <= kNoticeKeptMicros)
            next << candidate;
    std::stable_sort(next.begin(), next.end(),
                     [](const AppNotice& a, const AppNotice& b) { return a.atMicros > b.atMicros; });
    // Cut after the sort, so the notices dropped past the limit are the oldest.
    if (next.size() > kMaxNotices)
        next.resize(kMaxNotices);
    return next;
}

} // namespace verallo

/*
 * Loads the comments page by page and keeps them in one growing list, while the server's rows may
 * move between two fetches. A reset empties the list, sets the kind filter and starts the first
 * load; each later load asks for the rows after those already held. Overlap with the list is cut
 * off and remembered as a shift of the offset. A generation counter makes answers from before a
 * reset fall away, and listeners hear of each accepted change through one signal.
 */
#include "features/platform_admin/data/feedback_pager.h"

#include "core/async/fire_and_forget.h"
#include "core/json/json_fields.h"
#include "core/logging/log.h"

#include <QLoggingCategory>

#include <algorithm>

namespace verallo {

namespace {

Q_LOGGING_CATEGORY(lcFeedbackList, "verallo.platform.feedback")

constexpr double kMillisFrom = 100000000000.0;
constexpr int kLongLength = 140;
constexpr int kLongBreaks = 3;

// How many items at the start of `page` repeat the last ones of `loaded`, in the same order.
qsizetype repeatedAtStart(const QList<FeedbackItem>& loaded, const QList<FeedbackItem>& page) {
    // Tries the longest overlap first: with A B C D loaded and a page C D E F, 4 and 3 fail and 2
    // matches, so only E F are new.
    for (qsizetype k = std::min(loaded.size(), page.size()); k > 0; --k)
        if (std::equal(page.begin(), page.begin() + k, loaded.end() - k))
            return k;
    return 0;
}

} // namespace

FeedbackItem FeedbackItem::fromJson(const Json& row) {
    FeedbackItem item;
    item.kind = jsonTextField(row, "kind").value_or(QString());
    item.message = jsonTextField(row, "message").value_or(QString());
    item.appVersion = jsonTextField(row, "app_version");
    item.created = date(fieldOrNull(row, "created_at"));
    return item;
}

std::optional<QDateTime> FeedbackItem::date(const Json& value) {
    if (value.is_string())
        return parseServerTime(value);
    if (!value.is_number())
        return std::nullopt;
    const double number = value.get<double>();
    // Larger numbers are taken as milliseconds and the rest as seconds: 1700000000 becomes
    // 1700000000000, while 1700000000000 stays as it is.
    const double millis = number > kMillisFrom ? number : number * 1000;
    return QDateTime::fromMSecsSinceEpoch(qint64(millis), Qt::UTC);
}

bool FeedbackItem::isLong() const {
    // Three breaks mean at least four lines, so a short text spread over many lines is long too.
    return message.size() > kLongLength || message.count(u'\n') >= kLongBreaks;
}

QString feedbackKindLabel(const QString& kind) {
    if (kind == QLatin1String("idea"))
        return QStringLiteral("Idea");
    if (kind == QLatin1String("error"))
        return QStringLiteral("Error");
    return QStringLiteral("Otro");
}

QString relativeDate(const std::optional<QDateTime>& time, const QDateTime& now) {
    if (!time)
        return QString::fromUtf8("—");
    // Units are rounded down, so 119 minutes read "hace 1 h". A time later than `now` gives a
    // negative count and reads "ahora".
    const qint64 minutes = time->secsTo(now) / 60;
    if (minutes < 1)
        return QStringLiteral("ahora");
    if (minutes < 60)
        return QStringLiteral("hace %1 min").arg(minutes);
    const qint64 hours = minutes / 60;
    if (hours < 24)
        return QStringLiteral("hace %1 h").arg(hours);
    const qint64 days = hours / 24;
    if (days >= 30)
        return time->toLocalTime().toString(QStringLiteral("dd/MM/yy"));
    return QStringLiteral("hace %1 %2")
        .arg(days)
        .arg(days == 1 ? QString::fromUtf8("día") : QString::fromUtf8("días"));
}

FeedbackPager::FeedbackPager(Fetch fetch, QObject* parent) : QObject(parent), m_fetch(std::move(fetch)) {}

void FeedbackPager::reset(std::optional<QString> kind) {
    m_kind = std::move(kind);
    m_items.clear();
    m_more = true;
    m_error = nullptr;
    m_shift = 0;
    // Marks any fetch still under way as outdated; its answer is dropped when it arrives.
    ++m_generation;
    // Must be cleared before the call below, which would return at once if an older fetch were
    // still running.
    m_loading = false;
    fireAndForget(loadMore(), lcFeedbackList(), QStringLiteral("loading comments"));
}

QCoro::Task<> FeedbackPager::loadMore() {
    if (m_loading || !m_more)
        co_return;
    m_loading = true;
    m_error = nullptr;
    emit changed();
    const AliveToken::Watch alive = m_alive.watch();
    const int generation = m_generation;
    try {
        // With pages of 20, if two rows came in ahead of the 20 loaded, the page at offset 20
        // repeats two. The list grows to 38 and the shift to 2, so the next offset is 40.
        const QList<FeedbackItem> page = co_await m_fetch(m_kind, int(m_items.size()) + m_shift, kPageSize);
        // The lifetime check comes first because the generation is a member. An outdated load also
        // leaves `m_loading` alone, as it now belongs to the newer one.
        if (alive.expired() || generation != m_generation)
            co_return;
        const qsizetype repeated = repeatedAtStart(m_items, page);
        m_shift += int(repeated);
        m_items.append(page.mid(repeated));
        // Judged on the whole page, before the cut. A full last page costs one more fetch, which
        // comes back empty.
        m_more = page.size() == kPageSize;
    } catch (...) {
        qCInfo(lcFeedbackList).noquote() << "comments not loaded:" << errorLogText(std::current_exception());
        if (alive.expired() || generation != m_generation)
            co_return;
        // `m_more` stays true, so another call retries from the same offset.
        m_error = std::current_exception();
    }
    m_loading = false;
    emit changed();
}

} // namespace verallo

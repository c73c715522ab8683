#pragma once

#include "core/async/alive_token.h"
#include "core/json/json.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace verallo {

// One comment a user sent from the app, as the platform's list gives it.
struct FeedbackItem {
    // "idea", "error", "otro" or whatever else the server sends.
    QString kind;
    QString message;
    std::optional<QString> appVersion;
    std::optional<QDateTime> created;

    static FeedbackItem fromJson(const Json& row);
    // A time as the server may send it: ISO text, or a number of milliseconds (above 1e11) or seconds since
    // 1970; none for anything else.
    static std::optional<QDateTime> date(const Json& value);
    // A message too long to show whole at first: more than 140 characters, or 3 line breaks or more.
    bool isLong() const;
    bool operator==(const FeedbackItem&) const = default;
};

// The label of a kind of comment: "Idea", "Error", or "Otro" for any other kind.
QString feedbackKindLabel(const QString& kind);

// The short age of a comment at `now`: "ahora", "hace 5 min", "hace 3 h", "hace 1 día", "hace 12 días", the
// local date ("dd/MM/yy") from 30 days on; "—" without a time.
QString relativeDate(const std::optional<QDateTime>& time, const QDateTime& now);

// The comments in pages of 100, newest first, with a filter by kind. Only one page load runs at a time, and
// a reset (another filter, a refresh) drops whatever a load started before it brings. Comments that arrive
// while the pages are read push the older ones down the server's list: the next page would start with
// comments already shown, so those are dropped and later pages are asked that much further on.
class FeedbackPager : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 100;
    using Fetch =
        std::function<QCoro::Task<QList<FeedbackItem>>(std::optional<QString> kind, int offset, int limit)>;

    explicit FeedbackPager(Fetch fetch, QObject* parent = nullptr);

    const QList<FeedbackItem>& items() const { return m_items; }
    const std::optional<QString>& kind() const { return m_kind; }
    bool isLoading() const { return m_loading; }
    bool hasMore() const { return m_more; }
    // The last failure; null when the last load did not fail.
    std::exception_ptr error() const { return m_error; }
    int generation() const { return m_generation; }

    // Starts over with `kind` (none: every kind) and loads the first page.
    void reset(std::optional<QString> kind);
    // Loads the next page, unless one is loading or there are no more.
    QCoro::Task<> loadMore();

signals:
    void changed();

private:
    Fetch m_fetch;
    QList<FeedbackItem> m_items;
    std::optional<QString> m_kind;
    bool m_loading = false;
    bool m_more = true;
    std::exception_ptr m_error;
    int m_generation = 0;
    // How many comments arrived ahead of those loaded since the first page.
    int m_shift = 0;
    AliveToken m_alive;
};

} // namespace verallo

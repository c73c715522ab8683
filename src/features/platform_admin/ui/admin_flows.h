#pragma once

#include "core/async/alive_token.h"
#include "core/json/json.h"
#include "core/state/state.h"
#include "features/platform_admin/data/admin_rows.h"
#include "features/platform_admin/data/admin_stats.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace verallo {

class PlatformAdminRepository;

// Asks the administrator for the note of an action: the dialog's title and whether the note is required;
// the trimmed note, or none when the dialog was cancelled.
using NoteAsker = std::function<QCoro::Task<std::optional<QString>>(QString title, bool required)>;

// One list of the platform panel (reports, businesses, users, activity), without widgets: its rows, the
// failure of its last read, its search text, and the actions on its rows. A reload keeps the rows it has on
// view until the answer replaces them; only the newest of overlapping reloads writes, so a slow old answer
// never covers a newer one. One action runs at a time: a second press while a note is asked or an action
// is sent does nothing.
class AdminListFlow : public QObject {
    Q_OBJECT
public:
    using Load =
        std::function<QCoro::Task<std::vector<Json>>(const PlatformAdminRepository&, QString search)>;

    AdminListFlow(ProviderContainer& container, Load load, bool searchable, QObject* parent = nullptr);

    // The list of each tab, as the server gives it.
    static Load reports();
    static Load businesses();
    static Load users();
    static Load audit();

    bool isSearchable() const { return m_searchable; }
    // None until the first answer.
    const std::optional<std::vector<Json>>& rows() const { return m_rows; }
    // The friendly text of the last read's failure; none once a read succeeded.
    const std::optional<QString>& error() const { return m_error; }
    QString search() const { return m_search; }
    bool isBusy() const { return m_busy; }

    // Reads the list again.
    QCoro::Task<> reload();
    // Keeps the trimmed `text` as the search and reads the list again.
    QCoro::Task<> submitSearch(QString text);
    // Asks the note with `ask`, sends the action with it, and reads the list again; a failure goes to
    // `actionFailed` and leaves the list as it is. Does nothing while another action runs.
    QCoro::Task<> run(AdminAction action, NoteAsker ask);

signals:
    void changed();
    // The friendly text of an action that failed.
    void actionFailed(const QString& text);

private:
    ProviderContainer& m_container;
    Load m_load;
    bool m_searchable;
    std::optional<std::vector<Json>> m_rows;
    std::optional<QString> m_error;
    QString m_search;
    bool m_busy = false;
    int m_sequence = 0;
    AliveToken m_alive;
};

// The platform's summary, read once per visit of the panel (not each time its tab shows), and again on
// request; a failed read is tried again the next time the tab shows.
class AdminOverviewFlow : public QObject {
    Q_OBJECT
public:
    explicit AdminOverviewFlow(ProviderContainer& container, QObject* parent = nullptr);

    // None until the first answer.
    const std::optional<Json>& overview() const { return m_overview; }
    const std::optional<QString>& error() const { return m_error; }
    bool isLoading() const { return m_loading; }

    // Reads the summary unless it has it or is reading it.
    void ensureLoaded();
    // Reads it again.
    QCoro::Task<> reload();

signals:
    void changed();

private:
    ProviderContainer& m_container;
    std::optional<Json> m_overview;
    std::optional<QString> m_error;
    bool m_loading = false;
    int m_sequence = 0;
    AliveToken m_alive;
};

// The usage statistics screen's state: the period (7, 30 or 90 days), the chosen counter, the figures of the
// last good answer (kept while a new load runs and after it fails) and the last failure. Only the newest
// load writes.
class StatsFlow : public QObject {
    Q_OBJECT
public:
    explicit StatsFlow(ProviderContainer& container, QObject* parent = nullptr);

    int period() const { return m_period; }
    const QString& selectedKey() const { return m_key; }
    const std::optional<AdminStats>& stats() const { return m_stats; }
    const std::optional<QString>& error() const { return m_error; }
    bool isLoading() const { return m_loading; }

    QCoro::Task<> load();
    // Another period: loads again.
    QCoro::Task<> setPeriod(int days);
    // Another counter: no new load.
    void select(const QString& key);

signals:
    void changed();

private:
    ProviderContainer& m_container;
    int m_period = 30;
    QString m_key = QStringLiteral("app:open");
    std::optional<AdminStats> m_stats;
    std::optional<QString> m_error;
    bool m_loading = true;
    int m_loads = 0;
    AliveToken m_alive;
};

} // namespace verallo

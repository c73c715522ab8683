/*
 * Runs the panel's reads and actions as coroutines and announces each change of state with
 * changed(), so that widgets can redraw from the getters. Every read follows one pattern: take a
 * liveness watch and a new number, await the repository, then write only if the flow still exists
 * and no later read has started. Failures are logged and kept as friendly text instead of being
 * thrown on. An action goes through the note, the server call and a reload of the list, with the
 * busy flag held throughout.
 */
#include "features/platform_admin/ui/admin_flows.h"

#include "app/errors/friendly_error.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "features/platform_admin/data/platform_admin_repository.h"

#include <QLoggingCategory>

namespace verallo {

namespace {

Q_LOGGING_CATEGORY(lcPlatform, "verallo.platform")

constexpr int kAuditLimit = 150;

} // namespace

AdminListFlow::AdminListFlow(ProviderContainer& container, Load load, bool searchable, QObject* parent)
    : QObject(parent), m_container(container), m_load(std::move(load)), m_searchable(searchable) {}

// The lambdas of the four lists are plain functions that pass on the repository's task. No
// coroutine frame refers to them, so they may be destroyed with the flow while a call runs. This
// one ignores the search text, as audit() does.
AdminListFlow::Load AdminListFlow::reports() {
    return [](const PlatformAdminRepository& repository, QString) {
        return repository.rows(QStringLiteral("admin_list_reports"), Json{{"p_status", "open"}});
    };
}

AdminListFlow::Load AdminListFlow::businesses() {
    return [](const PlatformAdminRepository& repository, QString search) {
        return repository.rows(QStringLiteral("admin_list_businesses"), Json{{"p_search", sstr(search)}});
    };
}

AdminListFlow::Load AdminListFlow::users() {
    return [](const PlatformAdminRepository& repository, QString search) {
        return repository.rows(QStringLiteral("admin_list_users"), Json{{"p_search", sstr(search)}});
    };
}

AdminListFlow::Load AdminListFlow::audit() {
    return [](const PlatformAdminRepository& repository, QString) {
        return repository.rows(QStringLiteral("admin_list_audit"), Json{{"p_limit", kAuditLimit}});
    };
}

QCoro::Task<> AdminListFlow::reload() {
    const AliveToken::Watch alive = m_alive.watch();
    // Numbers the reads: if a second one starts while the first waits, m_sequence goes from 1 to
    // 2, and the first finds 1 != 2 on its return and writes nothing.
    const int sequence = ++m_sequence;
    // Held for the call: the container may drop its own copy meanwhile.
    const std::shared_ptr<PlatformAdminRepository> repository =
        m_container.read(platformAdminRepositoryProvider);
    try {
        std::vector<Json> rows = co_await m_load(*repository, m_search);
        // The order matters: once the flow is gone m_sequence may not be read, so liveness is
        // tested first.
        if (alive.expired() || sequence != m_sequence)
            co_return;
        m_rows = std::move(rows);
        m_error.reset();
    } catch (...) {
        // Uses no member, so it can run before the liveness test; failures of outdated reads are
        // logged as well.
        qCInfo(lcPlatform).noquote() << "platform list not read:" << errorLogText(std::current_exception());
        if (alive.expired() || sequence != m_sequence)
            co_return;
        m_error = friendlyError(std::current_exception());
    }
    emit changed();
}

QCoro::Task<> AdminListFlow::submitSearch(QString text) {
    m_search = text.trimmed();
    co_await reload();
}

QCoro::Task<> AdminListFlow::run(AdminAction action, NoteAsker ask) {
    if (m_busy)
        co_return;
    const AliveToken::Watch alive = m_alive.watch();
    // Set before the note is asked, so the dialog's whole time counts as busy and a second press
    // is turned away above.
    m_busy = true;
    emit changed();
    const std::optional<QString> note = co_await ask(action.dialogTitle, action.noteRequired);
    if (alive.expired())
        co_return;
    // None means cancelled: nothing is sent and the flow just becomes free again. A note that is
    // present but empty still counts as given and is sent.
    if (note) {
        Json params = action.params;
        params["p_note"] = sstr(*note);
        const std::shared_ptr<PlatformAdminRepository> repository =
            m_container.read(platformAdminRepositoryProvider);
        std::optional<QString> failure;
        try {
            co_await repository->act(action.procedure, std::move(params));
        } catch (...) {
            qCInfo(lcPlatform).noquote()
                << "platform action failed:" << errorLogText(std::current_exception());
            failure = friendlyError(std::current_exception());
        }
        if (alive.expired())
            co_return;
        if (failure)
            emit actionFailed(*failure);
        else
            co_await reload();
        // reload() also returns normally when the flow died during it, so liveness is tested again
        // before m_busy is touched.
        if (alive.expired())
            co_return;
    }
    m_busy = false;
    emit changed();
}

AdminOverviewFlow::AdminOverviewFlow(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container) {}

// After a failed first read there is no summary and m_loading is false, so the next call reads
// again. Once a summary is held, a later failure does not cause a new read here.
void AdminOverviewFlow::ensureLoaded() {
    if (m_overview || m_loading)
        return;
    fireAndForget(reload(), lcPlatform(), QStringLiteral("reading the platform summary"));
}

QCoro::Task<> AdminOverviewFlow::reload() {
    const AliveToken::Watch alive = m_alive.watch();
    const int sequence = ++m_sequence;
    m_loading = true;
    emit changed();
    const std::shared_ptr<PlatformAdminRepository> repository =
        m_container.read(platformAdminRepositoryProvider);
    try {
        Json overview = co_await repository->overview();
        // An outdated read leaves without clearing m_loading, because the newer read is still
        // responsible for that flag.
        if (alive.expired() || sequence != m_sequence)
            co_return;
        m_overview = std::move(overview);
        m_error.reset();
    } catch (...) {
        qCInfo(lcPlatform).noquote() << "platform summary not read:"
                                     << errorLogText(std::current_exception());
        if (alive.expired() || sequence != m_sequence)
            co_return;
        m_error = friendlyError(std::current_exception());
    }
    m_loading = false;
    emit changed();
}

// Starts no read; load() has to be called. Until then m_loading is already true, so the state
// counts as loading from the beginning.
StatsFlow::StatsFlow(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container) {}

QCoro::Task<> StatsFlow::load() {
    const AliveToken::Watch alive = m_alive.watch();
    const int load = ++m_loads;
    m_loading = true;
    // The old failure goes as soon as a load starts, whereas the list and the summary keep theirs
    // until a read succeeds. The old figures stay in m_stats.
    m_error.reset();
    emit changed();
    const std::shared_ptr<PlatformAdminRepository> repository =
        m_container.read(platformAdminRepositoryProvider);
    try {
        const Json answer = co_await repository->stats(m_period);
        if (alive.expired() || load != m_loads)
            co_return;
        // Inside the try block, so an exception from the conversion becomes m_error just like a
        // failed call.
        m_stats = AdminStats::fromJson(answer);
    } catch (...) {
        qCInfo(lcPlatform).noquote() << "usage figures not read:" << errorLogText(std::current_exception());
        if (alive.expired() || load != m_loads)
            co_return;
        m_error = friendlyError(std::current_exception());
    }
    m_loading = false;
    emit changed();
}

// Choosing the current period again also loads again, unlike select(), which ignores an unchanged
// key.
QCoro::Task<> StatsFlow::setPeriod(int days) {
    m_period = days;
    co_await load();
}

void StatsFlow::select(const QString& key) {
    if (key == m_key)
        return;
    m_key = key;
    emit changed();
}

} // namespace verallo

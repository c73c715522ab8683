/*
 * Turns the administrators' calls into backend procedure calls and checks the outer shape of each
 * answer that is read, leaving the fields to the callers. The public methods are not coroutines:
 * they hand their arguments to the free functions above them, whose frames hold the backend
 * pointer and their own copies of the arguments. A call under way therefore does not use the
 * repository object, but the backend must live until it ends.
 */
#include "features/platform_admin/data/platform_admin_repository.h"

#include "core/backend/backend_client.h"
#include "core/errors.h"
#include "core/providers.h"

namespace verallo {

namespace {

// One wrong element rejects the whole answer: for [{}, 3] the first row is copied, then the 3
// throws and no partial list is returned. An empty array is a valid answer and gives an empty
// vector.
QCoro::Task<std::vector<Json>> readRows(BackendClient* backend, QString procedure, Json params) {
    const Json answer =
        co_await backend->rpc(procedure, std::move(params)).timeout(PlatformAdminRepository::kListLimit);
    if (!answer.is_array())
        throw FormatException(procedure + QStringLiteral(" did not answer a list"));
    std::vector<Json> rows;
    rows.reserve(answer.size());
    for (const Json& row : answer) {
        if (!row.is_object())
            throw FormatException(procedure + QStringLiteral(" answered a row that is not an object"));
        rows.push_back(row);
    }
    co_return rows;
}

QCoro::Task<Json> readOverview(BackendClient* backend) {
    const Json answer = co_await backend->rpc(QStringLiteral("admin_overview"), Json::object());
    if (!answer.is_object())
        throw FormatException(QStringLiteral("admin_overview did not answer an object"));
    co_return answer;
}

// The answer is dropped, so a failure reaches the caller only as an exception from the call.
QCoro::Task<> send(BackendClient* backend, QString procedure, Json params) {
    co_await backend->rpc(procedure, std::move(params));
}

QCoro::Task<Json> readStats(BackendClient* backend, int days) {
    const Json answer = co_await backend->rpc(QStringLiteral("admin_stats"), Json{{"p_days", days}})
                            .timeout(PlatformAdminRepository::kListLimit);
    if (!answer.is_object())
        throw FormatException(QStringLiteral("admin_stats did not answer an object"));
    co_return answer;
}

} // namespace

QCoro::Task<Json> PlatformAdminRepository::overview() const {
    return readOverview(&m_backend);
}

QCoro::Task<std::vector<Json>> PlatformAdminRepository::rows(QString procedure, Json params) const {
    return readRows(&m_backend, std::move(procedure), std::move(params));
}

QCoro::Task<> PlatformAdminRepository::act(QString procedure, Json params) const {
    return send(&m_backend, std::move(procedure), std::move(params));
}

QCoro::Task<std::vector<Json>> PlatformAdminRepository::feedback(std::optional<QString> kind, int offset,
                                                                 int limit) const {
    Json params{{"p_limit", limit}, {"p_offset", offset}};
    // Without a kind the key is left out altogether, not sent as null or as empty text.
    if (kind)
        params["p_kind"] = sstr(*kind);
    return readRows(&m_backend, QStringLiteral("admin_list_feedback"), std::move(params));
}

QCoro::Task<Json> PlatformAdminRepository::stats(int days) const {
    return readStats(&m_backend, days);
}

const Provider<std::shared_ptr<PlatformAdminRepository>> platformAdminRepositoryProvider{
    "platformAdmin.repository",
    [](Ref& ref) { return std::make_shared<PlatformAdminRepository>(*ref.watch(backendProvider)); }};

} // namespace verallo

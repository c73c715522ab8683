#pragma once

#include "core/json/json.h"
#include "core/state/state.h"
#include "core/time/clock.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace verallo {

class BackendClient;

// The platform administrators' calls to the server, online only: nothing is cached and nothing is queued.
// The server refuses every one of them to anybody who does not run the platform, whatever the app shows.
class PlatformAdminRepository {
public:
    // How long a list read may take.
    static constexpr Millis kListLimit{20000};

    explicit PlatformAdminRepository(BackendClient& backend) : m_backend(backend) {}

    // The platform's counts (`admin_overview`), as the server sent them. No limit of its own.
    QCoro::Task<Json> overview() const;
    // The rows of the list procedure `procedure` called with `params`, within kListLimit; FormatException
    // when the answer is not an array of objects.
    QCoro::Task<std::vector<Json>> rows(QString procedure, Json params) const;
    // One of the administrators' actions (`admin_resolve_report`, `admin_set_business_moderation`,
    // `admin_set_user_suspended`) with exactly `params`; its answer is not read. No limit of its own.
    QCoro::Task<> act(QString procedure, Json params) const;
    // The answer of `admin_list_feedback`: `limit` items from `offset`, of `kind` only when one is given.
    QCoro::Task<std::vector<Json>> feedback(std::optional<QString> kind, int offset, int limit) const;
    // The answer of `admin_stats` for the last `days` days, within kListLimit; FormatException when it is
    // not an object.
    QCoro::Task<Json> stats(int days) const;

private:
    BackendClient& m_backend;
};

extern const Provider<std::shared_ptr<PlatformAdminRepository>> platformAdminRepositoryProvider;

} // namespace verallo

/*
 * Each call is a free coroutine that gets what it needs as arguments, and the repository's methods
 * just start them. A running call therefore does not touch the repository, which may be released
 * meanwhile, and the setting that is stored locally keeps the database alive through its shared
 * pointer. The backend is held by plain pointer and must outlive the calls.
 */
#include "features/shifts/data/shift_repository.h"

#include "core/backend/backend_client.h"
#include "core/database/app_database.h"
#include "core/errors.h"
#include "core/providers.h"
#include "features/shifts/data/shift_keys.h"
#include "features/shifts/data/shift_outbox_kinds.h"

namespace verallo {

namespace {

// The id is mapped when the request is built, so a caller may go on using the device's id after
// the server renamed the shift.
QCoro::Task<Json> fetchSummary(BackendClient* backend, QString businessId, QString shiftId, Millis limit) {
    const Json answer =
        co_await backend
            ->rpc(QStringLiteral("shift_summary"),
                  Json{{"p_business", sstr(businessId)}, {"p_shift", sstr(serverShiftId(shiftId))}})
            .timeout(limit);
    if (!answer.is_object())
        throw FormatException(QStringLiteral("shift summary is not an object"));
    co_return answer;
}

QCoro::Task<> switchRequirement(BackendClient* backend, std::shared_ptr<AppDatabase> db, QString businessId,
                                bool value) {
    // The server comes first: a refusal or a time-out throws here, and the stored value stays as
    // it was.
    co_await backend
        ->rpc(QStringLiteral("set_require_shift"), Json{{"p_business", sstr(businessId)}, {"p_value", value}})
        .timeout(ShiftRepository::kSettingLimit);
    // Stored at once: the selling gate follows even when the setting cannot be read back.
    co_await kv::requireShift(businessId).write(*db, value);
}

// Unlike the shift requirement, this setting leaves nothing in the local database.
QCoro::Task<> switchWithdraw(BackendClient* backend, QString businessId, bool enabled) {
    co_await backend
        ->rpc(QStringLiteral("set_sellers_can_withdraw"),
              Json{{"p_business", sstr(businessId)}, {"p_enabled", enabled}})
        .timeout(ShiftRepository::kSettingLimit);
}

} // namespace

ShiftRepository::ShiftRepository(BackendClient& backend, std::shared_ptr<AppDatabase> db)
    : m_backend(backend), m_db(std::move(db)) {}

QCoro::Task<Json> ShiftRepository::summary(QString businessId, QString shiftId, Millis limit) {
    return fetchSummary(&m_backend, std::move(businessId), std::move(shiftId), limit);
}

QCoro::Task<> ShiftRepository::setRequireShift(QString businessId, bool value) {
    return switchRequirement(&m_backend, m_db, std::move(businessId), value);
}

QCoro::Task<> ShiftRepository::setSellersCanWithdraw(QString businessId, bool enabled) {
    return switchWithdraw(&m_backend, std::move(businessId), enabled);
}

// Both dependencies are watched, so a new backend or database leads to a new repository.
const Provider<std::shared_ptr<ShiftRepository>> shiftRepositoryProvider{
    "shiftRepository", [](Ref& ref) {
        return std::make_shared<ShiftRepository>(*ref.watch(backendProvider), ref.watch(databaseProvider));
    }};

} // namespace verallo

#include "features/shifts/data/shift_gate.h"

#include "core/database/app_database.h"
#include "core/json/json.h"
#include "core/logging/log.h"
#include "core/providers.h"
#include "features/shifts/data/shift_keys.h"
#include "features/team/data/team_services.h"

namespace verallo {

namespace {

// The kept copy is {"id", "started", "opening", "extra"}; only its id matters here.
std::optional<QString> openShiftId(const QString& kept) {
    if (kept.isEmpty())
        return std::nullopt;
    const Json copy = Json::parse(sstr(kept), nullptr, false);
    if (!copy.is_object() || !copy.contains("id") || !copy["id"].is_string())
        return std::nullopt;
    return qstr(copy["id"].get<std::string>());
}

QCoro::Task<std::optional<QString>> readOpenShift(std::shared_ptr<AppDatabase> db, SettingKey<QString> key) {
    try {
        co_return openShiftId(co_await key.read(*db));
    } catch (...) {
        qCWarning(lcDatabase) << "The kept shift could not be read:"
                              << errorLogText(std::current_exception());
    }
    co_return std::nullopt;
}

} // namespace

const FutureProvider<std::optional<QString>> shiftProvider{
    "shift", [](Ref& ref) -> QCoro::Task<std::optional<QString>> {
        const auto membership = ref.watch(membershipProvider);
        const std::optional<QString> userId = ref.watch(currentUserIdProvider);
        if (!membership.hasValue() || !*membership.valueOrNull() || !userId)
            return detail::readyTask(std::optional<QString>());
        return readOpenShift(ref.watch(databaseProvider),
                             kv::shift((*membership.valueOrNull())->businessId(), *userId));
    }};

const Provider<bool> shiftGateProvider{
    "shiftGate", [](Ref& ref) {
        const auto membership = ref.watch(membershipProvider);
        if (!membership.hasValue() || !*membership.valueOrNull())
            return false;
        if ((*membership.valueOrNull())->isAdmin())
            return false;
        const AsyncValue<bool> required = ref.watch(requireShiftProvider);
        if (!required.hasValue() || required.hasError() || !*required.valueOrNull())
            return false;
        const auto shift = ref.watch(shiftProvider);
        return shift.hasValue() && !shift.hasError() && !shift.valueOrNull()->has_value();
    }};

} // namespace verallo

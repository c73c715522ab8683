/*
 * Decides whether a seller must open a shift before selling. requireShiftProvider waits for the
 * membership, asks the server for the business's rule and stores the answer, so that a later
 * failed request can fall back on it. shiftGateProvider then combines membership, rule and open
 * shift without waiting, and is recomputed when one it watches changes. In the gate, anything
 * still unknown leaves selling open.
 */
#include "features/shifts/data/shift_gate.h"

#include "core/backend/api_query.h"
#include "core/backend/backend_client.h"
#include "core/database/app_database.h"
#include "core/logging/log.h"
#include "core/providers.h"
#include "features/shifts/data/shift_controller.h"
#include "features/shifts/data/shift_keys.h"

namespace verallo {

namespace {

constexpr Millis kSettingsLimit{6000};

// The database and the business id are taken by value because the coroutine needs them after it
// suspends. The container is a plain pointer and must outlive the read.
QCoro::Task<bool> readRequirement(ProviderContainer* container, std::shared_ptr<AppDatabase> db,
                                  QString businessId) {
    const SettingKey<bool> key = kv::requireShift(businessId);
    try {
        BackendClient* backend = container->read(backendProvider);
        const Json row = co_await backend->from(QStringLiteral("businesses"))
                             .select(QStringLiteral("settings"))
                             .eq(QStringLiteral("id"), sstr(businessId))
                             .single()
                             .timeout(kSettingsLimit);
        // Absent or null settings are a valid answer and mean off. Settings of another shape raise
        // instead, which leads to the stored copy without overwriting it.
        const Json settings = row.is_object() ? row.value("settings", Json()) : Json();
        if (!settings.is_null() && !settings.is_object())
            throw FormatException(QStringLiteral("business settings are not an object"));
        // Only the JSON true turns it on: "true" or 1 are not the setting.
        const bool required = settings.is_object() && settings.value("require_shift", Json()) == Json(true);
        // False is stored as well, so switching the rule off replaces an earlier stored "1".
        co_await key.write(*db, required);
        co_return required;
    } catch (...) {
        // Offline or refused: the last stored answer stands.
        qCInfo(lcNetwork).noquote() << "shift rule not fetched:" << errorLogText(std::current_exception());
    }
    // The fallback stands after the handler, not inside it, because C++ does not allow co_await in
    // a catch block.
    try {
        co_return co_await key.read(*db);
    } catch (...) {
        // Nothing known: selling without a shift is allowed.
        qCWarning(lcDatabase).noquote()
            << "shift rule copy unreadable:" << errorLogText(std::current_exception());
    }
    co_return false;
}

} // namespace

const FutureProvider<bool> requireShiftProvider{
    "requireShift", [](Ref& ref) -> QCoro::Task<bool> {
        // Everything needed from ref is taken before the first co_await, so ref is not used once
        // the coroutine has suspended.
        std::shared_ptr<AppDatabase> db = ref.watch(databaseProvider);
        ProviderContainer* container = &ref.container();
        auto membership = ref.watchFuture(membershipProvider);
        std::optional<Membership> member;
        try {
            member = co_await membership;
        } catch (...) {
            // No membership to ask about: nothing is required.
            qCInfo(lcApp).noquote() << "shift rule without a membership:"
                                    << errorLogText(std::current_exception());
        }
        if (!member)
            co_return false;
        co_return co_await readRequirement(container, db, member->businessId());
    }};

const Provider<bool> shiftGateProvider{
    "shiftGate", [](Ref& ref) {
        const auto membership = ref.watch(membershipProvider);
        // The last test looks inside the value: a membership that loaded may still be none. The
        // order matters, since hasValue must hold before the outer optional is dereferenced.
        if (!membership.hasValue() || membership.hasError() || !*membership.valueOrNull())
            return false;
        // Returning here means that, for an administrator, the gate watches neither the rule nor
        // the shift.
        if ((*membership.valueOrNull())->isAdmin())
            return false;
        const AsyncValue<bool> required = ref.watch(requireShiftProvider);
        if (!required.hasValue() || required.hasError() || !*required.valueOrNull())
            return false;
        const auto shift = ref.watch(shiftProvider);
        // There are two layers of optional: the outer one says the shift is known, the inner one
        // whether a shift is open. Only a known value with an empty inner layer closes the gate.
        return shift.hasValue() && !shift.hasError() && !shift.valueOrNull()->has_value();
    }};

} // namespace verallo

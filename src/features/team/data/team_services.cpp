#include "features/team/data/team_services.h"

#include "core/backend/backend_client.h"
#include "core/database/app_database.h"
#include "core/database/key_value_keys.h"
#include "core/errors.h"
#include "core/providers.h"
#include "core/time/clock.h"

#include <QPointer>

namespace verallo {

namespace {

constexpr Millis kRedeemLimit{15000};
constexpr Millis kSettingsLimit{15000};

QCoro::Task<> redeem(ProviderContainer* container, BackendClient* backend, std::shared_ptr<AppDatabase> db) {
    std::optional<QString> code, name;
    try {
        code = co_await db->getValue(kv::pendingInvite);
        name = co_await db->getValue(kv::pendingInviteName);
    } catch (...) {
        co_return;
    }
    if (!code || code->isEmpty())
        co_return;
    QString failure;
    bool redeemed = false;
    try {
        co_await backend
            ->rpc(QStringLiteral("redeem_invite"),
                  Json{{"p_code", sstr(*code)}, {"p_name", sstr(name.value_or(QString()))}})
            .timeout(kRedeemLimit);
        redeemed = true;
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    try {
        if (redeemed) {
            co_await db->setValue(kv::pendingInvite, QString());
            co_await db->setValue(kv::pendingInviteName, QString());
            container->invalidate(membershipProvider);
        } else if (failure.contains(QStringLiteral("INVITE_INVALID"))) {
            co_await db->setValue(kv::pendingInvite, QString());
        }
    } catch (...) {
    }
}

QCoro::Task<bool> readRequireShift(BackendClient* backend, std::shared_ptr<AppDatabase> db,
                                   QString businessId) {
    const QString key = kv::requireShiftPrefix + businessId;
    try {
        const Json row = co_await backend->from(QStringLiteral("businesses"))
                             .select(QStringLiteral("settings"))
                             .eq(QStringLiteral("id"), sstr(businessId))
                             .single()
                             .timeout(kSettingsLimit);
        const Json settings = row.is_object() ? row.value("settings", Json::object()) : Json::object();
        const bool required =
            settings.is_object() && settings.value("require_shift", Json(false)) == Json(true);
        try {
            co_await db->setValue(key, required ? QStringLiteral("1") : QStringLiteral("0"));
        } catch (...) {
        }
        co_return required;
    } catch (...) {
    }
    std::optional<QString> kept;
    try {
        kept = co_await db->getValue(key);
    } catch (...) {
    }
    co_return kept == QStringLiteral("1");
}

} // namespace

QCoro::Task<> redeemPendingInvite(ProviderContainer& container) {
    std::optional<QString> userId;
    BackendClient* backend = nullptr;
    std::shared_ptr<AppDatabase> db;
    try {
        userId = container.read(currentUserIdProvider);
        backend = container.read(backendProvider);
        db = container.read(databaseProvider);
    } catch (...) {
        co_return;
    }
    if (!userId)
        co_return;
    co_await redeem(&container, backend, db);
}

const FutureProvider<bool> requireShiftProvider{"requireShift", [](Ref& ref) -> QCoro::Task<bool> {
                                                    const auto membership = ref.watch(membershipProvider);
                                                    if (!membership.hasValue() || !membership.value())
                                                        return detail::readyTask(false);
                                                    return readRequireShift(ref.watch(backendProvider),
                                                                            ref.watch(databaseProvider),
                                                                            membership.value()->businessId());
                                                }};

const Provider<bool> salaryReminderProvider{"salaryReminder", [](Ref&) { return false; }};

} // namespace verallo

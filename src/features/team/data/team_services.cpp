#include "features/team/data/team_services.h"

#include "core/backend/backend_client.h"
#include "core/database/app_database.h"
#include "core/errors.h"
#include "core/logging/log.h"
#include "core/providers.h"
#include "core/time/clock.h"
#include "features/team/team_keys.h"

#include <QPointer>

namespace verallo {

namespace {

constexpr Millis kRedeemLimit{15000};
constexpr Millis kSettingsLimit{15000};

QCoro::Task<> redeem(ProviderContainer* container, BackendClient* backend, std::shared_ptr<AppDatabase> db) {
    std::optional<QString> code, name;
    try {
        code = co_await db->getValue(kv::pendingInvite.name());
        name = co_await db->getValue(kv::pendingInviteName.name());
    } catch (...) {
        // The code stays stored for the next sign-in.
        qCWarning(lcDatabase).noquote()
            << "pending invitation unreadable:" << errorLogText(std::current_exception());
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
            co_await db->setValue(kv::pendingInvite.name(), QString());
            co_await db->setValue(kv::pendingInviteName.name(), QString());
            container->invalidate(membershipProvider);
        } else if (failure.contains(QStringLiteral("INVITE_INVALID"))) {
            co_await db->setValue(kv::pendingInvite.name(), QString());
        }
    } catch (...) {
        // At worst the redeemed code is tried once more at the next sign-in, and refused then.
        qCWarning(lcDatabase).noquote()
            << "pending invitation not cleared:" << errorLogText(std::current_exception());
    }
}

QCoro::Task<bool> readRequireShift(BackendClient* backend, std::shared_ptr<AppDatabase> db,
                                   QString businessId) {
    const QString key = kv::requireShift(businessId).name();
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
            // The fresh answer stands; only an offline start misses it.
            qCWarning(lcDatabase).noquote()
                << "shift rule copy not stored:" << errorLogText(std::current_exception());
        }
        co_return required;
    } catch (...) {
        // Offline or refused: the stored rule answers below.
        qCInfo(lcNetwork).noquote() << "shift rule not fetched:" << errorLogText(std::current_exception());
    }
    std::optional<QString> kept;
    try {
        kept = co_await db->getValue(key);
    } catch (...) {
        // No rule known: selling without a shift is allowed.
        qCWarning(lcDatabase).noquote()
            << "shift rule copy unreadable:" << errorLogText(std::current_exception());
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
        // Nobody to remind: the reminders wait for the next start.
        qCWarning(lcApp).noquote() << "salary reminders not set up:"
                                   << errorLogText(std::current_exception());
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

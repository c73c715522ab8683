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

const Provider<bool> salaryReminderProvider{"salaryReminder", [](Ref&) { return false; }};

} // namespace verallo

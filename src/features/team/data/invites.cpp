/*
 * Creates, looks up and redeems invitations through server calls that share one time limit. For a
 * kept code, redeemPendingInvite makes sure a user is signed in and collects the database and the
 * redeemer; redeemKept then reads the code, redeems it and clears the store according to the
 * outcome. InviteRedeemer stands between its callers and callRedeem, remembering running calls and
 * redeemed codes for one user.
 */
#include "features/team/data/invites.h"

#include "app/app_keys.h"
#include "core/backend/backend_client.h"
#include "core/database/app_database.h"
#include "core/errors.h"
#include "core/logging/log.h"
#include "core/providers.h"
#include "features/team/data/invite_codes.h"
#include "features/team/team_keys.h"

#include <QLoggingCategory>

namespace verallo {

namespace {

Q_LOGGING_CATEGORY(lcInvites, "verallo.team.invites")

QCoro::Task<> callRedeem(BackendClient* backend, QString code, std::optional<QString> name) {
    co_await backend
        ->rpc(QStringLiteral("redeem_invite"),
              Json{{"p_code", sstr(code)}, {"p_name", name ? Json(sstr(*name)) : Json(nullptr)}})
        .timeout(kInviteCallLimit);
}

// The shared pointers keep the database and the redeemer alive across the waits, even if the
// provider makes a new redeemer meanwhile. The container is a plain pointer and has to outlive the
// task.
QCoro::Task<> redeemKept(ProviderContainer* container, std::shared_ptr<AppDatabase> db,
                         std::shared_ptr<InviteRedeemer> redeemer) {
    std::optional<QString> code, name;
    try {
        code = co_await db->getValue(kv::pendingInvite.name());
        if (!code || code->isEmpty())
            co_return;
        name = co_await db->getValue(kv::pendingInviteName.name());
    } catch (...) {
        // The code stays stored for the next sign-in.
        qCWarning(lcInvites).noquote()
            << "kept invitation unreadable:" << errorLogText(std::current_exception());
        co_return;
    }
    std::exception_ptr failure;
    try {
        // Normalised here because the redeemer uses the text as its key: two spellings of one code
        // would otherwise count as two codes.
        co_await redeemer->redeem(normalizeInviteCode(*code), name);
    } catch (...) {
        // C++ allows no co_await inside a catch block, so the failure is kept and the database
        // writes it calls for come later.
        failure = std::current_exception();
        qCInfo(lcInvites).noquote() << "kept invitation not redeemed:" << errorLogText(failure);
    }
    const bool refused = failure && errorSearchText(failure).contains(QStringLiteral("INVITE_INVALID"));
    try {
        if (!failure) {
            // An empty text stands for no code, as the check after reading shows. The code goes
            // first: if the second write fails, only a name is left, and the next run stops before
            // reading it.
            co_await db->setValue(kv::pendingInvite.name(), QString());
            co_await db->setValue(kv::pendingInviteName.name(), QString());
        } else if (refused) {
            co_await db->setValue(kv::pendingInvite.name(), QString());
        }
    } catch (...) {
        // At worst the code is tried once more at the next sign-in, and refused then.
        qCWarning(lcInvites).noquote()
            << "kept invitation not cleared:" << errorLogText(std::current_exception());
    }
    // This also runs when clearing the store failed, since the server has settled the redemption
    // by then.
    if (!failure || refused)
        container->invalidate(membershipProvider);
}

} // namespace

QCoro::Task<QString> createInvite(BackendClient& backend, QString businessId, bool discount) {
    const Json answer =
        co_await backend
            .rpc(QStringLiteral("create_invite"), Json{{"p_business", sstr(businessId)},
                                                       {"p_days", 7},
                                                       {"p_permissions", Json{{"discount", discount}}}})
            .timeout(kInviteCallLimit);
    const auto code = answer.is_object() ? answer.find("code") : answer.end();
    // The order of the tests matters: the iterator is dereferenced only once it is known to point
    // at an entry.
    if (!answer.is_object() || code == answer.end() || !code->is_string() || code->get<std::string>().empty())
        throw FormatException(QStringLiteral("create_invite answered without a code"));
    co_return qstr(code->get<std::string>());
}

QCoro::Task<std::optional<QString>> inviteName(BackendClient& backend, QString code) {
    const Json answer =
        co_await backend.rpc(QStringLiteral("invite_info"), Json{{"p_code", sstr(normalizeInviteCode(code))}})
            .timeout(kInviteCallLimit);
    if (answer.is_null())
        co_return std::nullopt;
    if (!answer.is_string())
        throw FormatException(QStringLiteral("invite_info answered neither a name nor null"));
    co_return qstr(answer.get<std::string>());
}

// Looks among the redeemed codes, then among the running calls, and starts a call only if neither
// has the code. `code` has to arrive normalised, because it is the key of both and is sent as it
// is.
SharedFuture<void> InviteRedeemer::redeem(const QString& code, std::optional<QString> name) {
    if (m_redeemed.contains(code)) {
        Promise<void> done;
        done.complete();
        return done.future();
    }
    if (auto it = m_inFlight.find(code); it != m_inFlight.end())
        return it->second;
    SharedFuture<void> call = SharedFuture<void>::start(callRedeem(&m_backend, code, std::move(name)));
    // Entered before the callback is attached, so that a callback which runs at once still finds
    // its entry.
    m_inFlight.emplace(code, call);
    // m_alive dies with the redeemer, so a call that ends later sees the expired pointer and does
    // not touch `this`.
    std::weak_ptr<int> alive = m_alive;
    call.onComplete([this, alive, code] {
        if (alive.expired())
            return;
        const auto done = m_inFlight.find(code);
        if (done == m_inFlight.end())
            return;
        // A failed code is not remembered, so it can be tried again. Its entry is removed below
        // either way; otherwise later callers would join the finished failure.
        if (!done->second.hasError())
            m_redeemed.insert(code);
        m_inFlight.erase(done);
    });
    return call;
}

bool InviteRedeemer::inFlight(const QString& code) const {
    return m_inFlight.find(code) != m_inFlight.end();
}

const Provider<std::shared_ptr<InviteRedeemer>> inviteRedeemerProvider{
    "team.inviteRedeemer", [](Ref& ref) {
        // The id is not used. Watching it gives each user a fresh redeemer, so codes redeemed by
        // one user are not answered as done for the next.
        ref.watch(currentUserIdProvider);
        return std::make_shared<InviteRedeemer>(*ref.watch(backendProvider));
    }};

QCoro::Task<> redeemPendingInvite(ProviderContainer& container) {
    std::shared_ptr<AppDatabase> db;
    std::shared_ptr<InviteRedeemer> redeemer;
    try {
        if (!container.read(currentUserIdProvider))
            co_return;
        db = container.read(databaseProvider);
        redeemer = container.read(inviteRedeemerProvider);
    } catch (...) {
        // Nothing to redeem with in this run: the code waits for the next one.
        qCWarning(lcInvites).noquote()
            << "kept invitation not redeemed:" << errorLogText(std::current_exception());
        co_return;
    }
    co_await redeemKept(&container, std::move(db), std::move(redeemer));
}

} // namespace verallo

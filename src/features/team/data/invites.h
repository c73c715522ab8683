#pragma once

#include "core/async/shared_future.h"
#include "core/state/state.h"
#include "core/time/clock.h"

#include <QCoroTask>
#include <QSet>
#include <QString>

#include <map>
#include <memory>
#include <optional>

namespace verallo {

class BackendClient;

// How long an invitation call may take before the user gets the screen back: creating one, looking one up
// and redeeming one.
inline constexpr Millis kInviteCallLimit{15000};

// A new invitation of `businessId` for seven days ("create_invite"): its code as the server gave it. The
// seller may give discounts when `discount`. Failures and the time-out raise.
QCoro::Task<QString> createInvite(BackendClient& backend, QString businessId, bool discount);

// The business name of the open invitation `code` ("invite_info" with the normalised code): none when no
// open invitation has that code. Failures, an answer that is neither text nor null, and the time-out raise.
QCoro::Task<std::optional<QString>> inviteName(BackendClient& backend, QString code);

// Redeems invitation codes for one signed-in user, one call per code at a time: a second redemption of a
// code while one is under way joins it, and a code this user has redeemed already answers at once without
// asking the server again (the root redeems a kept code while the join screen may be joining with it).
class InviteRedeemer {
public:
    explicit InviteRedeemer(BackendClient& backend) : m_backend(backend) {}

    // "redeem_invite" with the normalised `code` and `name` (null when none), within kInviteCallLimit.
    // Raises as the call does.
    SharedFuture<void> redeem(const QString& code, std::optional<QString> name);
    bool inFlight(const QString& code) const;

private:
    BackendClient& m_backend;
    std::map<QString, SharedFuture<void>> m_inFlight;
    QSet<QString> m_redeemed;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

// The redeemer of the signed-in user; made again when the user changes.
extern const Provider<std::shared_ptr<InviteRedeemer>> inviteRedeemerProvider;

// Redeems the invitation kept under "pending_invite" (with the name kept under "pending_invite_name") once a
// user is signed in. Success clears both keys and reads the membership again; a refusal as "INVITE_INVALID"
// clears the code (and reads the membership again: an earlier try whose answer was lost may have joined); any
// other failure keeps both for the next start or sign-in. Silent; never raises.
QCoro::Task<> redeemPendingInvite(ProviderContainer& container);

} // namespace verallo

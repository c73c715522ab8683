/*
 * Holds the state of one invitation and the calls that change it. The lookup, the signed-in flag
 * and the busy flag are written here and announced with changed(), on which a listener reads the
 * getters again. join() does nothing until a lookup has ended in Valid, while remember() has no
 * such condition. The coroutines may outlive the object, so those that write members after an
 * await check the alive token first.
 */
#include "features/team/ui/join_flow.h"

#include "app/app_keys.h"
#include "app/errors/friendly_error.h"
#include "core/async/fire_and_forget.h"
#include "core/backend/backend_client.h"
#include "core/database/app_database.h"
#include "core/errors.h"
#include "core/logging/log.h"
#include "core/providers.h"
#include "features/team/data/invite_codes.h"
#include "features/team/data/invites.h"
#include "features/team/team_keys.h"

#include <QLoggingCategory>

namespace verallo {

namespace {

Q_LOGGING_CATEGORY(lcJoin, "verallo.team.join")

const QString kNameMissing = QStringLiteral("Escribe tu nombre para que el dueño sepa quién eres");

} // namespace

// The lookUp() at the end emits changed() before anyone can have connected to it, so whoever
// creates a flow has to read its state once after connecting.
JoinFlow::JoinFlow(ProviderContainer& container, const QString& routeCode, QObject* parent)
    : QObject(parent), m_container(container), m_code(normalizeInviteCode(routeCode)) {
    m_subscriptions.push_back(container.listen(
        currentUserIdProvider,
        [this](const std::optional<QString>& userId) {
            // Only the step between signed in and signed out counts: going from one user id to
            // another emits nothing.
            if (m_signedIn == userId.has_value())
                return;
            m_signedIn = userId.has_value();
            emit changed();
        },
        true));
    lookUp();
}

void JoinFlow::lookUp() {
    // Numbers the lookups so that a late answer can be told from the current one: the
    // constructor's lookup is 1 and a retry is 2, so an answer of 1 that comes after the retry is
    // dropped in runLookup().
    const int generation = ++m_generation;
    m_name.clear();
    if (!isInviteCode(m_code)) {
        m_lookup = Lookup::Invalid;
        emit changed();
        return;
    }
    m_lookup = Lookup::Loading;
    emit changed();
    fireAndForget(runLookup(generation), lcJoin(), QStringLiteral("looking an invitation up"));
}

QCoro::Task<> JoinFlow::runLookup(int generation) {
    // Taken before the first await, while the flow surely exists.
    const AliveToken::Watch alive = m_alive.watch();
    std::optional<QString> name;
    bool failed = false;
    try {
        name = co_await inviteName(*m_container.read(backendProvider), m_code);
    } catch (...) {
        qCInfo(lcJoin).noquote() << "invitation not looked up:" << errorLogText(std::current_exception());
        failed = true;
    }
    // The token is tested first, as m_generation may be read only while the flow is alive.
    if (alive.expired() || generation != m_generation)
        co_return;
    // Only an exception counts as Failed, which can be retried; an answer without a name means the
    // invitation is Invalid.
    m_lookup = failed ? Lookup::Failed : name ? Lookup::Valid : Lookup::Invalid;
    m_name = name.value_or(QString());
    emit changed();
}

QCoro::Task<JoinFlow::JoinOutcome> JoinFlow::join(QString name) {
    if (m_busy || m_lookup != Lookup::Valid)
        co_return JoinOutcome{};
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        co_return JoinOutcome{JoinOutcome::Kind::NameMissing, kNameMissing};
    // What the rest needs is copied to locals here, since the flow may be destroyed while the
    // redemption runs. The container is kept by pointer, so it must outlive the task.
    const AliveToken::Watch alive = m_alive.watch();
    ProviderContainer* container = &m_container;
    const QString code = m_code;
    const QString business = m_name;
    m_busy = true;
    emit changed();
    std::shared_ptr<InviteRedeemer> redeemer;
    std::exception_ptr failure;
    try {
        redeemer = container->read(inviteRedeemerProvider);
        co_await redeemer->redeem(code, trimmed);
    } catch (...) {
        failure = std::current_exception();
        qCInfo(lcJoin).noquote() << "invitation not redeemed:" << errorLogText(failure);
    }
    // A refusal as used may be this user's own redemption, whose answer was lost on the way (the client may
    // even have sent it again): the membership read again says whether it joined.
    if (failure && errorSearchText(failure).contains(QStringLiteral("INVITE_INVALID"))) {
        // The membership held by the provider may date from before the redemption, so it is
        // dropped before the read.
        container->invalidate(membershipProvider);
        try {
            const std::optional<Membership> membership = co_await container->readFuture(membershipProvider);
            // The name must match the business looked up: a membership in another business leaves
            // the failure standing.
            if (membership && membership->name() == business)
                failure = nullptr;
        } catch (...) {
            qCInfo(lcJoin).noquote() << "membership not read back:" << errorLogText(std::current_exception());
        }
    }
    if (!failure) {
        try {
            co_await container->read(databaseProvider)->setValue(kv::pendingInvite.name(), QString());
        } catch (...) {
            // The kept code, if any, is refused as used at the next sign-in and dropped then.
            qCWarning(lcJoin).noquote()
                << "kept invitation not cleared:" << errorLogText(std::current_exception());
        }
        container->invalidate(membershipProvider);
        co_return JoinOutcome{JoinOutcome::Kind::Joined, {}};
    }
    // This is the only branch that writes members after an await, hence the check; the outcome is
    // returned either way.
    if (!alive.expired()) {
        m_busy = false;
        emit changed();
    }
    co_return JoinOutcome{JoinOutcome::Kind::Failed, friendlyError(failure)};
}

QCoro::Task<> JoinFlow::remember(QString name) {
    const QString trimmed = name.trimmed();
    try {
        // m_container and m_code are used only before the first suspension and `db` is held by a
        // local shared pointer, so this body needs no alive token.
        std::shared_ptr<AppDatabase> db = m_container.read(databaseProvider);
        co_await db->setValue(kv::pendingInvite.name(), m_code);
        co_await db->setValue(kv::pendingInviteName.name(), trimmed);
    } catch (...) {
        // The sign-in screen then shows no invitation; the seller can type the code there.
        qCWarning(lcJoin).noquote() << "invitation not kept:" << errorLogText(std::current_exception());
    }
}

} // namespace verallo

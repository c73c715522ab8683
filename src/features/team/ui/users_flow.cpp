/*
 * Joins the members, their names, the signed-in user and the membership into the rows of the
 * members screen, and sends access and name changes to the team repository. A change in one of
 * those four providers is passed on as changed(), and the rows are then worked out afresh. A
 * successful write invalidates the provider it affects, so the new state comes back through the
 * same listeners. The flow's own state is the set of members whose access change is under way,
 * which marks their rows busy and holds back a second change.
 */
#include "features/team/ui/users_flow.h"

#include "app/errors/friendly_error.h"
#include "core/errors.h"
#include "core/logging/log.h"
#include "core/providers.h"
#include "features/team/data/member_names.h"
#include "features/team/data/team_repository.h"

#include <QLoggingCategory>

namespace verallo {

namespace {

Q_LOGGING_CATEGORY(lcUsers, "verallo.team.users")

std::optional<Membership> requireMembership(ProviderContainer& container) {
    std::optional<Membership> membership = loadedMembership(container);
    // Throwing lets the catch blocks of setActive and rename turn a missing membership into a
    // friendly text, just like a failed call.
    if (!membership)
        throw StateError(QStringLiteral("NOT_A_MEMBER"));
    return membership;
}

} // namespace

UsersFlow::UsersFlow(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container) {
    const auto changes = [this](const auto&) { emit changed(); };
    m_subscriptions.push_back(container.listen(membersProvider, changes));
    m_subscriptions.push_back(container.listen(memberNamesProvider, changes));
    m_subscriptions.push_back(container.listen(currentUserIdProvider, changes));
    m_subscriptions.push_back(container.listen(membershipProvider, changes));
}

// False as well while no membership is loaded, so the administrator's controls wait for it.
bool UsersFlow::isAdmin() const {
    const std::optional<Membership> membership = loadedMembership(m_container);
    return membership && membership->isAdmin();
}

UsersFlow::Content UsersFlow::content() const {
    const AsyncValue<QList<MemberRow>> members = m_container.read(membersProvider);
    // An error is tested first, so it hides an older list even while a new read is under way.
    if (members.hasError())
        return Content::Error;
    if (!members.hasValue())
        return Content::Loading;
    return Content::List;
}

QString UsersFlow::errorText() const {
    const AsyncValue<QList<MemberRow>> members = m_container.read(membersProvider);
    return members.hasError() ? friendlyError(members.error()) : QString();
}

QList<UsersFlow::Line> UsersFlow::lines() const {
    const QList<MemberRow> members =
        m_container.read(membersProvider).valueOrNull().value_or(QList<MemberRow>{});
    // The names come from their own provider: until it has a value the map is empty and the rows
    // show the placeholder title.
    const std::map<QString, QString> names =
        m_container.read(memberNamesProvider).valueOrNull().value_or(std::map<QString, QString>{});
    const std::optional<QString> self = m_container.read(currentUserIdProvider);
    // Only an administrator names members: nobody else is told to tap.
    const QString tap = isAdmin() ? QStringLiteral(" · toca para cambiar el nombre") : QString();
    QList<Line> lines;
    for (const MemberRow& member : members) {
        Line line;
        line.userId = member.userId;
        if (const auto it = names.find(member.userId); it != names.end())
            line.name = it->second;
        // Only the title gets the placeholder. The name stays empty, so the rename dialog does not
        // open with "Vendedor sin nombre" as its text.
        line.title = line.name.isEmpty() ? QStringLiteral("Vendedor sin nombre") : line.name;
        line.subtitle =
            (member.isAdmin() ? QStringLiteral("Administrador") : QStringLiteral("Vendedor")) + tap;
        line.active = member.active;
        line.own = self && *self == member.userId;
        line.busy = m_busy.contains(member.userId);
        lines.append(line);
    }
    return lines;
}

void UsersFlow::reload() {
    m_container.invalidate(membersProvider);
}

QCoro::Task<std::optional<QString>> UsersFlow::setActive(QString userId, bool active) {
    if (m_busy.contains(userId))
        co_return std::nullopt;
    const AliveToken::Watch alive = m_alive.watch();
    ProviderContainer* container = &m_container;
    // Marked and announced before the first wait, so that the row is already busy when control
    // returns to the caller.
    m_busy.insert(userId);
    emit changed();
    std::optional<QString> failure;
    try {
        const std::optional<Membership> membership = requireMembership(*container);
        co_await container->read(teamRepositoryProvider)
            ->setMemberActive(membership->businessId(), userId, active);
        container->invalidate(membersProvider);
    } catch (...) {
        qCInfo(lcUsers).noquote() << "member access not changed:" << errorLogText(std::current_exception());
        failure = friendlyError(std::current_exception());
    }
    // Reached after success and failure alike, so a member cannot stay busy. If the flow is gone,
    // its set went with it and must not be touched.
    if (!alive.expired()) {
        m_busy.remove(userId);
        emit changed();
    }
    co_return failure;
}

QCoro::Task<std::optional<QString>> UsersFlow::rename(QString userId, QString name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        co_return std::nullopt;
    ProviderContainer* container = &m_container;
    try {
        const std::optional<Membership> membership = requireMembership(*container);
        // The name is cut after trimming, so outer blanks do not use up the limit: three spaces
        // followed by 60 letters keep all 60 letters.
        co_await container->read(teamRepositoryProvider)
            ->setMemberName(membership->businessId(), userId, trimmed.left(kNameLimit));
        container->invalidate(memberNamesProvider);
    } catch (...) {
        qCInfo(lcUsers).noquote() << "member not renamed:" << errorLogText(std::current_exception());
        co_return friendlyError(std::current_exception());
    }
    co_return std::nullopt;
}

} // namespace verallo

#pragma once

#include "core/async/alive_token.h"
#include "core/state/state.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace verallo {

// What the members screen shows and does, without widgets: the members of the business with their names,
// pausing or resuming one, and naming one. It keeps nothing the providers do not hold: every change is
// followed by reading the changed data again. It makes no role check of its own; the server refuses what
// the user may not do.
class UsersFlow : public QObject {
    Q_OBJECT
public:
    static constexpr int kNameLimit = 60;

    enum class Content { Loading, Error, List };

    struct Line {
        QString userId;
        // The name the team knows, empty when the profile has none.
        QString name;
        QString title;
        QString subtitle;
        bool active = true;
        // The signed-in user's own row: its switch cannot be changed.
        bool own = false;
        // A change of its access is being sent.
        bool busy = false;
        bool operator==(const Line&) const = default;
    };

    explicit UsersFlow(ProviderContainer& container, QObject* parent = nullptr);

    ProviderContainer& container() const { return m_container; }
    // Whether the user runs the business: only then does the screen offer inviting, pausing and naming
    // (the server refuses them from anybody else all the same).
    bool isAdmin() const;
    Content content() const;
    // The friendly text of a failed read.
    QString errorText() const;
    QList<Line> lines() const;

    // Reads the list again (the pull to refresh).
    void reload();
    // Gives or takes away a member's access: the friendly text of a failure, none on success (the list is
    // then read again) or while that member's change is already under way.
    QCoro::Task<std::optional<QString>> setActive(QString userId, bool active);
    // Names a member with the trimmed `name`: a blank name does nothing. The friendly text of a failure, or
    // none; on success every list of member names is read again.
    QCoro::Task<std::optional<QString>> rename(QString userId, QString name);

signals:
    void changed();

private:
    ProviderContainer& m_container;
    QSet<QString> m_busy;
    std::vector<ProviderSubscription> m_subscriptions;
    AliveToken m_alive;
};

} // namespace verallo

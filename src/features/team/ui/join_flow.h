#pragma once

#include "core/async/alive_token.h"
#include "core/state/state.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace verallo {

// What the join screen does, without widgets: it looks the invitation up once (again on "Reintentar"),
// follows whether a user is signed in, joins the business with the typed name, or keeps the code and the
// name for after the sign-in. The code from the address is normalised before any use: nothing else of it
// reaches the server or the screen.
class JoinFlow : public QObject {
    Q_OBJECT
public:
    enum class Lookup { Loading, Failed, Invalid, Valid };

    struct JoinOutcome {
        enum class Kind { NameMissing, Joined, Failed, Ignored };
        Kind kind = Kind::Ignored;
        // The text to show for NameMissing and Failed.
        QString message;
    };

    JoinFlow(ProviderContainer& container, const QString& routeCode, QObject* parent = nullptr);

    ProviderContainer& container() const { return m_container; }
    const QString& code() const { return m_code; }
    Lookup lookup() const { return m_lookup; }
    // The business of a valid invitation.
    const QString& businessName() const { return m_name; }
    bool signedIn() const { return m_signedIn; }
    bool isBusy() const { return m_busy; }

    // Starts the lookup again ("Reintentar"); a code of the wrong shape is invalid without asking the server.
    void lookUp();

    // "Unirme a …": redeems the code with the trimmed `name`. A blank name is NameMissing without a call.
    // On success the kept code is cleared and the membership read again; busy stays set, since the screen is
    // left. A redemption of this code already under way (the root's) is joined rather than sent again.
    QCoro::Task<JoinOutcome> join(QString name);

    // Keeps the code and the trimmed `name` for the sign-in that follows ("Ya tengo cuenta", "Crear mi cuenta
    // y unirme").
    QCoro::Task<> remember(QString name);

signals:
    void changed();

private:
    QCoro::Task<> runLookup(int generation);

    ProviderContainer& m_container;
    QString m_code;
    Lookup m_lookup = Lookup::Loading;
    QString m_name;
    bool m_signedIn = false;
    bool m_busy = false;
    int m_generation = 0;
    std::vector<ProviderSubscription> m_subscriptions;
    AliveToken m_alive;
};

} // namespace verallo

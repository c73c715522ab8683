#pragma once

#include "core/providers.h"
#include "core/state/state.h"
#include "core/time/spanish_dates.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace verallo {

// The change signal of a person's page flow, without the person's type.
class PartyPageFlow : public QObject {
    Q_OBJECT
signals:
    void changed();

protected:
    explicit PartyPageFlow(QObject* parent) : QObject(parent) {}
};

// What the flow of a person's page (a customer, a supplier) shares: the record with the page's id from the
// list of `list`, the role, the phone and the last purchase. A flow follows its own providers too and reads
// them in read(), after readPerson().
template <class Party> class PartyPageFlowOf : public PartyPageFlow {
public:
    ProviderContainer& container() const { return m_container; }
    bool isAdmin() const { return m_admin; }
    // The trimmed phone; empty without one.
    QString phone() const { return m_party ? m_party->phone().trimmed() : QString(); }
    // "Última compra: d MMM yyyy"; none without a purchase.
    std::optional<QString> lastPurchaseText() const {
        if (!m_party || !m_party->lastPurchaseAt())
            return std::nullopt;
        return QStringLiteral("Última compra: ") +
               spanishShortDate(m_party->lastPurchaseAt()->toLocalTime().date());
    }

protected:
    // Follows the membership and the list; read() is called on their changes.
    PartyPageFlowOf(ProviderContainer& container, QString id, const FutureProvider<QList<Party>>& list,
                    QObject* parent)
        : PartyPageFlow(parent), m_container(container), m_id(std::move(id)), m_list(list) {
        follow(container.listen(membershipProvider, [this](const auto&) { read(); }));
        follow(container.listen(list, [this](const auto&) { read(); }));
    }

    // Reads everything the page shows and tells.
    virtual void read() = 0;
    // Takes the role and the record with the page's id (none while the list loads, when it failed or without
    // the person); gives the membership it read.
    std::optional<Membership> readPerson() {
        const std::optional<Membership> membership = loadedMembership(m_container);
        m_admin = membership && membership->isAdmin();
        m_party.reset();
        if (const auto people = m_container.read(m_list).valueOrNull())
            for (const Party& party : *people)
                if (party.id() == m_id) {
                    m_party = party;
                    break;
                }
        return membership;
    }
    // Reads the list again.
    void refreshPerson() { m_container.invalidate(m_list); }
    void follow(ProviderSubscription subscription) { m_subscriptions.push_back(std::move(subscription)); }

    ProviderContainer& m_container;
    const QString m_id;
    std::optional<Party> m_party;

private:
    const FutureProvider<QList<Party>>& m_list;
    bool m_admin = false;
    std::vector<ProviderSubscription> m_subscriptions;
};

} // namespace verallo

#pragma once

#include "core/state/state.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace verallo {

// The one search of the shop's people (customers, suppliers), on their screens and pickers alike: the trimmed
// `search`, folded, found in the folded name, or as typed found in the phone. Everybody passes a search that
// folds to nothing.
bool matchesPartySearch(const QString& name, const QString& phone, const QString& search);

// The parties of `list` (anything with name() and phone()) that pass `search`, in the list's order.
template <class Party> QList<Party> partiesMatching(const QList<Party>& list, const QString& search) {
    QList<Party> found;
    for (const Party& party : list)
        if (matchesPartySearch(party.name(), party.phone(), search))
            found.append(party);
    return found;
}

// A list of people as a screen searches it, without the list's type: the search typed (kept trimmed) and the
// change signal. PartySearchFlowOf holds the list.
class PartySearchFlow : public QObject {
    Q_OBJECT
public:
    // What the list part shows.
    enum class Content { Loading, Error, Empty, List };

    ProviderContainer& container() const { return m_container; }
    const QString& search() const { return m_search; }
    void setSearch(const QString& text);
    // "Sin resultados para "<búsqueda>"".
    QString noMatchText() const;

signals:
    // The list, the search or what a flow adds to them changed.
    void changed();

protected:
    PartySearchFlow(ProviderContainer& container, QObject* parent);

    // Takes the search into what is shown.
    virtual void filter() = 0;
    void follow(ProviderSubscription subscription) { m_subscriptions.push_back(std::move(subscription)); }

private:
    ProviderContainer& m_container;
    QString m_search;
    std::vector<ProviderSubscription> m_subscriptions;
};

// The list of `provider` searched: the list as it stands and those who pass the search. A flow that needs
// more than the list follows more providers and calls read() on their changes.
template <class Party> class PartySearchFlowOf : public PartySearchFlow {
public:
    const AsyncValue<QList<Party>>& book() const { return m_book; }
    // Those who pass the search, in the list's order.
    const QList<Party>& visible() const { return m_visible; }
    // Empty: the list has nobody at all (whatever the search).
    Content content() const {
        return m_book.when(
            [](const QList<Party>& list) { return list.isEmpty() ? Content::Empty : Content::List; },
            [] { return Content::Loading; }, [](std::exception_ptr) { return Content::Error; });
    }
    // "Sin resultados para "<búsqueda>"" when a search hides everybody of a list that has people; none
    // otherwise.
    std::optional<QString> noMatch() const {
        if (content() != Content::List || !m_visible.isEmpty())
            return std::nullopt;
        return noMatchText();
    }
    // What a picker says with nobody to show: the failure, the no-match text for a search, else `emptyList`.
    QString pickerMessage(const QString& emptyList) const {
        if (content() == Content::Error)
            return QStringLiteral("Aquí hace falta internet.\nConéctate y vuelve a intentar.");
        return search().isEmpty() ? emptyList : noMatchText();
    }
    // Reads the list again (the pull to refresh).
    void refresh() { container().invalidate(m_provider); }

protected:
    // Follows the list and takes it as it stands, without telling.
    PartySearchFlowOf(ProviderContainer& container, const FutureProvider<QList<Party>>& provider,
                      QObject* parent)
        : PartySearchFlow(container, parent), m_provider(provider) {
        follow(container.listen(provider, [this](const auto&) { read(); }));
        m_book = container.read(provider);
        filter();
    }

    // Reads the list again, takes what the flow adds, and tells.
    void read() {
        m_book = container().read(m_provider);
        filter();
        readMore();
        emit changed();
    }
    // What a flow takes from the providers besides the list, before `changed`.
    virtual void readMore() {}

private:
    void filter() override {
        m_visible = partiesMatching(m_book.valueOrNull().value_or(QList<Party>{}), search());
    }

    const FutureProvider<QList<Party>>& m_provider;
    AsyncValue<QList<Party>> m_book = AsyncValue<QList<Party>>::loading();
    QList<Party> m_visible;
};

} // namespace verallo

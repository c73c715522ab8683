/*
 * Decides who passes a search and keeps the typed text. A new search is stored first, then
 * filter() rebuilds what is shown, then listeners are told.
 */
#include "features/parties/data/party_search_flow.h"

#include "core/text/normalize.h"

namespace verallo {

bool matchesPartySearch(const QString& name, const QString& phone, const QString& search) {
    const QString typed = search.trimmed();
    const QString folded = normalizeText(typed);
    if (folded.isEmpty())
        return true;
    // The phone is compared with the unfolded text, so spaces and dashes inside it must match.
    return normalizeText(name).contains(folded) || phone.contains(typed);
}

PartySearchFlow::PartySearchFlow(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container) {}

void PartySearchFlow::setSearch(const QString& text) {
    const QString trimmed = text.trimmed();
    // Adding only outer spaces neither filters nor tells again.
    if (trimmed == m_search)
        return;
    m_search = trimmed;
    filter();
    emit changed();
}

QString PartySearchFlow::noMatchText() const {
    return QStringLiteral("Sin resultados para \"%1\"").arg(m_search);
}

} // namespace verallo

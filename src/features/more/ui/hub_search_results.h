#pragma once

#include "features/more/data/more_search.h"

#include <QWidget>

namespace verallo {

class EmptyState;
class KeyButton;
class ProviderContainer;

// What the hub shows while searching: for a seller the line naming the tools only the administrator sees,
// then the matching entries, or an empty state with a way to the help.
class HubSearchResults : public QWidget {
    Q_OBJECT
public:
    HubSearchResults(ProviderContainer& container, HubSearch search, QWidget* parent = nullptr);

    const HubSearch& search() const { return m_search; }
    // Null when nothing matched.
    QWidget* resultList() const { return m_list; }
    // Null when something matched.
    EmptyState* emptyState() const { return m_empty; }
    KeyButton* helpButton() const { return m_help; }

private:
    HubSearch m_search;
    QWidget* m_list = nullptr;
    EmptyState* m_empty = nullptr;
    KeyButton* m_help = nullptr;
};

} // namespace verallo

#pragma once

#include "app/ui/key_card.h"
#include "features/more/data/hub_board.h"

class QPushButton;

namespace verallo {

class ProviderContainer;

// A card of the wide hub: the tinted icon and title, the "Más opciones (N)" button of a group with further
// entries, then the compact rows, each after a thin divider.
class HubBoardCard : public KeyCard {
    Q_OBJECT
public:
    HubBoardCard(ProviderContainer& container, BoardCard card, QWidget* parent = nullptr);

    const BoardCard& card() const { return m_card; }
    // Null when the group has no further entries.
    QPushButton* moreButton() const { return m_more; }

private:
    BoardCard m_card;
    QPushButton* m_more = nullptr;
};

} // namespace verallo

#pragma once

#include "features/more/data/hub_menu.h"

#include <QList>
#include <QString>

namespace verallo {

// One card of the wide hub: a titled list of compact rows, and for a group with further entries a button
// to its page.
struct BoardCard {
    QString id;
    QString title;
    VrIcon icon;
    Tint tint = Tint::Blue;
    QList<MenuEntry> rows;
    // How many entries only the group page lists; the header's "Más opciones (N)" button when above 0.
    int furtherCount = 0;

    // What the card weighs in the column balance: its rows plus its header.
    int weight() const { return int(rows.size()) + 1; }
    // The page its "Más opciones" button opens.
    QString groupPage() const { return groupRoute(id); }
    bool operator==(const BoardCard&) const = default;
};

// The cards of the wide hub in order: "Lo esencial" in simple mode, the business group, "Mis números", the
// team group for administrators, then the customers, money and reports groups.
QList<BoardCard> boardCards(const HubAccess& access, bool basic);

// The board's two columns. The right one always starts with the data-status tile, which is not a card and
// weighs nothing.
struct BoardColumns {
    QList<BoardCard> left;
    QList<BoardCard> right;
    bool operator==(const BoardColumns&) const = default;
};

// Deals the cards in order, each to the lighter column; a tie goes left.
BoardColumns balanceColumns(const QList<BoardCard>& cards);

} // namespace verallo

/*
 * Turns the menu's groups into the cards of the wide hub and deals them into two columns. Rows
 * come from the menu functions, so access rules are mostly applied there; the choice of cards and
 * their order is made here.
 */
#include "features/more/data/hub_board.h"

#include "features/more/data/hub_icons.h"

namespace verallo {

namespace {

// Only the main entries become rows; the further ones are just counted. An id unknown to the menu
// gives an empty title and no rows.
BoardCard groupCard(const QString& id, VrIcon icon, Tint tint, const HubAccess& access) {
    const GroupEntries entries = groupEntries(id, access);
    return BoardCard{id,           groupTitle(id).value_or(QString()), icon, tint,
                     entries.main, int(entries.further.size())};
}

} // namespace

QList<BoardCard> boardCards(const HubAccess& access, bool basic) {
    QList<BoardCard> cards;
    if (basic)
        cards << BoardCard{QStringLiteral("esencial"),
                           QStringLiteral("Lo esencial"),
                           hub_icons::bolt,
                           Tint::Blue,
                           essentials(access),
                           0};
    cards << groupCard(QStringLiteral("negocio"), hub_icons::store, Tint::Purple, access);
    MenuEntry numbers = numbersRow(access);
    numbers.title = QStringLiteral("Ver mis números");
    cards << BoardCard{QStringLiteral("numeros"),
                       QStringLiteral("Mis números"),
                       hub_icons::chart,
                       Tint::Violet,
                       {numbers},
                       0};
    // The team group's entries ignore the role, so this check is what keeps the card from sellers.
    if (access.isAdmin)
        cards << groupCard(QStringLiteral("equipo"), hub_icons::team, Tint::Teal, access);
    cards << groupCard(QStringLiteral("clientes"), hub_icons::person, Tint::Blue, access)
          << groupCard(QStringLiteral("dinero"), hub_icons::payments, Tint::Violet, access)
          << groupCard(QStringLiteral("reportes"), hub_icons::summary, Tint::Violet, access);
    return cards;
}

BoardColumns balanceColumns(const QList<BoardCard>& cards) {
    BoardColumns columns;
    // For a seller who can't receive goods, outside simple mode, the cards weigh 2, 2, 3, 5 and 2.
    // They go left, right, left, right and left, and both columns end at 7.
    int left = 0;
    int right = 0;
    for (const BoardCard& card : cards) {
        if (left <= right) {
            columns.left << card;
            left += card.weight();
        } else {
            columns.right << card;
            right += card.weight();
        }
    }
    return columns;
}

} // namespace verallo

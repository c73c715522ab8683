/*
 * Builds one card of the hub from a BoardCard: a header with icon, title and an optional button to
 * the group's page, followed by its menu rows. The whole layout is made in the constructor from
 * the stored copy of the card, and later changes to the data need a new widget.
 */
#include "features/more/ui/hub_board_card.h"

#include "app/router/open_location.h"
#include "app/theme/theme.h"
#include "app/ui/rounded_clip.h"
#include "app/ui/text_block.h"
#include "app/ui/tile_icon.h"
#include "features/more/ui/menu_row.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace verallo {

namespace {

QFrame* divider() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    return line;
}

} // namespace

// The base class is initialised before m_card, so card.title is still intact when KeyCard reads
// it. After the move only m_card may be used.
HubBoardCard::HubBoardCard(ProviderContainer& container, BoardCard card, QWidget* parent)
    : KeyCard(new RoundedClip(KeyCard::decorationFor(KeyCardKind::List).radii), nullptr, QMargins(),
              QMargins(), card.title, KeyCardKind::List, parent),
      m_card(std::move(card)) {
    setObjectName(QStringLiteral("boardCard:") + m_card.id);
    auto* column = new QVBoxLayout(child());
    column->setContentsMargins(0, 0, 0, 4);
    column->setSpacing(0);

    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 14, 10, 10);
    row->setSpacing(12);
    row->addWidget(new TileIcon(m_card.icon, tintColor(m_card.tint)), 0, Qt::AlignVCenter);
    // A long group name beside "Más opciones" takes a second line rather than losing its end.
    auto* title = new TextBlock(m_card.title, withWeight(appTextTheme().titleMedium, 700), 2);
    title->setObjectName(QStringLiteral("boardCardTitle"));
    row->addWidget(title, 1, Qt::AlignVCenter);
    // A furtherCount of 3 gives "Más opciones (3)". With zero no button is made and m_more stays
    // null.
    if (m_card.furtherCount > 0) {
        m_more = new QPushButton(QStringLiteral("Más opciones (%1)").arg(m_card.furtherCount));
        m_more->setObjectName(QStringLiteral("moreOptions"));
        m_more->setProperty("variant", QStringLiteral("text"));
        m_more->setCursor(Qt::PointingHandCursor);
        // The click handler keeps a pointer to the container, which has to outlive this card, and
        // its own copy of the page location.
        ProviderContainer* scope = &container;
        const QString page = m_card.groupPage();
        connect(m_more, &QPushButton::clicked, this, [scope, page] { openLocation(*scope, page); });
        row->addWidget(m_more, 0, Qt::AlignVCenter);
    }
    column->addWidget(header);
    for (const MenuEntry& entry : m_card.rows) {
        // Added before each row, the first included, so a line also separates the header from the
        // rows.
        column->addWidget(divider());
        column->addWidget(menuItem(container, entry, true));
    }
}

} // namespace verallo

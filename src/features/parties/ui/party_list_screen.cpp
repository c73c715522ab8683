/*
 * Lays out a list of people once and then only shows, hides and refills its parts. Typing in the
 * search goes to the flow, the flow's changed signal leads to showState, and that reads one State
 * from the derived screen and applies it to the bar, the total, the empty state and the tiles. The
 * constructor never calls showState, because state() belongs to the derived class, which does not
 * exist yet at that point. The derived constructor makes that first call.
 */
#include "features/parties/ui/party_list_screen.h"

#include "app/router/open_location.h"
#include "app/state/intro_store.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/empty_state.h"
#include "app/ui/hub_search_field.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/key_card.h"
#include "app/ui/padded.h"
#include "app/ui/screen_intro.h"
#include "app/ui/text_block.h"
#include "app/ui/verallo_loader.h"
#include "core/money/money.h"
#include "features/parties/ui/party_icons.h"
#include "features/parties/ui/party_tile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kSide = 16;
constexpr int kErrorHeight = 300;

constexpr int kBarButton = 44;

} // namespace

// The base is initialised before m_look, so the bar's texts are read from look before it is moved
// from. The numbers given to barButton are places in the buttons list, refresh at 0 and add at 1;
// a button put before them shifts both. reload and add are called only on a click, when the
// derived screen is complete.
PartyListScreen::PartyListScreen(ProviderContainer& container, PartySearchFlow& flow, PartyListLook look,
                                 std::function<void(const QString& id)> open, QWidget* parent)
    : HubPage(container,
              {.title = look.title,
               .buttons = {refreshBarButton([this] { reload(); }, kBarButton),
                           {look.addIcon, look.addLabel, look.addName, [this] { add(); }, kBarButton}},
               .onRefresh = [this] { reload(); }},
              parent),
      m_look(std::move(look)), m_open(std::move(open)), m_add(barButton(1)), m_refresh(barButton(0)) {
    setObjectName(m_look.objectName);
    if (!m_open) {
        // The default opener keeps a pointer to the container, which therefore has to outlive the
        // screen, and its own copy of the path. The id is appended as it is.
        ProviderContainer* scope = &container;
        m_open = [scope, path = m_look.pagePath](const QString& id) { openLocation(*scope, path + id); };
    }
    const AppTextTheme text = appTextTheme();

    QVBoxLayout* column = scrollingColumn(kColumnWidth, QMargins(kSide, 4, kSide, 24));
    column->setSpacing(12);

    auto* loader = new VeralloLoader(VeralloSize::Medium);
    // m_loader is the outermost widget, so hiding it also takes away the margins around the
    // loader.
    m_loader = m_look.loaderMargins ? padded(loader, *m_look.loaderMargins) : loader;
    column->addWidget(m_loader, 0, Qt::AlignHCenter);
    m_error = new EmptyState(
        party_icons::offline,
        QStringLiteral("Sin internet por ahora.\nDesliza hacia abajo y lo intentamos de nuevo."));
    m_error->setObjectName(m_look.errorName);
    m_error->setFixedHeight(kErrorHeight);
    column->addWidget(m_error);

    m_intro = new ScreenIntro(m_look.introId, m_look.icon, m_look.title, m_look.introText, m_look.introId);
    bindScreenIntro(m_intro, container);
    column->addWidget(m_intro);

    m_search = new HubSearchField;
    m_search->setHint(QStringLiteral("Buscar por nombre o teléfono"));
    m_search->lineEdit()->setAccessibleName(m_look.searchName);
    // The flow belongs to the derived screen and is captured as a pointer. The connection has the
    // screen as its context and ends with it.
    PartySearchFlow* searched = &flow;
    connect(m_search, &HubSearchField::textChanged, this,
            [searched](const QString& typed) { searched->setSearch(typed); });
    column->addWidget(m_search);

    auto* totalBox = new QWidget;
    auto* totalRow = new QHBoxLayout(totalBox);
    totalRow->setContentsMargins(0, 0, 0, 0);
    totalRow->setSpacing(12);
    auto* warning = new QLabel(party_icons::warning.text());
    warning->setTextFormat(Qt::PlainText);
    setTextStyle(warning, VrIcons::font(26), AppColors::warning());
    totalRow->addWidget(warning, 0, Qt::AlignVCenter);
    auto* totalWords = new QVBoxLayout;
    totalWords->setSpacing(2);
    TextStyle caption = text.bodySmall;
    caption.color = AppColors::secondaryLabel();
    totalWords->addWidget(new TextBlock(m_look.totalCaption, caption));
    m_total = new TextBlock(QString(), withWeight(text.headlineSmall, 800), 1);
    m_total->setObjectName(QStringLiteral("totalOwed"));
    totalWords->addWidget(m_total);
    // Some person's figure could not be read: said on a line of its own, the amount stays whole.
    m_totalIncomplete =
        new TextBlock(QStringLiteral("Incompleto: faltan datos de algunas personas."), caption);
    m_totalIncomplete->setObjectName(QStringLiteral("totalIncomplete"));
    totalWords->addWidget(m_totalIncomplete);
    totalRow->addLayout(totalWords, 1);
    m_totalCard = new KeyCard(totalBox, {}, QMargins(16, 14, 16, 14), QMargins(), {}, KeyCardKind::Notice);
    m_totalCard->setObjectName(QStringLiteral("totalCard"));
    column->addWidget(m_totalCard);

    m_noMatch = new QLabel;
    m_noMatch->setObjectName(QStringLiteral("noMatch"));
    m_noMatch->setTextFormat(Qt::PlainText);
    m_noMatch->setWordWrap(true);
    setTextStyle(m_noMatch, text.bodyMedium.font, AppColors::secondaryLabel());
    column->addWidget(m_noMatch);

    m_emptyHolder = new QWidget;
    auto* emptyLayout = new QVBoxLayout(m_emptyHolder);
    emptyLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_emptyHolder);

    m_tilesBox = new QWidget;
    auto* tiles = new QVBoxLayout(m_tilesBox);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(0);
    column->addWidget(m_tilesBox);
    column->addStretch(1);

    // A change in the flow brings the whole screen up to date, not single parts, so no part can
    // lag behind the others.
    connect(&flow, &PartySearchFlow::changed, this, [this] { showState(); });
}

QList<PartyTile*> PartyListScreen::shownTiles() const {
    QList<PartyTile*> shown;
    // isHidden looks at the tile's own flag. isVisible would also be false while the screen itself
    // is not on show, and the list would come out empty.
    for (PartyTile* tile : m_tiles)
        if (!tile->isHidden())
            shown << tile;
    return shown;
}

void PartyListScreen::showState() {
    using Content = PartySearchFlow::Content;
    const State now = state();
    m_add->setVisible(now.canAdd);
    m_loader->setVisible(now.content == Content::Loading);
    m_error->setVisible(now.content == Content::Error);
    m_intro->setVisible(now.content == Content::Empty || now.content == Content::List);
    m_search->setVisible(now.content == Content::List);
    m_totalCard->setVisible(now.content == Content::List && now.showsTotal);
    // The amount is written even while its card is hidden. It has to come before the spoken label,
    // which reads the text back from m_total.
    m_total->setText(Money::cup(now.totalOwed));
    m_totalIncomplete->setVisible(now.totalIncomplete);
    if (m_look.totalSpoken)
        m_totalCard->setSemanticLabel(
            m_look.totalCaption + QLatin1Char(' ') + m_total->text() +
            (now.totalIncomplete ? QLatin1Char(' ') + m_totalIncomplete->text() : QString()));
    m_noMatch->setVisible(now.noMatch.has_value());
    m_noMatch->setText(now.noMatch.value_or(QString()));

    // The empty list's invitation to add depends on the role; it is made again only when that changes.
    const bool wantEmpty = now.content == Content::Empty;
    // Made on first need, and again when having an action button no longer matches canAdd: a state
    // built without a button is replaced once canAdd turns true. While the list is not empty the
    // old one is kept, hidden with its holder.
    if (wantEmpty && (!m_empty || (m_empty->actionButton() != nullptr) != now.canAdd)) {
        delete m_empty;
        m_empty = now.canAdd
                      ? new EmptyState(m_look.icon, now.emptyText, m_look.emptyAction, [this] { add(); })
                      : new EmptyState(m_look.icon, now.emptyText);
        m_empty->setObjectName(m_look.emptyName);
        m_empty->setFixedHeight(m_look.emptyHeight);
        m_emptyHolder->layout()->addWidget(m_empty);
    }
    m_emptyHolder->setVisible(wantEmpty);
    // Outside the List content the count is 0, which hides the tiles whatever number the state
    // gives.
    syncTiles(now.content == Content::List ? now.count : 0);
}

// Tiles are reused by position, and the row of tiles grows but never shrinks. Going from 5 people
// to 3 refills tiles 0 to 2 and hides 3 and 4; going on to 6 makes one more and refills all six. A
// tile is therefore not tied to one person, and its id changes with each fill.
void PartyListScreen::syncTiles(qsizetype count) {
    while (m_tiles.size() < count) {
        // The callback checks that the screen still exists before using its opener. It reads
        // m_open at the tap, so the tile holds no copy of it.
        QPointer<PartyListScreen> self(this);
        PartyTile* tile = newTile([self](const QString& id) {
            if (self && self->m_open)
                self->m_open(id);
        });
        m_tilesBox->layout()->addWidget(tile);
        m_tiles << tile;
    }
    for (qsizetype i = 0; i < m_tiles.size(); ++i) {
        const bool shown = i < count;
        // Filled before it is shown, so a reused tile does not appear with its previous person.
        // Hidden tiles keep their old content.
        if (shown)
            fillTile(m_tiles[i], i);
        m_tiles[i]->setVisible(shown);
    }
}

} // namespace verallo

/*
 * Draws the customer book from a CustomersListFlow and hands the user's actions back to it. The
 * constructor builds every part except the empty book's invitation and the tiles; from then on
 * each change of the flow runs refresh, which shows or hides the parts by the flow's content and
 * ends in syncTiles. Typing in the search and asking for fresh data go to the flow, and their
 * results return through its change signal. Tiles are kept and refilled, so hidden spare ones can
 * remain after the list shrinks.
 */
#include "features/customers/ui/customers_screen.h"

#include "app/router/open_location.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/empty_state.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/key_card.h"
#include "app/ui/screen_intro.h"
#include "app/ui/text_block.h"
#include "app/ui/verallo_loader.h"
#include "app/ui/vertical_scroll.h"
#include "app/ui/vr_page.h"
#include "core/money/money.h"
#include "core/providers.h"
#include "core/time/clock.h"
#include "features/customers/ui/customer_editor.h"
#include "features/customers/ui/customer_icons.h"
#include "features/customers/ui/customer_tile.h"
#include "features/more/ui/hub_page_bar.h"
#include "features/more/ui/hub_search_field.h"
#include "features/notices/data/guidance.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kSide = 16;
constexpr int kStateHeight = 300;

void openThroughRouter(ProviderContainer& container, const QString& id) {
    openLocation(container, QStringLiteral("/mas/clientes/") + id);
}

} // namespace

// The flow is a child of the screen and goes with it. The container is kept by address in the
// default opener, so it must outlive the screen.
CustomersScreen::CustomersScreen(ProviderContainer& container,
                                 std::function<void(const QString& id)> openCustomer, QWidget* parent)
    : QWidget(parent), m_flow(new CustomersListFlow(container, this)),
      m_openCustomer(std::move(openCustomer)) {
    setObjectName(QStringLiteral("customersScreen"));
    // An empty function means the caller gave no opener, and a tap then goes through the router:
    // the id "c7" opens "/mas/clientes/c7".
    if (!m_openCustomer) {
        ProviderContainer* scope = &container;
        m_openCustomer = [scope](const QString& id) { openThroughRouter(*scope, id); };
    }
    const AppTextTheme text = appTextTheme();

    m_add = new IconButton(customer_icons::personAdd, 24, QStringLiteral("Nuevo cliente"));
    m_add->setObjectName(QStringLiteral("newCustomer"));
    m_add->setFixedSize(44, 44);
    connect(m_add, &QToolButton::clicked, this, [this] { addCustomer(); });
    m_refresh = new IconButton(customer_icons::refresh, 24, QStringLiteral("Actualizar"));
    m_refresh->setObjectName(QStringLiteral("refresh"));
    m_refresh->setFixedSize(44, 44);
    connect(m_refresh, &QToolButton::clicked, this, [this] { m_flow->refresh(); });

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(kSide, 4, kSide, 24);
    column->setSpacing(12);

    m_loader = new VeralloLoader(VeralloSize::Medium);
    column->addWidget(m_loader, 0, Qt::AlignHCenter);
    m_error = new EmptyState(
        customer_icons::offline,
        QStringLiteral("Sin internet por ahora.\nDesliza hacia abajo y lo intentamos de nuevo."));
    m_error->setObjectName(QStringLiteral("customersError"));
    m_error->setFixedHeight(kStateHeight);
    column->addWidget(m_error);

    m_intro = new ScreenIntro(
        QStringLiteral("clientes"), customer_icons::people, QStringLiteral("Clientes"),
        QStringLiteral(
            "Aquí guardas a las personas que te compran. Así sabes quién te debe y puedes recordarle el "
            "pago."),
        QStringLiteral("clientes"));
    bindScreenIntro(m_intro, container);
    column->addWidget(m_intro);

    m_search = new HubSearchField;
    m_search->setHint(QStringLiteral("Buscar por nombre o teléfono"));
    m_search->lineEdit()->setAccessibleName(QStringLiteral("Buscar clientes"));
    // The screen filters nothing itself: the flow takes the text and the list changes when it
    // reports back.
    connect(m_search, &HubSearchField::textChanged, this,
            [this](const QString& typed) { m_flow->setSearch(typed); });
    column->addWidget(m_search);

    auto* totalBox = new QWidget;
    auto* totalRow = new QHBoxLayout(totalBox);
    totalRow->setContentsMargins(0, 0, 0, 0);
    totalRow->setSpacing(12);
    auto* warning = new QLabel(customer_icons::warning.text());
    warning->setTextFormat(Qt::PlainText);
    setTextStyle(warning, VrIcons::font(26), AppColors::warning());
    totalRow->addWidget(warning, 0, Qt::AlignVCenter);
    auto* totalWords = new QVBoxLayout;
    totalWords->setSpacing(2);
    TextStyle caption = text.bodySmall;
    caption.color = AppColors::secondaryLabel();
    totalWords->addWidget(new TextBlock(QStringLiteral("Te deben en total"), caption));
    m_total = new TextBlock(QString(), withWeight(text.headlineSmall, 800), 1);
    m_total->setObjectName(QStringLiteral("totalOwed"));
    totalWords->addWidget(m_total);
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

    // The invitation is made later, in refresh, because it depends on the role. This holder keeps
    // its place in the column between the search message and the tiles.
    m_emptyHolder = new QWidget;
    auto* emptyLayout = new QVBoxLayout(m_emptyHolder);
    emptyLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_emptyHolder);

    m_tilesBox = new QWidget;
    auto* tiles = new QVBoxLayout(m_tilesBox);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(0);
    column->addWidget(m_tilesBox);
    // The stretch takes the spare height, so a short list stays at the top.
    column->addStretch(1);

    // The bar is laid outside the scroll area, so its buttons stay in place while the body
    // scrolls.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new HubPageBar(container, QStringLiteral("Clientes"), {m_refresh, m_add}));
    outer->addWidget(new VrColumn(verticalScroll(body), kColumnWidth), 1);

    // The direct call after connecting gives the parts their first state, since the flow may not
    // change for a while and they would otherwise show together.
    connect(m_flow, &CustomersListFlow::changed, this, [this] { refresh(); });
    refresh();
}

// A tile counts unless it was hidden itself. isHidden is used because isVisible would also be
// false for each tile while the screen is not on display.
QList<CustomerTile*> CustomersScreen::tiles() const {
    QList<CustomerTile*> shown;
    for (CustomerTile* tile : m_tiles)
        if (!tile->isHidden())
            shown << tile;
    return shown;
}

void CustomersScreen::addCustomer() {
    openCustomerEditor(this, m_flow->container());
}

// F5 stops here after asking the flow to read again; other keys go on to QWidget, which lets the
// parent have them.
void CustomersScreen::keyPressEvent(QKeyEvent* event) {
    // The desktop's pull to refresh.
    if (event->key() == Qt::Key_F5) {
        m_flow->refresh();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Sets every part from the flow's present state, so it can run at any time and any number of
// times. Nothing may be shown or hidden elsewhere without this method undoing it at the next
// change.
void CustomersScreen::refresh() {
    using Content = CustomersListFlow::Content;
    const Content content = m_flow->content();
    m_add->setVisible(m_flow->isAdmin());
    m_loader->setVisible(content == Content::Loading);
    m_error->setVisible(content == Content::Error);
    // The introduction also stays over an empty book, while the search needs a list to work on.
    m_intro->setVisible(content == Content::Empty || content == Content::List);
    m_search->setVisible(content == Content::List);
    m_totalCard->setVisible(content == Content::List && m_flow->showsTotal());
    m_total->setText(Money::cup(m_flow->totalOwed()));
    const std::optional<QString> noMatch = m_flow->noMatch();
    // The flow decides when a search found nothing; without such a message the label is hidden and
    // emptied.
    m_noMatch->setVisible(noMatch.has_value());
    m_noMatch->setText(noMatch.value_or(QString()));

    // The empty book's invitation depends on the role; it is made again only when that changes.
    const bool wantEmpty = content == Content::Empty;
    const bool adminEmpty = m_flow->isAdmin();
    // A button on the invitation tells which role it was made for. One made for a seller has none,
    // so when the user becomes an administrator false differs from true and it is replaced. The
    // pointer is set again right after the delete, so emptyState does not keep the old one.
    if (wantEmpty && (!m_empty || (m_empty->actionButton() != nullptr) != adminEmpty)) {
        delete m_empty;
        m_empty = adminEmpty
                      ? new EmptyState(customer_icons::people, m_flow->emptyText(),
                                       QStringLiteral("Añadir mi primer cliente"), [this] { addCustomer(); })
                      : new EmptyState(customer_icons::people, m_flow->emptyText());
        m_empty->setObjectName(QStringLiteral("customersEmpty"));
        m_empty->setFixedHeight(kStateHeight);
        m_emptyHolder->layout()->addWidget(m_empty);
    }
    m_emptyHolder->setVisible(wantEmpty);
    syncTiles();
}

// Matches the tiles to the flow's list by position. Tiles are added when there are too few and
// never removed: with 5 tiles and 3 customers, the first 3 are refilled and the last 2 hidden.
void CustomersScreen::syncTiles() {
    // Outside the List state an empty list stands in, which hides all the tiles. The conditional
    // gives a temporary, and the reference keeps it alive to the end of the method.
    const QList<Customer>& visible =
        m_flow->content() == CustomersListFlow::Content::List ? m_flow->visible() : QList<Customer>{};
    while (m_tiles.size() < visible.size()) {
        // The tile's action checks that the screen still exists before using its opener.
        QPointer<CustomersScreen> self(this);
        auto* tile = new CustomerTile([self](const QString& id) {
            if (self && self->m_openCustomer)
                self->m_openCustomer(id);
        });
        m_tilesBox->layout()->addWidget(tile);
        m_tiles << tile;
    }
    // The time is read once, so all the rows are worded against the same moment.
    const QDateTime now = appClock().now();
    for (qsizetype i = 0; i < m_tiles.size(); ++i) {
        const bool shown = i < visible.size();
        // A spare tile has no customer at its position, so it must not index the list; it keeps
        // its old texts while hidden.
        if (shown)
            m_tiles[i]->setCustomer(visible[i], now);
        m_tiles[i]->setVisible(shown);
    }
}

QWidget* makeCustomersScreen(ProviderContainer& container) {
    return new CustomersScreen(container);
}

} // namespace verallo

/*
 * Shows the supplier list page with its search, its total owed, and its loading, error and empty
 * states. SuppliersListFlow holds the data: the search field, the refresh button and F5 act on the
 * flow, and its change signal runs refresh(), which sets what is visible from the flow's content
 * state. refresh() ends in syncTiles(), which matches the tiles to the filtered suppliers. Widgets
 * are built once and then shown or hidden, except the empty state, which is made when first
 * needed.
 */
#include "features/suppliers/ui/suppliers_screen.h"

#include "app/router/open_location.h"
#include "app/state/intro_store.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/empty_state.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/key_card.h"
#include "app/ui/padded.h"
#include "app/ui/screen_intro.h"
#include "app/ui/text_block.h"
#include "app/ui/verallo_loader.h"
#include "app/ui/vertical_scroll.h"
#include "app/ui/vr_page.h"
#include "core/money/money.h"
#include "core/providers.h"
#include "features/more/ui/hub_page_bar.h"
#include "features/more/ui/hub_search_field.h"
#include "features/notices/data/guidance.h"
#include "features/suppliers/ui/supplier_editor.h"
#include "features/suppliers/ui/supplier_icons.h"
#include "features/suppliers/ui/supplier_tile.h"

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
constexpr int kErrorHeight = 300;
constexpr int kEmptyHeight = 440;

} // namespace

SuppliersScreen::SuppliersScreen(ProviderContainer& container,
                                 std::function<void(const QString& id)> openSupplier, QWidget* parent)
    : QWidget(parent), m_flow(new SuppliersListFlow(container, this)),
      m_openSupplier(std::move(openSupplier)) {
    setObjectName(QStringLiteral("suppliersScreen"));
    // Without a handler from the caller, a tap goes to the supplier's own page: id 7 opens
    // /mas/proveedores/7. The lambda keeps a pointer to the container, which must therefore
    // outlive this screen.
    if (!m_openSupplier) {
        ProviderContainer* scope = &container;
        m_openSupplier = [scope](const QString& id) {
            openLocation(*scope, QStringLiteral("/mas/proveedores/") + id);
        };
    }
    const AppTextTheme text = appTextTheme();

    m_add = new IconButton(supplier_icons::add, 24, QStringLiteral("Nuevo proveedor"));
    m_add->setObjectName(QStringLiteral("newSupplier"));
    m_add->setFixedSize(44, 44);
    connect(m_add, &QToolButton::clicked, this, [this] { addSupplier(); });
    m_refresh = new IconButton(supplier_icons::refresh, 24, QStringLiteral("Actualizar"));
    m_refresh->setObjectName(QStringLiteral("refresh"));
    m_refresh->setFixedSize(44, 44);
    connect(m_refresh, &QToolButton::clicked, this, [this] { m_flow->refresh(); });

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(kSide, 4, kSide, 24);
    column->setSpacing(12);

    m_loader = new VeralloLoader(VeralloSize::Medium);
    // The padded box is kept as well as the loader because refresh() hides the box, so that its
    // margins of 48 disappear with it.
    m_loaderBox = padded(m_loader, QMargins(48, 48, 48, 48));
    column->addWidget(m_loaderBox, 0, Qt::AlignHCenter);
    m_error = new EmptyState(
        supplier_icons::offline,
        QStringLiteral("Sin internet por ahora.\nDesliza hacia abajo y lo intentamos de nuevo."));
    m_error->setObjectName(QStringLiteral("suppliersError"));
    m_error->setFixedHeight(kErrorHeight);
    column->addWidget(m_error);

    m_intro = new ScreenIntro(
        QStringLiteral("proveedores"), supplier_icons::supplier, QStringLiteral("Proveedores"),
        QStringLiteral("Aquí guardas a quienes te venden la mercancía. Sirve para saber cuánto "
                       "les compras y cuánto les debes."),
        QStringLiteral("proveedores"));
    keepInStore(m_intro, container.read(databaseProvider));
    connect(m_intro, &ScreenIntro::helpTopicRequested, this,
            [this](const QString& topic) { showHelpTopic(this, topic); });
    column->addWidget(m_intro);

    m_search = new HubSearchField;
    m_search->setHint(QStringLiteral("Buscar por nombre o teléfono"));
    m_search->lineEdit()->setAccessibleName(QStringLiteral("Buscar proveedores"));
    connect(m_search, &HubSearchField::textChanged, this,
            [this](const QString& typed) { m_flow->setSearch(typed); });
    column->addWidget(m_search);

    auto* totalBox = new QWidget;
    auto* totalRow = new QHBoxLayout(totalBox);
    totalRow->setContentsMargins(0, 0, 0, 0);
    totalRow->setSpacing(12);
    auto* warning = new QLabel(supplier_icons::warning.text());
    warning->setTextFormat(Qt::PlainText);
    setTextStyle(warning, VrIcons::font(26), AppColors::warning());
    totalRow->addWidget(warning, 0, Qt::AlignVCenter);
    auto* totalWords = new QVBoxLayout;
    totalWords->setSpacing(2);
    TextStyle caption = text.bodySmall;
    caption.color = AppColors::secondaryLabel();
    totalWords->addWidget(new TextBlock(QStringLiteral("Debes en total"), caption));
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

    // Holds the place of the empty state in the column. The state itself is created later by
    // refresh(), and adding it straight to the column then would put it below the tiles.
    m_emptyHolder = new QWidget;
    auto* emptyLayout = new QVBoxLayout(m_emptyHolder);
    emptyLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_emptyHolder);

    m_tilesBox = new QWidget;
    auto* tiles = new QVBoxLayout(m_tilesBox);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(0);
    column->addWidget(m_tilesBox);
    // Takes the spare height, so a short list stays at the top of the page.
    column->addStretch(1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new HubPageBar(container, QStringLiteral("Proveedores"), {m_refresh, m_add}));
    outer->addWidget(new VrColumn(verticalScroll(body), kColumnWidth), 1);

    // The signal reports only later changes, so the current state is drawn once here, after every
    // widget that refresh() uses exists.
    connect(m_flow, &SuppliersListFlow::changed, this, [this] { refresh(); });
    refresh();
}

// Counts tiles by the hidden flag that syncTiles() sets, so the answer does not depend on the
// screen being shown. Spare tiles kept for reuse are left out.
QList<SupplierTile*> SuppliersScreen::tiles() const {
    QList<SupplierTile*> shown;
    for (SupplierTile* tile : m_tiles)
        if (!tile->isHidden())
            shown << tile;
    return shown;
}

// The role is checked again at the time of the call, as both the bar button and the empty state's
// button lead here. The dialog's result is not read: this method does not add the new supplier to
// the list itself.
void SuppliersScreen::addSupplier() {
    // Only administrators may add; the server refuses anybody else.
    if (m_flow->canAdd())
        openSupplierEditor(this, m_flow->container());
}

void SuppliersScreen::keyPressEvent(QKeyEvent* event) {
    // The desktop's pull to refresh.
    if (event->key() == Qt::Key_F5) {
        // Returning here keeps the key handled. Other keys go to the base class, which lets them
        // travel on to the parent widget.
        m_flow->refresh();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Sets the visibility of every part on each call, so it can run in any state and does not depend
// on what was shown before.
void SuppliersScreen::refresh() {
    using Content = SuppliersListFlow::Content;
    const Content content = m_flow->content();
    m_add->setVisible(m_flow->canAdd());
    m_loaderBox->setVisible(content == Content::Loading);
    m_error->setVisible(content == Content::Error);
    // The introduction belongs to a loaded page, with or without suppliers; loading and error
    // leave it out.
    m_intro->setVisible(content == Content::Empty || content == Content::List);
    m_search->setVisible(content == Content::List);
    // The total needs both the list state and the flow's consent. Its text is updated even while
    // the card is hidden, so it is right as soon as the card appears.
    m_totalCard->setVisible(content == Content::List && m_flow->showsTotal());
    m_total->setText(Money::cup(m_flow->totalOwed()));
    // Reads the amount back from the block, so it must follow the setText() call; otherwise the
    // spoken total would be the previous one.
    m_totalCard->setSemanticLabel(QStringLiteral("Debes en total ") + m_total->text());
    const std::optional<QString> noMatch = m_flow->noMatch();
    // Follows the flow's text alone and not the content state. The search field stays visible in
    // the list state, so a search without matches can still be changed.
    m_noMatch->setVisible(noMatch.has_value());
    m_noMatch->setText(noMatch.value_or(QString()));

    // The empty list's invitation to add depends on the role; it is made again only when that changes.
    const bool wantEmpty = content == Content::Empty;
    const bool offersAdd = m_flow->canAdd();
    // Builds the empty state when there is none yet, or when its button no longer fits the role.
    // For example, a state made without a button has a null actionButton(); once the user may add,
    // false differs from true and it is replaced. In other states nothing is built, and an
    // existing one waits hidden in its holder.
    if (wantEmpty && (!m_empty || (m_empty->actionButton() != nullptr) != offersAdd)) {
        // The first time this pointer is null, which delete accepts. Later the old widget leaves
        // the holder's layout as it is destroyed, so two never stand there together.
        delete m_empty;
        const QString message = QStringLiteral("Aún no tienes proveedores guardados.\nGuarda a quien te "
                                               "vende la mercancía para anotar lo que le debes.");
        m_empty = offersAdd ? new EmptyState(supplier_icons::supplier, message,
                                             QStringLiteral("Añadir mi primer proveedor"),
                                             [this] { addSupplier(); })
                            : new EmptyState(supplier_icons::supplier, message);
        m_empty->setObjectName(QStringLiteral("suppliersEmpty"));
        m_empty->setFixedHeight(kEmptyHeight);
        m_emptyHolder->layout()->addWidget(m_empty);
    }
    m_emptyHolder->setVisible(wantEmpty);
    syncTiles();
}

void SuppliersScreen::syncTiles() {
    // Outside the list state an empty list is used, which hides every tile. The reference keeps
    // the temporary list alive until the end of the method.
    const QList<Supplier>& visible =
        m_flow->content() == SuppliersListFlow::Content::List ? m_flow->visible() : QList<Supplier>{};
    // The number of tiles only grows. With 8 tiles and a search that leaves 3, tiles 0 to 2 are
    // refilled and 3 to 7 hidden; clearing the search shows them again without building new ones.
    while (m_tiles.size() < visible.size()) {
        // The tile's callback holds the screen weakly and checks it at the tap, so it never calls
        // through a destroyed screen. The id comes from the tile, which makes the callback
        // independent of the tile's position.
        QPointer<SuppliersScreen> self(this);
        auto* tile = new SupplierTile([self](const QString& id) {
            if (self && self->m_openSupplier)
                self->m_openSupplier(id);
        });
        m_tilesBox->layout()->addWidget(tile);
        m_tiles << tile;
    }
    for (qsizetype i = 0; i < m_tiles.size(); ++i) {
        const bool shown = i < visible.size();
        // Only tiles with a supplier at their index are filled, and before they are shown, so old
        // contents do not appear. Hidden tiles keep their last supplier until they are used again.
        if (shown)
            m_tiles[i]->setSupplier(visible[i]);
        m_tiles[i]->setVisible(shown);
    }
}

// Creates the screen without naming a tap handler or a parent, so whoever calls this has to place
// the widget and see to its lifetime.
QWidget* makeSuppliersScreen(ProviderContainer& container) {
    return new SuppliersScreen(container);
}

} // namespace verallo

/*
 * Fits the shared party list screen to suppliers by giving it fixed texts and icons, a state read
 * from the list flow, and tiles of the right type. The base asks for that state through state(),
 * builds tiles with newTile() and fills them by index with fillTile(). The screen and its base
 * work on one and the same flow, which the screen owns.
 */
#include "features/parties/ui/suppliers_screen.h"

#include "features/parties/ui/supplier_editor.h"
#include "features/parties/ui/supplier_icons.h"
#include "features/parties/ui/supplier_tile.h"

namespace verallo {

namespace {

// Designated initialisers have to follow the order in which PartyListLook declares its members, so
// a new entry must go in at its declared place.
PartyListLook suppliersLook() {
    return {.objectName = QStringLiteral("suppliersScreen"),
            .title = QStringLiteral("Proveedores"),
            .pagePath = QStringLiteral("/mas/proveedores/"),
            .introId = QStringLiteral("proveedores"),
            .icon = supplier_icons::supplier,
            .introText =
                QStringLiteral("Aquí guardas a quienes te venden la mercancía. Sirve para saber cuánto "
                               "les compras y cuánto les debes."),
            .searchName = QStringLiteral("Buscar proveedores"),
            .addIcon = supplier_icons::add,
            .addLabel = QStringLiteral("Nuevo proveedor"),
            .addName = QStringLiteral("newSupplier"),
            .errorName = QStringLiteral("suppliersError"),
            .totalCaption = QStringLiteral("Debes en total"),
            .totalSpoken = true,
            .emptyAction = QStringLiteral("Añadir mi primer proveedor"),
            .emptyName = QStringLiteral("suppliersEmpty"),
            .emptyHeight = 440,
            .loaderMargins = QMargins(48, 48, 48, 48)};
}

} // namespace

// Delegates so that the flow exists before the base is built: the base needs a reference to it,
// and a member of this class could not be set that early.
SuppliersScreen::SuppliersScreen(ProviderContainer& container,
                                 std::function<void(const QString& id)> openSupplier, QWidget* parent)
    : SuppliersScreen(container, new SuppliersListFlow(container), std::move(openSupplier), parent) {}

SuppliersScreen::SuppliersScreen(ProviderContainer& container, SuppliersListFlow* flow,
                                 std::function<void(const QString& id)> openSupplier, QWidget* parent)
    : PartyListScreen(container, *flow, suppliersLook(), std::move(openSupplier), parent), m_flow(flow) {
    // The flow was created without a parent; from here on it is deleted with the screen.
    m_flow->setParent(this);
    // Called here and not left to the base constructor, because the overrides of this class take
    // effect, and m_flow is set, only once the base has been built.
    showState();
}

QList<SupplierTile*> SuppliersScreen::tiles() const {
    QList<SupplierTile*> shown;
    // The cast is unchecked and relies on the shown tiles having come from newTile(), which makes
    // nothing but SupplierTile.
    for (PartyTile* tile : shownTiles())
        shown << static_cast<SupplierTile*>(tile);
    return shown;
}

void SuppliersScreen::addSupplier() {
    // Only administrators may add; the server refuses anybody else.
    if (m_flow->canAdd())
        openSupplierEditor(this, m_flow->container());
}

// The values are matched by position with the base's State, so their order must stay in step with
// its declaration.
PartyListScreen::State SuppliersScreen::state() const {
    return {m_flow->content(),
            m_flow->canAdd(),
            m_flow->showsTotal(),
            m_flow->totalOwed(),
            m_flow->noMatch(),
            QStringLiteral("Aún no tienes proveedores guardados.\nGuarda a quien te vende la mercancía para "
                           "anotar lo que le debes."),
            m_flow->visible().size(),
            m_flow->totalIncomplete()};
}

void SuppliersScreen::reload() {
    m_flow->refresh();
}

PartyTile* SuppliersScreen::newTile(std::function<void(const QString& id)> open) {
    return new SupplierTile(std::move(open));
}

// The index counts within visible(), the same list whose size state() reports, so it must be below
// that size.
void SuppliersScreen::fillTile(PartyTile* tile, qsizetype index) {
    static_cast<SupplierTile*>(tile)->setSupplier(m_flow->visible()[index]);
}

QWidget* makeSuppliersScreen(ProviderContainer& container) {
    return new SuppliersScreen(container);
}

} // namespace verallo

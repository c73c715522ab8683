#pragma once

#include "core/state/state.h"
#include "features/suppliers/data/suppliers_list_flow.h"

#include <QList>
#include <QWidget>

#include <functional>

class QLabel;

namespace verallo {

class EmptyState;
class HubSearchField;
class IconButton;
class KeyCard;
class ScreenIntro;
class SupplierTile;
class TextBlock;
class VeralloLoader;

// The screen of "/mas/proveedores": the shop's suppliers with what the shop owes each, searched by name or
// phone, with the total owed on top. Administrators add suppliers from here; a tap opens a supplier's page.
class SuppliersScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumnWidth = 720;

    // `openSupplier` opens a supplier's page; by default through the application's router.
    explicit SuppliersScreen(ProviderContainer& container,
                             std::function<void(const QString& id)> openSupplier = {},
                             QWidget* parent = nullptr);

    SuppliersListFlow* flow() const { return m_flow; }
    ScreenIntro* intro() const { return m_intro; }
    HubSearchField* searchField() const { return m_search; }
    IconButton* addButton() const { return m_add; }
    KeyCard* totalCard() const { return m_totalCard; }
    TextBlock* totalText() const { return m_total; }
    QList<SupplierTile*> tiles() const;
    EmptyState* emptyState() const { return m_empty; }
    EmptyState* errorState() const { return m_error; }
    QLabel* noMatchLabel() const { return m_noMatch; }

    // Opens the editor for a new supplier (the bar's "Nuevo proveedor" and the empty list's action).
    void addSupplier();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();
    void syncTiles();

    SuppliersListFlow* m_flow;
    std::function<void(const QString&)> m_openSupplier;
    IconButton* m_add;
    IconButton* m_refresh;
    VeralloLoader* m_loader;
    QWidget* m_loaderBox;
    EmptyState* m_error;
    ScreenIntro* m_intro;
    HubSearchField* m_search;
    KeyCard* m_totalCard;
    TextBlock* m_total;
    QLabel* m_noMatch;
    EmptyState* m_empty = nullptr;
    QWidget* m_emptyHolder;
    QWidget* m_tilesBox;
    QList<SupplierTile*> m_tiles;
};

// The screen the route table shows for "/mas/proveedores".
QWidget* makeSuppliersScreen(ProviderContainer& container);

} // namespace verallo

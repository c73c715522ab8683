#pragma once

#include "core/state/state.h"
#include "features/parties/data/suppliers_list_flow.h"
#include "features/parties/ui/party_list_screen.h"

#include <QList>

#include <functional>

namespace verallo {

class SupplierTile;

// The screen of "/mas/proveedores": the shop's suppliers with what the shop owes each, searched by name or
// phone, with the total owed on top. Administrators add suppliers from here; a tap opens a supplier's page.
class SuppliersScreen : public PartyListScreen {
    Q_OBJECT
public:
    // `openSupplier` opens a supplier's page; by default through the application's router.
    explicit SuppliersScreen(ProviderContainer& container,
                             std::function<void(const QString& id)> openSupplier = {},
                             QWidget* parent = nullptr);

    SuppliersListFlow* flow() const { return m_flow; }
    QList<SupplierTile*> tiles() const;

    // Opens the editor for a new supplier (the bar's "Nuevo proveedor" and the empty list's action).
    void addSupplier();

protected:
    State state() const override;
    void reload() override;
    void add() override { addSupplier(); }
    PartyTile* newTile(std::function<void(const QString& id)> open) override;
    void fillTile(PartyTile* tile, qsizetype index) override;

private:
    SuppliersScreen(ProviderContainer& container, SuppliersListFlow* flow,
                    std::function<void(const QString& id)> openSupplier, QWidget* parent);

    SuppliersListFlow* m_flow;
};

// The screen the route table shows for "/mas/proveedores".
QWidget* makeSuppliersScreen(ProviderContainer& container);

} // namespace verallo

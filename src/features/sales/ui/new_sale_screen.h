#pragma once

#include "core/state/state.h"
#include "features/products/data/product.h"
#include "features/sales/data/sale_catalogue.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QScrollArea;

namespace verallo {

class CartBar;
class CartBarSlot;
class CheckoutFlow;
class SaleUndoBar;
class SoftDialog;
class TicketPanel;
class EmptyState;
class FilterDrawer;
class IconButton;
class KeyButton;
class NewSaleCheckout;
class NewSaleController;
class NewSaleFinder;
class NewSaleProducts;
class ProductCell;
class ProductGrid;
class SaleSearchField;
class SaleShortcutsScope;
class SaleTipsOverlay;
class ScreenIntro;
class TicketPanelSlot;
class VrPill;
struct GridSpec;
struct NewSaleOutcome;

// The point of sale, "/venta": the products of the local mirror found by name or code (a USB scanner types
// into the search and Enter adds the product of that code), sorted, filtered by category and put into the
// cart under the stock rules. From 760 px a grid of compact tiles beside the ticket panel's place; below, a
// grid of cards over the cart bar's place. Both show the one state of its controller. While it lives (and is
// on screen), Ctrl+F and "/" move the focus to the search and Ctrl+Enter asks for the checkout of a cart with
// lines. Its parts stand in files of their own: the search, filters and quick row (NewSaleFinder), the grids
// (NewSaleProducts) and the charging with what follows a sale (NewSaleCheckout).
class NewSaleScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 760;
    static constexpr int kLargeTilesFrom = 1500;

    explicit NewSaleScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~NewSaleScreen() override;

    NewSaleController* controller() const { return m_controller; }
    bool isWide() const { return m_wide; }

    SaleSearchField* searchField() const;
    ScreenIntro* intro() const;
    FilterDrawer* filters() const;
    VrPill* sortChip(SaleSort sort) const;
    // The category chip labelled `label` ("Todos" or a category's name); null when there is none.
    VrPill* categoryChip(const QString& label) const;
    QScrollArea* quickRow() const;
    // "Repetir última venta", while offered; null otherwise.
    KeyButton* repeatButton() const;
    // The quick row's product buttons, in order.
    QList<KeyButton*> quickButtons() const;
    IconButton* emptyCartButton() const { return m_emptyCart; }
    ProductGrid* wideGrid() const;
    ProductGrid* narrowGrid() const;
    // The grid of the layout on screen.
    ProductGrid* grid() const;
    EmptyState* emptyState() const;
    bool showsEmptyState() const;
    TicketPanelSlot* ticketPanelSlot() const { return m_ticketSlot; }
    CartBarSlot* cartBarSlot() const { return m_cartSlot; }
    SaleTipsOverlay* tips() const { return m_tips; }
    CheckoutFlow* checkout() const { return m_checkout; }
    TicketPanel* ticketPanel() const { return m_panel; }
    CartBar* cartBar() const { return m_bar; }
    // The checkout sheet while it is open; null otherwise.
    SoftDialog* checkoutSheet() const;
    // The bar of the last sale while it shows; null otherwise.
    SaleUndoBar* undoBar() const;

    // The cell of the product `productId` while it is on screen (where the fly-to-cart animation starts);
    // null otherwise.
    ProductCell* cellOf(const QString& productId) const;
    // Where added products go on screen: the ticket panel's place (wide) or the cart bar's (narrow).
    QWidget* cartTarget() const;

    // Gives the search field the focus, its text selected, ready for the next code.
    void focusSearch();
    // Asks for the checkout of the current cart (Ctrl+Enter, the charge buttons).
    void openCheckout();

signals:
    // The user asked to charge the cart: the checkout sheet opens on it.
    void checkoutRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void chooseLayout();
    GridSpec wideSpec() const;
    GridSpec narrowSpec() const;
    void refreshList();
    void refreshCart();
    void refreshContext();
    void present(const NewSaleOutcome& outcome);

    void startAdd(const Product& product, bool ask);
    void startToggle(const Product& product);
    QCoro::Task<> add(Product product, bool ask);
    QCoro::Task<> submit(QString text);
    QCoro::Task<> scan();
    QCoro::Task<> toggle(Product product);
    void openShift();
    void flyToCartFrom(const QString& productId);

    ProviderContainer& m_container;
    NewSaleController* m_controller;
    bool m_wide = false;

    QWidget* m_body = nullptr;
    IconButton* m_emptyCart = nullptr;
    NewSaleFinder* m_finder = nullptr;
    NewSaleProducts* m_products = nullptr;
    TicketPanelSlot* m_ticketSlot = nullptr;
    CartBarSlot* m_cartSlot = nullptr;
    SaleTipsOverlay* m_tips = nullptr;
    CheckoutFlow* m_checkout = nullptr;
    NewSaleCheckout* m_charging = nullptr;
    TicketPanel* m_panel = nullptr;
    CartBar* m_bar = nullptr;
    std::unique_ptr<SaleShortcutsScope> m_shortcuts;
};

// The screen the route table shows for "/venta".
QWidget* makeNewSaleScreen(ProviderContainer& container);

} // namespace verallo

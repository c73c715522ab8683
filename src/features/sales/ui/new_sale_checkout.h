#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QWidget;

namespace verallo {

class CheckoutFlow;
class NewSaleController;
class ProviderContainer;
class SaleUndoBar;
class SoftDialog;
struct ConfirmOutcome;
struct NewSaleOutcome;
struct SoldSale;

// Charging the new sale's cart over `screen`, and what follows: the checkout sheet, the confirmation, the bar
// of the sale just made (undo, share the receipt, print it, and printing by itself when set so), the dialog
// of a sale in conflict, and the undo's outcome, which can bring back a cart begun meanwhile.
class NewSaleCheckout : public QObject {
    Q_OBJECT
public:
    NewSaleCheckout(QWidget* screen, ProviderContainer& container, NewSaleController* controller,
                    CheckoutFlow* checkout, std::function<void(const NewSaleOutcome&)> present);

    // The checkout sheet while it is open; null otherwise.
    SoftDialog* sheet() const;
    // The bar of the last sale while it shows; null otherwise.
    SaleUndoBar* undoBar() const;

    // Opens the sheet on a cart with lines (nothing while one is open), and confirms the sale it accepts.
    QCoro::Task<> show();

private:
    QCoro::Task<> runConfirm();
    void presentSale(const ConfirmOutcome& outcome);
    QCoro::Task<> undoSale(std::shared_ptr<const SoldSale> sale);
    void shareReceipt(const SoldSale& sale);
    void printSale(const SoldSale& sale);

    QWidget* m_screen;
    ProviderContainer& m_container;
    NewSaleController* m_controller;
    CheckoutFlow* m_checkout;
    std::function<void(const NewSaleOutcome&)> m_present;
    QPointer<SoftDialog> m_sheet;
    QPointer<SaleUndoBar> m_undoBar;
};

} // namespace verallo

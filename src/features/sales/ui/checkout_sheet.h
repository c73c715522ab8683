#pragma once

#include "features/sales/ui/cart_actions.h"

#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace verallo {

class CheckoutFlow;
class ChoiceChip;
class KeyButton;
class RollingNumber;
class SegmentedChoice;
class SoftDialog;

// The checkout sheet of the new-sale screen: the total and its conversion, the cart's lines once more, the
// payment method chips with the cash box and its change, paid or on credit, the order discount and the note,
// and the confirm button. The choices live in the checkout flow, so they outlive the sheet. A shop that
// lists no payment method gets a clear message and no way to confirm. It closes itself when the cart
// empties, and with true when the sale is to be confirmed.
class CheckoutSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 520;

    CheckoutSheet(SoftDialog& dialog, CheckoutFlow* flow, CartActions actions, QWidget* parent = nullptr);

    // Takes the cart, the set-up and the choices again.
    void refresh();

    QString totalText() const;
    QString conversionText() const;
    QPushButton* rateButton() const { return m_rateButton; }
    QLineEdit* cashField() const { return m_cash; }
    bool showsCashBox() const;
    QString cashResultText() const;
    QPushButton* cashChip(const QString& label) const;
    ChoiceChip* methodChip(const QString& code) const;
    QStringList methodLabels() const;
    QLabel* emptyMethods() const { return m_noMethods; }
    SegmentedChoice* paidChoice() const { return m_paidChoice; }
    QPushButton* discountButton() const { return m_discount; }
    QPushButton* noteButton() const { return m_note; }
    KeyButton* confirmButton() const { return m_confirm; }
    // Presses the confirm button (once per opening).
    void pressConfirm();

private:
    void rebuildLines();
    void rebuildMethods(const QStringList& methods);
    void rebuildCashChips(const QString& currency);
    void editDiscount();
    void editNotes();
    void askQuantity(const QString& productId, const QString& quantity);

    SoftDialog& m_dialog;
    CheckoutFlow* m_flow;
    CartActions m_actions;
    bool m_submitted = false;
    bool m_closing = false;
    QStringList m_lineIds;
    QStringList m_shownMethods;
    QString m_chipCurrency;

    RollingNumber* m_total = nullptr;
    QLabel* m_conversion = nullptr;
    QPushButton* m_rateButton = nullptr;
    QVBoxLayout* m_lines = nullptr;
    QWidget* m_methodRow = nullptr;
    QLabel* m_noMethods = nullptr;
    QWidget* m_cashBox = nullptr;
    QLineEdit* m_cash = nullptr;
    QWidget* m_cashChips = nullptr;
    QWidget* m_cashResultRow = nullptr;
    QLabel* m_cashResultIcon = nullptr;
    QLabel* m_cashResult = nullptr;
    SegmentedChoice* m_paidChoice = nullptr;
    QPushButton* m_discount = nullptr;
    QPushButton* m_note = nullptr;
    KeyButton* m_confirm = nullptr;
};

// Opens the checkout sheet over `context`; it closes with true when the sale is to be confirmed.
SoftDialog* openCheckoutSheet(QWidget* context, CheckoutFlow* flow, CartActions actions);

} // namespace verallo

#pragma once

#include "app/theme/vr_icons.h"
#include "features/sales/ui/cart_actions.h"

#include <QStringList>
#include <QToolButton>
#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace verallo {

class KeyButton;
class QtyField;
class RollingNumber;
class Shake;

// The small square step button of the ticket lines ("Una menos", "Una más"); greyed and inert without an
// action.
class StepButton : public QToolButton {
    Q_OBJECT
public:
    static constexpr int kSize = 28;

    StepButton(VrIcon icon, const QString& tooltip, QWidget* parent = nullptr);
    void setAction(std::function<void()> action);
    bool isActive() const { return bool(m_action); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VrIcon m_icon;
    std::function<void()> m_action;
};

// The ticket panel of the wide new-sale layout: "Venta actual" with "Vaciar", the cart's lines with their
// tier-price mark, step buttons and quantity fields (capped at the available stock), the order discount, the
// total with the article count, and "Cobrar" (or "Iniciar turno" while the shift gate blocks selling) inside
// a shake. Rows are rebuilt when the cart's products change and updated in place otherwise, so a quantity
// being typed is kept.
class TicketPanel : public QWidget {
    Q_OBJECT
public:
    explicit TicketPanel(CartActions actions, QWidget* parent = nullptr);

    // Takes the cart, the gate and the shake count of the controller again.
    void refresh();

    KeyButton* mainButton() const { return m_main; }
    Shake* shake() const { return m_shake; }
    QString totalText() const;
    QString countText() const;
    // The "Descuento" row shows.
    bool showsDiscount() const;
    QString discountText() const;
    QWidget* footer() const { return m_footer; }
    // The row of the product, while the cart has it.
    QWidget* rowOf(const QString& productId) const;
    QtyField* qtyFieldOf(const QString& productId) const;
    StepButton* plusOf(const QString& productId) const;
    StepButton* minusOf(const QString& productId) const;
    QString priceTextOf(const QString& productId) const;
    QString amountTextOf(const QString& productId) const;

private:
    void rebuildRows();
    void updateRow(QWidget* row, int index);

    CartActions m_actions;
    QWidget* m_clear = nullptr;
    QWidget* m_empty = nullptr;
    QWidget* m_list = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QStringList m_shownIds;
    QWidget* m_footer = nullptr;
    QWidget* m_discountRow = nullptr;
    QLabel* m_discount = nullptr;
    QLabel* m_count = nullptr;
    RollingNumber* m_total = nullptr;
    KeyButton* m_main = nullptr;
    Shake* m_shake = nullptr;
};

} // namespace verallo

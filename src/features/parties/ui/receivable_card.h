#pragma once

#include "app/ui/key_card.h"
#include "app/ui/vr_table.h"
#include "features/parties/data/receivables_flow.h"

#include <functional>
#include <vector>

namespace verallo {

class IconButton;
class KeyButton;
class TextBlock;

// What a receivable's actions do; each gets the sale's id.
struct ReceivableActions {
    std::function<void(const QString&)> collect;
    std::function<void(const QString&)> assign;
    std::function<void(const QString&)> remind;
};

// A credit sale as a card of the narrow list: the customer, the notes or the sale's number, the day and age
// (red when overdue), the amount; under them the customer and reminder buttons and "Cobrar".
class ReceivableCard : public KeyCard {
    Q_OBJECT
public:
    explicit ReceivableCard(ReceivableActions actions, QWidget* parent = nullptr);

    void setRow(const ReceivableRow& row);
    const ReceivableRow& row() const { return m_row; }

    TextBlock* customerLine() const { return m_customer; }
    TextBlock* titleLine() const { return m_title; }
    TextBlock* captionLine() const { return m_caption; }
    TextBlock* amountLine() const { return m_amount; }
    // "Asignar cliente" or "Cambiar cliente", whichever is shown.
    IconButton* assignButton() const { return m_row.sale.customerId ? m_change : m_assign; }
    IconButton* remindButton() const { return m_remind; }
    KeyButton* collectButton() const { return m_collect; }

private:
    ReceivableActions m_actions;
    ReceivableRow m_row;
    TextBlock* m_customer;
    TextBlock* m_title;
    TextBlock* m_caption;
    TextBlock* m_amount;
    IconButton* m_assign;
    IconButton* m_change;
    IconButton* m_remind;
    KeyButton* m_collect;
};

// The desktop table's columns: "Cliente", "Detalle", "Fecha", "Antigüedad", "Total" (to the end), and the
// width kept after them for the actions.
std::vector<VrCol> receivableColumns();
inline constexpr int kReceivableActionsWidth = 196;

// A credit sale as a row of the desktop table, with the compact actions in its trailing area.
VrTableRow* makeReceivableTableRow(const ReceivableRow& row, const ReceivableActions& actions);

} // namespace verallo

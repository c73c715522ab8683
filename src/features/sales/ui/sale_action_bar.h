#pragma once

#include "features/sales/data/sale_row.h"

#include <QWidget>

#include <functional>

namespace verallo {

class KeyButton;

// What the buttons of a sale do; each gets the sale it was pressed for.
struct SaleCallbacks {
    std::function<void(const SaleRow&)> share;
    std::function<void(const SaleRow&)> print;
    std::function<void(const SaleRow&)> returnSale;
    std::function<void(const SaleRow&)> cancel;
};

// The buttons under a sale, `height` px high, wrapping when the width runs out: "Comprobante" and "Imprimir"
// for everybody; for administrators "Devolución" while the sale can be returned and "Anular" (red) while it
// is not cancelled.
class SaleActionBar : public QWidget {
    Q_OBJECT
public:
    SaleActionBar(SaleCallbacks callbacks, int height, QWidget* parent = nullptr);

    void setSale(const SaleRow& sale, bool admin);

    KeyButton* shareButton() const { return m_share; }
    KeyButton* printButton() const { return m_print; }
    KeyButton* returnButton() const { return m_return; }
    KeyButton* cancelButton() const { return m_cancel; }

private:
    SaleCallbacks m_callbacks;
    SaleRow m_sale;
    KeyButton* m_share;
    KeyButton* m_print;
    KeyButton* m_return;
    KeyButton* m_cancel;
};

} // namespace verallo

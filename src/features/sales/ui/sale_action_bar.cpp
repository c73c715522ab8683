/*
 * Shows the buttons for one sale and passes that sale to the callback of the one pressed. The bar
 * keeps its own copy, which setSale replaces, so the same buttons serve one sale after another.
 * Call setSale before showing the bar: until then the sale is an empty one and no button has been
 * hidden.
 */
#include "features/sales/ui/sale_action_bar.h"

#include "app/ui/flow_layout.h"
#include "app/ui/key_button.h"
#include "features/sales/ui/history_icons.h"

namespace verallo {

SaleActionBar::SaleActionBar(SaleCallbacks callbacks, int height, QWidget* parent)
    : QWidget(parent), m_callbacks(std::move(callbacks)) {
    auto* row = new FlowLayout(8, 8, this);
    row->setContentsMargins(0, 0, 0, 0);
    // Takes the callback as a pointer to a member of SaleCallbacks, so one lambda makes all four
    // buttons. The callback and the sale are looked up at the press, not now; an empty callback
    // makes the press do nothing.
    const auto button = [this, height, row](const char* name, const QString& label, VrIcon icon,
                                            KeyVariant variant,
                                            std::function<void(const SaleRow&)> SaleCallbacks::*action) {
        auto* made = new KeyButton(KeyButtonSpec{label,
                                                 [this, action] {
                                                     if (m_callbacks.*action)
                                                         (m_callbacks.*action)(m_sale);
                                                 },
                                                 icon, variant, false, false, true});
        made->setObjectName(QLatin1String(name));
        made->setFixedHeight(height);
        row->addWidget(made);
        return made;
    };
    m_share = button("share", QStringLiteral("Comprobante"), history_icons::share, KeyVariant::Secondary,
                     &SaleCallbacks::share);
    m_print = button("print", QStringLiteral("Imprimir"), history_icons::print, KeyVariant::Secondary,
                     &SaleCallbacks::print);
    m_return = button("return", QStringLiteral("Devolución"), history_icons::returns, KeyVariant::Secondary,
                      &SaleCallbacks::returnSale);
    m_cancel = button("cancel", QStringLiteral("Anular"), history_icons::cancel, KeyVariant::Danger,
                      &SaleCallbacks::cancel);
}

void SaleActionBar::setSale(const SaleRow& sale, bool admin) {
    // Callbacks receive a reference to this copy: one that calls setSale sees its argument change.
    m_sale = sale;
    m_return->setVisible(admin && sale.isReturnable());
    m_cancel->setVisible(admin && sale.stands());
}

} // namespace verallo

/*
 * Turns one order into a sale through a sheet whose choices live in a shared ConfirmFlow rather
 * than in the widgets. Input goes into the flow, its changed signal leads to refresh, and refresh
 * copies the flow's state back into the chips, the check box and the button. The button starts the
 * go coroutine, which turns the flow's outcome into a message, a question about prices or the
 * confirmed signal. openConfirmSheet creates the flow, hosts the sheet in a dialog and closes that
 * dialog on confirmed.
 */
#include "features/orders/ui/confirm_sheet.h"

#include "app/messages/confirm_dialogs.h"
#include "app/messages/message_bar.h"
#include "app/theme/theme.h"
#include "app/ui/dialog_card.h"
#include "app/ui/flow_layout.h"
#include "app/ui/focus_stops.h"
#include "app/ui/key_button.h"
#include "app/ui/plain_label.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/vr_page.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "core/money/pay_method.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace verallo {

namespace {

const QString kGo = QStringLiteral("Registrar venta");

} // namespace

ConfirmSheet::ConfirmSheet(std::shared_ptr<ConfirmFlow> flow, QWidget* parent)
    : QWidget(parent), m_flow(std::move(flow)) {
    setObjectName(QStringLiteral("confirmSheet"));
    const AppTextTheme text = appTextTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(plainLabel(QStringLiteral("Confirmar venta"), text.titleLarge));
    column->addWidget(plainLabel(m_flow->summary(), withSecondaryColor(text.bodyMedium)));

    column->addWidget(plainLabel(QStringLiteral("Método de pago"), withWeight(text.bodySmall, 600)));
    m_methods = new QWidget;
    m_methods->setObjectName(QStringLiteral("methods"));
    auto* methods = new FlowLayout(8, 8, m_methods);
    methods->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_methods);

    m_paid = new QCheckBox(QStringLiteral("Ya se cobró"));
    m_paid->setObjectName(QStringLiteral("paid"));
    m_paid->setChecked(m_flow->paid());
    connect(m_paid, &QCheckBox::toggled, this, [this](bool paid) { m_flow->setPaid(paid); });
    column->addWidget(m_paid);
    m_paidSubtitle = plainLabel(m_flow->paidSubtitle(), withSecondaryColor(text.bodySmall));
    m_paidSubtitle->setObjectName(QStringLiteral("paidSubtitle"));
    column->addWidget(m_paidSubtitle);

    column->addWidget(
        plainLabel(QStringLiteral("Se registrará la venta, se descontará el inventario y entrará en "
                                  "las estadísticas. Si algún producto no tiene existencias, no se "
                                  "registra nada."),
                   withSecondaryColor(text.bodyMedium)));
    // The button gets no action here; refresh gives it one, and takes it away while a confirmation
    // runs.
    m_go = new KeyButton({.label = kGo, .expand = true});
    m_go->setObjectName(QStringLiteral("registerSale"));
    column->addWidget(m_go);

    // The sheet is the connection's context, so the connection ends with the sheet even when the
    // flow lives on. The direct call fills in the chips and the button's action without waiting
    // for a first change.
    connect(m_flow.get(), &ConfirmFlow::changed, this, [this] { refresh(); });
    refresh();
}

// Searches by the object name that refresh gives the chips, so code "x" is found as "method:x";
// the result is null when the shop has no such method.
VrPill* ConfirmSheet::methodChip(const QString& code) const {
    return findChild<VrPill*>(QStringLiteral("method:") + code);
}

QString ConfirmSheet::paidSubtitle() const {
    return m_paidSubtitle->text();
}

// Rebuilds the chips when the list of methods differs from the one last drawn; otherwise the
// existing chips stay and just their selection is updated.
void ConfirmSheet::refresh() {
    if (m_flow->methods() != m_shownMethods) {
        m_shownMethods = m_flow->methods();
        QLayout* layout = m_methods->layout();
        // takeAt hands over the layout item, so both it and its widget have to be deleted. The old
        // chips go at once because methodChip searches by name and could otherwise find an old
        // chip instead of its replacement.
        while (QLayoutItem* item = layout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const QString& code : m_shownMethods) {
            auto* chip = new VrPill(methodLabel(code), false, [this, code] { m_flow->choose(code); });
            chip->setObjectName(QStringLiteral("method:") + code);
            layout->addWidget(chip);
        }
        // The chips come and go with the shop's set-up; Tab still meets them where they are drawn.
        chainTabs({m_methods, m_paid, m_go});
    }
    for (const QString& code : m_shownMethods)
        if (VrPill* chip = methodChip(code))
            chip->setSelected(code == m_flow->paymentMethod());
    // Setting the box fires toggled, which hands the flow the value it already holds.
    if (m_paid->isChecked() != m_flow->paid())
        m_paid->setChecked(m_flow->paid());
    m_paidSubtitle->setText(m_flow->paidSubtitle());
    const bool busy = m_flow->isBusy();
    m_go->setLabel(busy ? QStringLiteral("Registrando…") : kGo);
    // An empty function while busy leaves the button nothing to start, so a second press cannot
    // begin another confirmation.
    m_go->setOnPressed(busy ? std::function<void()>() : [this] {
        fireAndForget(go(), lcApp(), QStringLiteral("confirming an order"));
    });
}

QCoro::Task<> ConfirmSheet::go(bool currentPrices) {
    // The sheet can be destroyed during any wait below. This pointer then turns null, and it is
    // tested after a wait before a member is used again.
    QPointer<ConfirmSheet> self(this);
    // The flow outlives the sheet for as long as its confirmation runs.
    const std::shared_ptr<ConfirmFlow> flow = m_flow;
    if (!flow->isBusy())
        clearMessages(this);
    const OrderConfirmOutcome outcome = co_await flow->go(currentPrices);
    if (!self)
        co_return;
    switch (outcome.kind) {
    case OrderConfirmOutcome::Kind::Confirmed:
        emit confirmed();
        break;
    case OrderConfirmOutcome::Kind::Stopped:
        showMessage(this, outcome.message);
        break;
    case OrderConfirmOutcome::Kind::Failed:
        showMessage(this, outcome.message, true);
        break;
    // The flow is left with an answer to its price question on each path: go(true) accepts,
    // declinePrices refuses. If the sheet vanished while the question was open, the refusal goes
    // through the local shared pointer, since m_flow is gone with the sheet.
    case OrderConfirmOutcome::Kind::PriceChanged: {
        const bool current = co_await confirm(
            this, ConfirmSpec{QStringLiteral("Cambió un precio"),
                              QStringLiteral("Algún producto cambió de precio desde que el cliente "
                                             "hizo el pedido. ¿Quieres cobrar con los precios "
                                             "actuales?"),
                              QStringLiteral("No, revisar"), QStringLiteral("Usar precios actuales")});
        if (!self) {
            flow->declinePrices();
            co_return;
        }
        // The nested call handles its own outcome, so a further price change would ask again.
        if (current)
            co_await go(true);
        else
            flow->declinePrices();
        break;
    }
    case OrderConfirmOutcome::Kind::Ignored:
        break;
    }
}

// Each call makes a new flow, so choices from an earlier sheet do not carry over. The dialog is
// returned so that the caller can await its result.
SoftDialog* openConfirmSheet(QWidget* context, ProviderContainer& container, OrderView order) {
    auto flow = std::make_shared<ConfirmFlow>(container, std::move(order));
    SoftDialog* dialog = openSoftDialog(context, [flow](SoftDialog& host) -> QWidget* {
        QVBoxLayout* column = nullptr;
        auto* card = DialogCard::withColumn(ConfirmSheet::kWidth, column);
        auto* sheet = new ConfirmSheet(flow);
        column->addWidget(sheet);
        // The sale may be confirmed when the dialog is already on its way out; the test keeps it
        // from being popped a second time.
        QObject::connect(sheet, &ConfirmSheet::confirmed, &host, [&host] {
            if (!host.isClosing())
                host.pop(true);
        });
        return card;
    });
    dialog->setPlacement(SoftDialog::Placement::Bottom);
    return dialog;
}

} // namespace verallo

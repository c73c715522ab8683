/*
 * Takes a cart from the checkout sheet to a finished sale and shows what came of it. show() opens
 * the sheet and waits for its answer, runConfirm() has the checkout flow confirm the sale, and
 * presentSale() turns the outcome into a message, a conflict dialog or the undo bar. The buttons
 * of the bar and the dialog lead back into undoSale(), shareReceipt() and printSale(). A coroutine
 * or a callback can run after this object is gone, so those that need it hold a QPointer and check
 * it first. The sale itself travels as a shared pointer, alive while a callback still holds it.
 */
#include "features/sales/ui/new_sale_checkout.h"

#include "app/messages/message_bar.h"
#include "app/notifications/text_share_sheet.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/theme/vr_icons.h"
#include "app/ui/celebrations.h"
#include "app/ui/dialog_card.h"
#include "app/ui/key_button.h"
#include "app/ui/plain_label.h"
#include "app/ui/soft_dialog.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "features/printing/ui/print_receipt.h"
#include "features/sales/data/checkout_flow.h"
#include "features/sales/data/new_sale_controller.h"
#include "features/sales/ui/cart_actions.h"
#include "features/sales/ui/checkout_sheet.h"
#include "features/sales/ui/sale_icons.h"
#include "features/sales/ui/sale_undo_bar.h"

#include <QLabel>
#include <QVBoxLayout>

#include <chrono>

namespace verallo {

namespace {

// How long the message about a replaced cart stays, with its "Deshacer". The bar of the sale just
// made takes no duration from here.
constexpr std::chrono::milliseconds kUndoBar{3000};
constexpr std::chrono::milliseconds kUndoResultBar{4000};

} // namespace

// Being a child of the screen, this object is deleted with it. The container, the controller and
// the flow are borrowed: nothing here deletes them, so they must stay valid while it works.
NewSaleCheckout::NewSaleCheckout(QWidget* screen, ProviderContainer& container, NewSaleController* controller,
                                 CheckoutFlow* checkout, std::function<void(const NewSaleOutcome&)> present)
    : QObject(screen), m_screen(screen), m_container(container), m_controller(controller),
      m_checkout(checkout), m_present(std::move(present)) {}

// Nothing resets m_sheet by hand: the QPointer turns null once the dialog is deleted, and that is
// also what lets show() open the next one.
SoftDialog* NewSaleCheckout::sheet() const {
    return m_sheet.data();
}

SaleUndoBar* NewSaleCheckout::undoBar() const {
    return m_undoBar.data();
}

QCoro::Task<> NewSaleCheckout::show() {
    // A second call while a sheet is open ends here, so one cart can't be offered for charging in
    // two sheets at once.
    if (m_sheet || m_controller->cart().isEmpty())
        co_return;
    const QPointer<NewSaleCheckout> self(this);
    // The cart actions get the controller and a way to present an outcome through m_present; their
    // other three members stay at their defaults.
    const QPointer<SoftDialog> sheet = openCheckoutSheet(m_screen, m_checkout,
                                                         CartActions{m_controller,
                                                                     [self](const NewSaleOutcome& outcome) {
                                                                         if (self)
                                                                             self->m_present(outcome);
                                                                     },
                                                                     {},
                                                                     {},
                                                                     {}});
    m_sheet = sheet;
    // The coroutine sleeps here for as long as the sheet is open. The screen may be destroyed
    // meanwhile, so no member may be used after this line before `self` is checked.
    const QVariant confirmed = co_await sheet->result();
    // An invalid QVariant converts to false, so a sheet that ends without a value counts as not
    // accepted and nothing is charged.
    if (!self || !confirmed.toBool())
        co_return;
    co_await self->runConfirm();
}

// Reached only after the sheet was accepted. It waits for the flow's confirmation, has the recent
// sales read again when a sale exists, and hands the outcome to presentSale().
QCoro::Task<> NewSaleCheckout::runConfirm() {
    const QPointer<NewSaleCheckout> self(this);
    const ConfirmOutcome outcome = co_await m_checkout->confirm();
    // With no screen left there is nowhere to present the outcome, so it is dropped here; the
    // confirmation itself has already run by then.
    if (!self || outcome.screenGone)
        co_return;
    // A sale made: "Repetir última venta" and the quick row take it.
    if (outcome.kind == ConfirmOutcome::Kind::Sold || outcome.kind == ConfirmOutcome::Kind::Conflict)
        fireAndForget(self->m_controller->loadRecent(), lcApp(), QStringLiteral("loading the recent sales"));
    // The read of the recent sales isn't awaited, so the outcome is shown without waiting for that
    // list.
    self->presentSale(outcome);
}

// For Conflict and Sold, `outcome.sale` must be set: their buttons dereference it without a check.
// The other kinds never read it.
void NewSaleCheckout::presentSale(const ConfirmOutcome& outcome) {
    QWidget* screen = m_screen;
    // May be null, which is why it is tested before use further down.
    MessageBarManager* bars = MessageBarManager::forContext(screen);
    switch (outcome.kind) {
    case ConfirmOutcome::Kind::Skipped:
        return;
    case ConfirmOutcome::Kind::MissingRate:
    case ConfirmOutcome::Kind::PriceChanged:
        showMessage(screen, outcome.message);
        return;
    case ConfirmOutcome::Kind::Failed:
        showMessage(screen, outcome.message, true);
        return;
    // A conflict still has a sale and a receipt, so it can be shared and printed, but it returns
    // before the celebration, the undo bar and the automatic printing.
    case ConfirmOutcome::Kind::Conflict: {
        // The sale and the text are copied out because `outcome` belongs to the coroutine that
        // called, which ends while the dialog is still open.
        const std::shared_ptr<const SoldSale> sale = outcome.sale;
        const QPointer<NewSaleCheckout> self(this);
        const QString text = outcome.message;
        openSoftDialog(screen, [self, sale, text](SoftDialog& dialog) -> QWidget* {
            QVBoxLayout* column = nullptr;
            auto* card = DialogCard::withColumn(420, column);
            card->setObjectName(QStringLiteral("conflictDialog"));
            const AppTextTheme theme = appTextTheme();
            auto* icon = new QLabel(sale_icons::warning.text());
            setTextStyle(icon, VrIcons::font(36), AppColors::warning());
            column->addWidget(icon, 0, Qt::AlignHCenter);
            column->addWidget(
                plainLabel(QStringLiteral("Venta en conflicto"), withWeight(theme.titleLarge, 700)));
            QLabel* body = plainLabel(text, theme.bodyMedium);
            body->setWordWrap(true);
            column->addWidget(body);
            // Sharing and printing leave the dialog open, so the seller can do both before
            // pressing "Listo".
            auto* share = new KeyButton({.label = QStringLiteral("Compartir comprobante"),
                                         .onPressed =
                                             [self, sale] {
                                                 if (self)
                                                     self->shareReceipt(*sale);
                                             },
                                         .variant = KeyVariant::Secondary,
                                         .expand = true});
            share->setObjectName(QStringLiteral("shareReceipt"));
            column->addWidget(share);
            auto* print = new KeyButton({.label = QStringLiteral("Imprimir"),
                                         .onPressed =
                                             [self, sale] {
                                                 if (self)
                                                     self->printSale(*sale);
                                             },
                                         .variant = KeyVariant::Secondary,
                                         .expand = true});
            print->setObjectName(QStringLiteral("printReceipt"));
            column->addWidget(print);
            auto* done = new KeyButton({.label = QStringLiteral("Listo"),
                                        .onPressed =
                                            [&dialog] {
                                                // A second press while the dialog is already closing
                                                // must not pop it again.
                                                if (!dialog.isClosing())
                                                    dialog.pop();
                                            },
                                        .expand = true});
            done->setObjectName(QStringLiteral("done"));
            column->addWidget(done);
            return card;
        });
        return;
    }
    case ConfirmOutcome::Kind::Sold:
        break;
    }
    const std::shared_ptr<const SoldSale> sale = outcome.sale;
    if (outcome.celebration)
        celebrate(screen, *outcome.celebration, outcome.celebrationText);
    // Clears the message on screen to make way for the bar of the new sale.
    if (bars)
        bars->closeCurrent();
    // Only the latest sale keeps a bar: after two quick sales, the first one's undo goes away when
    // the second one's bar appears.
    if (m_undoBar)
        m_undoBar->dismiss();
    const QPointer<NewSaleCheckout> self(this);
    m_undoBar = new SaleUndoBar(
        outcome.message,
        [self, sale] {
            // The shared pointer is passed by value, so the sale outlives the bar and its
            // callbacks while the undo runs.
            if (self)
                fireAndForget(self->undoSale(sale), lcApp(), QStringLiteral("undoing a sale"));
        },
        [self, sale] {
            if (self)
                self->shareReceipt(*sale);
        },
        [self, sale] {
            if (self)
                self->printSale(*sale);
        },
        screen);
    // Comes after the bar is made and isn't awaited, so undo and share are already there while the
    // receipt prints.
    if (outcome.autoPrint)
        printSale(*sale);
}

// Runs from the bar's undo button. It shows the flow's result, then offers back the cart that the
// undone sale displaced, if there was one.
QCoro::Task<> NewSaleCheckout::undoSale(std::shared_ptr<const SoldSale> sale) {
    const QPointer<NewSaleCheckout> self(this);
    const SaleUndoOutcome outcome = co_await m_checkout->undo(std::move(sale));
    if (!self)
        co_return;
    QWidget* screen = self->m_screen;
    if (MessageBarManager* bars = MessageBarManager::forContext(screen))
        bars->closeCurrent();
    // The nullopt means this message has no action button; an undo can't itself be undone from it.
    showMessage(screen, outcome.message, kUndoResultBar, std::nullopt);
    if (outcome.replaced) {
        // The cart begun meanwhile is not lost: it can come back.
        const QPointer<NewSaleController> controller(self->m_controller);
        // The action can be pressed long after this coroutine has ended, so it takes its own copy
        // of the cart and a guarded pointer to the controller. It doesn't need this object at all.
        const Cart replaced = *outcome.replaced;
        showMessage(screen, QStringLiteral("Se guardó el carrito que tenías abierto."), kUndoBar,
                    MessageAction{QStringLiteral("Deshacer"), [controller, replaced] {
                                      if (controller)
                                          controller->restoreCart(replaced);
                                  }});
    }
}

// One receipt text serves both ways out: it is the text to share and the content of the WhatsApp
// link.
void NewSaleCheckout::shareReceipt(const SoldSale& sale) {
    openTextShare(m_screen, m_container,
                  TextShare{QStringLiteral("Compartir comprobante"), sale.receiptText,
                            QStringLiteral("comprobante.txt"), whatsAppLink(sale.receiptText),
                            QStringLiteral("Abrir en WhatsApp")});
}

// Prints from `sale.receipt`, not from the text that is shared, and reports under the printing log
// category. The caller doesn't wait for the printer.
void NewSaleCheckout::printSale(const SoldSale& sale) {
    fireAndForget(printReceipt(m_screen, m_container, sale.receipt), lcPrinting(),
                  QStringLiteral("printing a sale's receipt"));
}

} // namespace verallo

/*
 * Takes a supplier payment from the form to SupplierPaymentFlow and shows how it ended. save()
 * lets one attempt through at a time; saveFlow() locks the form, waits for the flow and then
 * either closes the dialog or explains under the fields. The answer may arrive after the card is
 * gone, so the outcome can also be told on the page behind. The flow's lock decides whether the
 * fields may be edited again, and setBusy() applies it to the widgets.
 */
#include "features/parties/ui/supplier_payment_dialog.h"

#include "app/messages/message_bar.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/dialog_card.h"
#include "app/ui/form_parts.h"
#include "app/ui/key_button.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/text_block.h"
#include "app/ui/vr_page.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace verallo {

namespace {

const QString kRetryHint =
    QStringLiteral("Toca «Guardar» para intentarlo otra vez: el pago se anota una sola vez.");
const QString kUnfinished = QStringLiteral("Este pago se envió y no se supo si llegó. ");

} // namespace

SupplierPaymentCard::SupplierPaymentCard(SoftDialog& dialog, ProviderContainer& container, QString supplierId,
                                         Decimal owed, QWidget* page)
    : m_dialog(dialog), m_page(page),
      m_flow(std::make_unique<SupplierPaymentFlow>(container, std::move(supplierId), std::move(owed))) {
    setObjectName(QStringLiteral("supplierPayment"));
    QVBoxLayout* column = titledDialogColumn(this, kWidth, QStringLiteral("Registrar pago"));

    m_amount = formLineField("amount", QStringLiteral("Monto pagado en CUP"), m_flow->initialAmount());
    // This only guides on-screen keyboards; other text can still be typed, and pay() answers it
    // with an Invalid outcome.
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    column->addWidget(formFieldLabel(QStringLiteral("Monto pagado en CUP")));
    column->addWidget(m_amount);

    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    // Starts selected to agree with the initial value of m_method. The chips only show the method;
    // form() reads the member.
    m_cash = new VrPill(QStringLiteral("Efectivo"), true, [this] { setMethod(SupplierPayMethod::Cash); });
    m_cash->setObjectName(QStringLiteral("cash"));
    m_transfer = new VrPill(QStringLiteral("Transferencia"), false,
                            [this] { setMethod(SupplierPayMethod::Transfer); });
    m_transfer->setObjectName(QStringLiteral("transfer"));
    chips->addWidget(m_cash);
    chips->addWidget(m_transfer);
    chips->addStretch(1);
    column->addLayout(chips);

    m_note = formLineField("note", QStringLiteral("Nota"), QString(), SupplierPaymentFlow::kMaxNote);
    column->addWidget(formFieldLabel(QStringLiteral("Nota (opcional)")));
    column->addWidget(m_note);

    m_error = formErrorLabel("paymentError");
    column->addWidget(m_error);

    m_save =
        new KeyButton({.label = QStringLiteral("Guardar"), .onPressed = [this] { save(); }, .compact = true});
    m_save->setObjectName(QStringLiteral("save"));
    m_cancel = addDialogButtons(column, m_save);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (!m_dialog.isClosing())
            m_dialog.pop(false);
    });

    for (QLineEdit* field : {m_amount, m_note})
        connect(field, &QLineEdit::returnPressed, this, [this] { save(); });
    setTabOrder(m_amount, m_cash);
    setTabOrder(m_cash, m_transfer);
    setTabOrder(m_transfer, m_note);
    // A payment sent before whose outcome is still unknown comes back as it was sent.
    if (const std::optional<SupplierPayment>& sent = m_flow->sentPayment()) {
        // Written straight to the members, because setMethod() ignores changes while the flow is
        // locked.
        m_method = sent->method;
        m_cash->setSelected(m_method == SupplierPayMethod::Cash);
        m_transfer->setSelected(m_method == SupplierPayMethod::Transfer);
        m_note->setText(sent->note.value_or(QString()));
        m_error->setText(kUnfinished + kRetryHint);
        m_error->show();
        // Nothing is running here; the call is made to apply the flow's lock to the fields. It
        // leaves the error visible, as only a busy state hides it.
        setBusy(false);
    }
    m_amount->setFocus();
    // With the text selected, typing replaces the prefilled amount.
    m_amount->selectAll();
}

SupplierPaymentCard::~SupplierPaymentCard() = default;

SupplierPaymentForm SupplierPaymentCard::form() const {
    return {m_amount->text(), m_method, m_note->text()};
}

// Sets both chips on each call, so exactly one is selected. While the flow is locked a press
// changes nothing, which keeps the method of the payment already sent.
void SupplierPaymentCard::setMethod(SupplierPayMethod method) {
    if (m_flow->isLocked())
        return;
    m_method = method;
    m_cash->setSelected(method == SupplierPayMethod::Cash);
    m_transfer->setSelected(method == SupplierPayMethod::Transfer);
}

void SupplierPaymentCard::save() {
    // Enter in a field and the button both lead here. saveFlow() sets m_busy before its first
    // wait, so a second Enter sends nothing.
    if (m_busy || m_dialog.isClosing())
        return;
    fireAndForget(saveFlow(), lcApp(), QStringLiteral("recording a supplier payment"));
}

QCoro::Task<> SupplierPaymentCard::saveFlow() {
    // Copies kept by the coroutine itself: after the wait the card may no longer exist, and its
    // members, m_page included, could not be read to find out.
    QPointer<SupplierPaymentCard> self(this);
    QPointer<SoftDialog> dialog(&m_dialog);
    QPointer<QWidget> page = m_page;
    setBusy(true);
    const SupplierPaymentOutcome outcome = co_await m_flow->pay(form());
    // Whether there is still a form to update. The page is checked apart from it, since it can
    // outlive the dialog.
    const bool shown = self && dialog && !dialog->isClosing();
    // A recorded payment is announced on the page in either case, with the dialog open or already
    // closed.
    if (outcome.kind == SupplierPaymentOutcome::Kind::Paid && page)
        showMessage(page, outcome.message);
    // Closed while it was being sent: the page still tells how it ended.
    if (outcome.kind == SupplierPaymentOutcome::Kind::Failed && !shown && page)
        showMessage(page, outcome.message + QLatin1Char('\n') + kRetryHint, true);
    // A refused or skipped payment ends silently here when the dialog has closed.
    if (!shown)
        co_return;
    // Must come before setBusy(false), which reads the lock to decide whether the fields open for
    // editing.
    m_flow->unlockAfterRefusal();
    setBusy(false);
    switch (outcome.kind) {
    case SupplierPaymentOutcome::Kind::Paid:
        dialog->pop(true);
        break;
    // The amount gets the focus whichever field was refused.
    case SupplierPaymentOutcome::Kind::Invalid:
        m_error->setText(outcome.message);
        m_error->show();
        m_amount->setFocus();
        break;
    case SupplierPaymentOutcome::Kind::Failed:
        m_error->setText(outcome.message + QLatin1Char('\n') + kRetryHint);
        m_error->show();
        break;
    case SupplierPaymentOutcome::Kind::Skipped:
        // Closes with false, the same result as "Cancelar", so the opener does not take it for a
        // recorded payment.
        dialog->pop(false);
        break;
    }
}

void SupplierPaymentCard::setBusy(bool busy) {
    m_busy = busy;
    m_save->setLoading(busy);
    // The call runs on when the dialog closes: it is not offered as a way to stop it.
    m_cancel->setEnabled(!busy);
    // Clears the message of the last attempt. The opposite call does not bring it back: whoever
    // has something to say sets and shows it.
    if (busy)
        m_error->hide();
    // A payment once sent keeps its fields: a retry must send the very same payment under its id.
    const bool editable = !busy && !m_flow->isLocked();
    // With the flow locked and nothing running, "Guardar" and "Cancelar" work but the fields do
    // not change. The texts become read-only rather than disabled, so they can still be selected
    // and copied.
    m_amount->setReadOnly(!editable);
    m_note->setReadOnly(!editable);
    m_cash->setEnabled(editable);
    m_transfer->setEnabled(editable);
}

SoftDialog* openSupplierPayment(QWidget* context, ProviderContainer& container, const QString& supplierId,
                                const Decimal& owed) {
    // The id and the amount are copied into the callback, so the caller's references need not
    // last; the container is kept by pointer and must outlive the dialog.
    ProviderContainer* scope = &container;
    QPointer<QWidget> page(context);
    return openSoftDialog(context, [scope, supplierId, owed, page](SoftDialog& dialog) -> QWidget* {
        return new SupplierPaymentCard(dialog, *scope, supplierId, owed, page.data());
    });
}

} // namespace verallo

/*
 * Builds the form for a stock entry, adjustment or loss and carries its submission through to the
 * end. The kind decides the texts and the extra parts: a cost field for an entry, reason chips and
 * a cost estimate for a loss. submit() starts a coroutine that locks the form, awaits the flow's
 * record() and then either unlocks it for another try or closes the dialog with a success flag.
 * Since the dialog can disappear during that wait, results other than invalid input are reported
 * on the page behind it.
 */
#include "features/inventory/ui/product_inventory_dialog.h"

#include "app/messages/message_bar.h"
#include "app/ui/form_parts.h"
#include "app/ui/key_button.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/vr_page.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "core/money/money.h"
#include "features/inventory/ui/receive_goods_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace verallo {

namespace {

struct Texts {
    QString quantityLabel;
    QString quantityHint;
    QString notesLabel;
    QString notesHint;
};

// The loss texts sit after the switch, so the function returns a value on every path without
// needing a default case.
Texts textsOf(StockOperationKind kind) {
    switch (kind) {
    case StockOperationKind::Entry:
        return {QStringLiteral("Cantidad"), QStringLiteral("Ej. 12"), QStringLiteral("Observaciones"),
                QStringLiteral("Ej. Compra del lunes")};
    case StockOperationKind::Adjustment:
        return {QStringLiteral("Cantidad (negativa para restar)"),
                QStringLiteral("Ej. 5 para sumar, -2 para restar"), QStringLiteral("Motivo (obligatorio)"),
                QStringLiteral("Ej. Lo contamos y faltaban 2")};
    case StockOperationKind::Loss:
        break;
    }
    return {QStringLiteral("Cantidad"), QStringLiteral("Ej. 12"),
            QStringLiteral("Detalle (obligatorio si es «Otro»)"), QStringLiteral("Ej. Se cayó la caja")};
}

QLineEdit* field(QVBoxLayout* column, const char* name, const QString& label, const QString& hint) {
    QLineEdit* edit = formLineField(name, label);
    edit->setPlaceholderText(hint);
    column->addWidget(formFieldLabel(label));
    column->addWidget(edit);
    return edit;
}

} // namespace

QString ProductInventoryDialog::title(StockOperationKind kind) {
    switch (kind) {
    case StockOperationKind::Entry:
        return QStringLiteral("Entrada de mercancía");
    case StockOperationKind::Adjustment:
        return QStringLiteral("Ajuste (+ o \u2212)");
    case StockOperationKind::Loss:
        break;
    }
    return QStringLiteral("Registrar merma");
}

ProductInventoryDialog::ProductInventoryDialog(SoftDialog& dialog, ProductInventoryFlow* flow,
                                               StockOperationKind kind, QWidget* page)
    : m_dialog(dialog), m_flow(flow), m_page(page), m_kind(kind), m_unitCost(flow->unitCost()) {
    setObjectName(QStringLiteral("stockOperation"));
    const Texts texts = textsOf(kind);
    QVBoxLayout* column = titledDialogColumn(this, kWidth, title(kind));
    m_quantity = field(column, "quantity", texts.quantityLabel, texts.quantityHint);
    m_quantity->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Connected for every kind; refreshEstimate() does nothing where there is no estimate label.
    connect(m_quantity, &QLineEdit::textChanged, this, [this] { refreshEstimate(); });
    if (kind == StockOperationKind::Entry) {
        m_cost = field(column, "unitCost", QStringLiteral("Costo unitario CUP (opcional)"),
                       QStringLiteral("Ej. 150"));
        m_cost->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    }
    if (kind == StockOperationKind::Loss) {
        column->addWidget(formFieldLabel(QStringLiteral("¿Qué pasó?")));
        // Two fixed rows of three: the dialog's column gives a wrapping row no height of its own.
        auto* chips = new QWidget;
        auto* rows = new QVBoxLayout(chips);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(8);
        QHBoxLayout* row = nullptr;
        for (const QString& reason : stockLossReasons()) {
            // The size is read before the new chip is pushed, so a row starts at sizes 0 and 3:
            // chips one to three share the first row and the fourth opens the second.
            if (m_reasons.size() % 3 == 0) {
                row = new QHBoxLayout;
                row->setSpacing(8);
                rows->addLayout(row);
            }
            auto* chip = new VrPill(reason, false, [this, reason] { chooseReason(reason); });
            chip->setObjectName(QStringLiteral("reason:") + reason);
            m_reasons.push_back(chip);
            row->addWidget(chip);
        }
        // Only addLayout() has filled rows, so each item holds a QHBoxLayout and the cast holds.
        // The stretch goes in last, which keeps the chips together at the start of their row.
        for (int i = 0; i < rows->count(); ++i)
            static_cast<QHBoxLayout*>(rows->itemAt(i)->layout())->addStretch();
        column->addWidget(chips);
        m_estimate = new QLabel;
        m_estimate->setObjectName(QStringLiteral("estimate"));
        m_estimate->setTextFormat(Qt::PlainText);
        // One text line of height is reserved because the label starts out empty.
        m_estimate->setMinimumHeight(m_estimate->fontMetrics().height());
        column->addWidget(m_estimate);
    }
    m_notes = field(column, "notes", texts.notesLabel, texts.notesHint);
    m_error = formErrorLabel("operationError");
    column->addWidget(m_error);

    m_register = new KeyButton(
        {.label = QStringLiteral("Registrar"), .onPressed = [this] { submit(); }, .compact = true});
    m_register->setObjectName(QStringLiteral("register"));
    m_cancel = addDialogButtons(column, m_register);
    // Cancelling is ignored while an operation is being recorded, and once the dialog is closing,
    // so that it is not popped a second time.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (!m_busy && !m_dialog.isClosing())
            m_dialog.pop(false);
    });
    // m_cost is null unless this is an entry, hence the check; Enter in a field submits just like
    // the button.
    for (QLineEdit* edit : {m_quantity, m_cost, m_notes})
        if (edit)
            connect(edit, &QLineEdit::returnPressed, this, [this] { submit(); });
    m_quantity->setFocus();
}

VrPill* ProductInventoryDialog::reasonChip(const QString& reason) const {
    for (VrPill* chip : m_reasons)
        if (chip->label() == reason)
            return chip;
    return nullptr;
}

// Hands over the raw texts without parsing them. Without a cost field the cost is an empty string,
// and the reason stays nullopt until a chip is chosen.
StockOperationForm ProductInventoryDialog::form() const {
    return {m_quantity->text(), m_cost ? m_cost->text() : QString(), m_notes->text(), m_reason};
}

void ProductInventoryDialog::chooseReason(const QString& reason) {
    if (m_busy)
        return;
    // Choosing the selected reason again clears it. The loop then updates every chip, so at most
    // the one whose label matches m_reason is selected.
    m_reason = m_reason == reason ? std::nullopt : std::optional<QString>(reason);
    for (VrPill* chip : m_reasons)
        chip->setSelected(m_reason && chip->label() == *m_reason);
}

// Uses the unit cost read when the dialog was built, so a later change of cost does not alter the
// estimate. With no estimate for the typed text, the line is emptied.
void ProductInventoryDialog::refreshEstimate() {
    if (!m_estimate)
        return;
    const std::optional<Decimal> estimate = estimatedLossCost(m_quantity->text(), m_unitCost);
    // The line keeps its place while empty, so the dialog does not jump as the quantity is typed.
    m_estimate->setText(estimate ? QStringLiteral("Costo estimado: ") + Money::cup(*estimate) : QString());
}

void ProductInventoryDialog::submit() {
    // Enter can still arrive while the fields are read-only, so the busy check here is what
    // prevents a second recording of the same form.
    if (m_busy || m_dialog.isClosing() || !m_flow)
        return;
    fireAndForget(submitFlow(), lcApp(), QStringLiteral("recording a stock operation"));
}

QCoro::Task<> ProductInventoryDialog::submitFlow() {
    // Guarded copies are taken before the wait because this dialog may be deleted during it. The
    // page is copied too, since m_page could not be read afterwards.
    QPointer<ProductInventoryDialog> self(this);
    QPointer<SoftDialog> dialog(&m_dialog);
    QPointer<QWidget> page = m_page;
    setBusy(true);
    // The form is read after setBusy(true) and before the coroutine suspends, so what is recorded
    // is what the user submitted.
    const StockOperationOutcome outcome = co_await m_flow->record(m_kind, form());
    using Kind = StockOperationOutcome::Kind;
    // These messages come before the check on self, so the user learns the result even if the
    // dialog is already gone.
    if (page && (outcome.kind == Kind::Recorded || outcome.kind == Kind::Queued))
        showSaved(page, outcome.message);
    if (page && (outcome.kind == Kind::Failed || outcome.kind == Kind::NotAllowed))
        showMessage(page, outcome.message, true);
    // Members may be used only past this point; a dialog that is closing must not be popped again.
    if (!self || !dialog || dialog->isClosing())
        co_return;
    // Unlocking leaves the error label alone, as only setBusy(true) hides it. An error therefore
    // stays visible until the next submission.
    setBusy(false);
    switch (outcome.kind) {
    // Invalid input keeps the dialog open with the typed values, ready to be corrected.
    case Kind::Invalid:
        m_error->setText(outcome.message);
        m_error->show();
        m_quantity->setFocus();
        break;
    case Kind::Busy:
        break;
    case Kind::Recorded:
    case Kind::Queued:
    case Kind::Failed:
    case Kind::NotAllowed:
        // The dialog closes with true for a recorded or queued operation and with false for a
        // failed or disallowed one, the same value as cancelling.
        dialog->pop(outcome.kind == Kind::Recorded || outcome.kind == Kind::Queued);
        break;
    }
}

// Read-only fields keep their text visible during the wait. The chips are not disabled here;
// chooseReason() checks m_busy instead.
void ProductInventoryDialog::setBusy(bool busy) {
    m_busy = busy;
    m_register->setLoading(busy);
    m_cancel->setEnabled(!busy);
    if (busy)
        m_error->hide();
    for (QLineEdit* edit : {m_quantity, m_cost, m_notes})
        if (edit)
            edit->setReadOnly(busy);
}

// The builder captures guarded pointers, so a page destroyed before it runs arrives as null
// instead of dangling.
SoftDialog* openStockOperation(QWidget* context, ProductInventoryFlow* flow, StockOperationKind kind) {
    QPointer<QWidget> page(context);
    QPointer<ProductInventoryFlow> guarded(flow);
    return openSoftDialog(context, [guarded, kind, page](SoftDialog& dialog) -> QWidget* {
        return new ProductInventoryDialog(dialog, guarded.data(), kind, page.data());
    });
}

} // namespace verallo

/*
 * Asks for a cash move in a sheet and records it. addCashMove opens the sheet, through askCashMove
 * or a replacement given by the caller, and waits for the answer. Meanwhile MoveSheet passes
 * choices and typed text to its form, which holds the state and does the checking, and reports
 * just a checked answer through its callback. That answer then goes to the shift notifier, and the
 * outcome is shown as a message on the calling widget.
 */
#include "features/shifts/ui/cash_move_sheet.h"

#include "app/errors/friendly_error.h"
#include "app/messages/message_bar.h"
#include "app/theme/theme.h"
#include "app/ui/flow_layout.h"
#include "app/ui/form_controls.h"
#include "app/ui/key_button.h"
#include "app/ui/labeled_field.h"
#include "app/ui/sheet_card.h"
#include "app/ui/text_block.h"
#include "app/ui/vr_page.h"
#include "core/money/pay_method.h"
#include "features/payments/data/payments_providers.h"
#include "features/shifts/data/cash_codes.h"
#include "features/shifts/data/shift_controller.h"
#include "features/shifts/ui/shift_icons.h"
#include "features/shifts/ui/shift_widgets.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace verallo {

namespace {

bool isOut(const QString& kind) {
    return kind == QLatin1String("out");
}

// The box has no parent yet; the layout it is added to takes it over. The chips keep the order of
// the list.
QWidget* chipRow(const QList<VrPill*>& chips) {
    auto* box = new QWidget;
    auto* flow = new FlowLayout(8, 8, box);
    flow->setContentsMargins(0, 0, 0, 0);
    for (VrPill* chip : chips)
        flow->addWidget(chip);
    return box;
}

} // namespace

MoveSheet::MoveSheet(QString kind, QStringList codes, QString preselected,
                     std::function<void(CashMoveAnswer)> done, QWidget* parent)
    : QWidget(parent), m_form(std::move(kind), std::move(codes), std::move(preselected)),
      m_done(std::move(done)), m_amount(new QLineEdit), m_reason(new QLineEdit) {
    setObjectName(QStringLiteral("moveSheet"));
    // Read from the form because the `kind` parameter was already moved into it.
    const bool out = isOut(m_form.kind());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const AppTextTheme text = appTextTheme();
    column->addWidget(new TextBlock(out ? QStringLiteral("Anotar gasto") : QStringLiteral("Entrada de caja"),
                                    text.titleLarge));
    const TextStyle secondary = withSecondaryColor(text.bodyMedium);
    column->addWidget(new TextBlock(
        out ? QStringLiteral("Dinero que sacas de la caja durante el turno. Se descuenta de lo que debe "
                             "haber al cuadrar.")
            : QStringLiteral(
                  "Efectivo que pones en la caja durante el turno. Se suma a lo que debe haber al cuadrar."),
        secondary));

    m_amount->setObjectName(QStringLiteral("amount"));
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(m_amount, &QLineEdit::returnPressed, this, [this] { submit(); });
    column->addWidget(new LabeledField(QStringLiteral("Monto"), m_amount));

    // Without a choice of methods there are no chips, `m_methods` stays empty and the form keeps
    // the method it started with.
    if (m_form.offersMethods()) {
        // One chip per code in the form's order; chooseMethod pairs chips and codes by index and
        // depends on this.
        for (const QString& code : m_form.codes()) {
            auto* chip =
                new VrPill(methodLabel(code), code == m_form.method(), [this, code] { chooseMethod(code); });
            chip->setObjectName(QStringLiteral("method_") + code);
            m_methods << chip;
        }
        column->addWidget(chipRow(m_methods));
    }
    for (const MoveShortcut& shortcut : moveShortcuts(m_form.kind())) {
        // Copied so that the click handler owns its text; the shortcut itself may be gone once the
        // loop ends.
        const QString label = shortcut.label;
        m_shortcuts << new VrPill(label, false, [this, label] { chooseShortcut(label); });
    }
    column->addWidget(chipRow(m_shortcuts));

    m_reason->setObjectName(QStringLiteral("reason"));
    // The field uses the form's own limit. It also cuts a text set by a shortcut, not just typed
    // input.
    m_reason->setMaxLength(CashMoveForm::kReasonMax);
    connect(m_reason, &QLineEdit::returnPressed, this, [this] { submit(); });
    column->addWidget(new LabeledField(QStringLiteral("Motivo"), m_reason));

    m_submit =
        new KeyButton({.label = out ? QStringLiteral("Anotar gasto") : QStringLiteral("Anotar entrada"),
                       .onPressed = [this] { submit(); },
                       .icon = out ? shift_icons::moneyOut : shift_icons::moneyIn,
                       .expand = true});
    m_submit->setObjectName(QStringLiteral("recordMove"));
    column->addSpacing(4);
    column->addWidget(m_submit);
}

void MoveSheet::chooseMethod(const QString& code) {
    m_form.chooseMethod(code);
    // The selection is read back from the form instead of the clicked code, so the chips show what
    // the form really holds. value() gives an empty string past the end of the codes.
    for (qsizetype i = 0; i < m_methods.size(); ++i)
        m_methods[i]->setSelected(m_form.codes().value(i) == m_form.method());
}

void MoveSheet::chooseShortcut(const QString& label) {
    // Replaces whatever was typed as the reason with the text the form gives for this shortcut.
    m_reason->setText(m_form.chooseShortcut(label));
    for (VrPill* chip : m_shortcuts)
        chip->setSelected(chip->label() == label);
}

void MoveSheet::submit() {
    // The form returns either a message or a checked answer. On a message the callback is not
    // called, so the sheet stays with its entries and the user can correct them.
    const auto checked = m_form.submit(m_amount->text(), m_reason->text());
    if (const QString* message = std::get_if<QString>(&checked)) {
        showMessage(this, *message);
        return;
    }
    if (m_done)
        m_done(std::get<CashMoveAnswer>(checked));
}

QCoro::Task<std::optional<CashMoveAnswer>> askCashMove(QWidget* context, QString kind, QStringList codes,
                                                       QString preselected) {
    // This function returns before the user answers, so the builder holds copies of the arguments
    // instead of references to them.
    return askInSheet<CashMoveAnswer>(
        context, [kind, codes, preselected](SoftDialog&, std::function<void(CashMoveAnswer)> done) {
            auto* sheet = new MoveSheet(kind, codes, preselected, done);
            QWidget* card = sheetCard([&](QVBoxLayout* column) { column->addWidget(sheet); });
            // Asked for once the sheet sits in its card: the dialog gives the keys to the field its
            // content focused, and a focus asked for before the sheet had a parent is lost on the way.
            sheet->amountField()->setFocus();
            return card;
        });
}

QCoro::Task<bool> addCashMove(QWidget* context, ProviderContainer& container, QString kind, AskCashMove ask) {
    // The widget may be destroyed while the sheet is open or the move is being recorded, so it is
    // tested again after each wait. The container is held by plain pointer and must outlive the
    // task.
    QPointer<QWidget> shown(context);
    ProviderContainer* scope = &container;
    // When the payment settings are not loaded or failed to load, the default ones decide the
    // codes on offer.
    const PaymentConfig config = scope->read(paymentConfigProvider).valueOrNull().value_or(PaymentConfig{});
    const AskCashMove asking = ask ? std::move(ask) : AskCashMove(askCashMove);
    const std::optional<CashMoveAnswer> answer =
        co_await asking(context, kind, offeredCashCodes(config), baseCashCode(config.baseCurrency));
    // A dismissed sheet, or a widget that is gone by now, ends here with nothing recorded.
    if (!answer || !shown)
        co_return false;
    try {
        co_await scope->notifier(shiftProvider)
            .addCashMovement(answer->amount, answer->category, kind, answer->method, answer->reason);
    } catch (...) {
        if (shown)
            showMessage(shown, friendlyError(std::current_exception()), true);
        co_return false;
    }
    if (shown)
        showMessage(shown, isOut(kind) ? QStringLiteral("Gasto anotado.")
                                       : QStringLiteral("Entrada de caja anotada."));
    // True means the notifier accepted the move, even if the widget disappeared and no message
    // could be shown.
    co_return true;
}

} // namespace verallo

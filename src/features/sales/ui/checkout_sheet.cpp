/*
 * Lets the user look over the cart, choose how it is paid and confirm. Input goes to the checkout
 * flow or the new-sale controller, and their change signals lead back to refresh(), which redraws
 * the sheet from the flow's view and the cart. Lines, method chips and cash chips are remade only
 * when the data they were made from differs. Confirming saves nothing here: the dialog closes with
 * true as its result, for its opener to act on. The quantity, discount and note dialogs are
 * awaited, so the sheet may be gone when they answer.
 */
#include "features/sales/ui/checkout_sheet.h"

#include "app/router/open_location.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/theme/vr_icons.h"
#include "app/ui/choice_chip.h"
#include "app/ui/dialog_card.h"
#include "app/ui/flow_layout.h"
#include "app/ui/focus_stops.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/plain_label.h"
#include "app/ui/retire_widgets.h"
#include "app/ui/rolling_number.h"
#include "app/ui/segmented_choice.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/vertical_scroll.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "core/money/money.h"
#include "core/money/pay_method.h"
#include "features/sales/data/checkout_flow.h"
#include "features/sales/data/new_sale_controller.h"
#include "features/sales/ui/number_dialog.h"
#include "features/sales/ui/qty_field.h"
#include "features/sales/ui/sale_icons.h"
#include "features/sales/ui/sale_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace verallo {

namespace {

// Puts a title above `content` with 24 pixels of space over it. The returned box becomes the
// parent of `content`, so the caller hands over ownership.
QWidget* section(const QString& title, QWidget* content) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 24, 0, 0);
    column->setSpacing(8);
    column->addWidget(plainLabel(title, withSecondaryColor(withWeight(appTextTheme().labelMedium, 600))));
    column->addWidget(content);
    return box;
}

// The label can be empty at first: the rate, discount and note buttons get their texts in
// refresh().
QPushButton* textButton(const QString& label, const QString& name) {
    auto* button = new QPushButton(label);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(44);
    button->setProperty("variant", QStringLiteral("outlined"));
    return button;
}

} // namespace

// The dialog is held by reference, the flow and the controller by plain pointer; the sheet owns
// none of them, so they have to outlive its use of them.
CheckoutSheet::CheckoutSheet(SoftDialog& dialog, CheckoutFlow* flow, CartActions actions, QWidget* parent)
    : QWidget(parent), m_dialog(dialog), m_flow(flow), m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("checkoutSheet"));
    const AppTextTheme text = appTextTheme();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(12);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(0);
    column->addWidget(plainLabel(QStringLiteral("Detalle de la venta"), withWeight(text.titleLarge, 700)));
    column->addSpacing(12);

    auto* totalBox = new QWidget;
    totalBox->setObjectName(QStringLiteral("totalBox"));
    totalBox->setAutoFillBackground(true);
    setFillColor(totalBox, AppColors::tintBg());
    auto* totalColumn = new QVBoxLayout(totalBox);
    totalColumn->setContentsMargins(16, 12, 16, 12);
    totalColumn->setSpacing(4);
    totalColumn->addWidget(plainLabel(QStringLiteral("Total a cobrar"), withSecondaryColor(text.bodySmall)));
    m_total = new RollingNumber(Money::cup(Decimal(0)), withWeight(text.headlineMedium, 800));
    m_total->setObjectName(QStringLiteral("checkoutTotal"));
    totalColumn->addWidget(m_total);
    m_conversion = plainLabel(QString(), withSecondaryColor(text.bodyMedium));
    m_conversion->setObjectName(QStringLiteral("conversion"));
    totalColumn->addWidget(m_conversion);
    m_rateButton = textButton(QString(), QStringLiteral("rateButton"));
    m_rateButton->setProperty("tone", QStringLiteral("warning"));
    connect(m_rateButton, &QPushButton::clicked, this, [this] {
        // Fetched before the dialog is popped, so that nothing of the sheet is read once it has
        // begun to close.
        ProviderContainer& container = m_flow->container();
        if (!m_dialog.isClosing())
            m_dialog.pop();
        openLocation(container, QStringLiteral("/mas/tasa"));
    });
    totalColumn->addWidget(m_rateButton);
    column->addWidget(totalBox);

    auto* lines = new QWidget;
    m_lines = new QVBoxLayout(lines);
    m_lines->setContentsMargins(0, 0, 0, 0);
    m_lines->setSpacing(8);
    column->addWidget(section(QStringLiteral("Productos"), lines));

    // "Cómo paga"
    auto* pay = new QWidget;
    auto* payColumn = new QVBoxLayout(pay);
    payColumn->setContentsMargins(0, 0, 0, 0);
    payColumn->setSpacing(8);
    m_methodRow = new QWidget;
    // The layout installs itself on the row it is given; rebuildMethods reaches it again through
    // layout().
    new FlowLayout(8, 8, m_methodRow);
    payColumn->addWidget(m_methodRow);
    m_noMethods =
        plainLabel(QStringLiteral("Tu negocio no tiene formas de pago. Actívalas en Más → Monedas y "
                                  "pagos para poder cobrar."),
                   withWeight(text.bodyMedium, 600));
    m_noMethods->setObjectName(QStringLiteral("noMethods"));
    m_noMethods->setWordWrap(true);
    setTextColor(m_noMethods, AppColors::warning());
    payColumn->addWidget(m_noMethods);
    m_cashBox = new QWidget;
    auto* cashColumn = new QVBoxLayout(m_cashBox);
    cashColumn->setContentsMargins(0, 0, 0, 0);
    cashColumn->setSpacing(8);
    m_cash = new QLineEdit;
    m_cash->setObjectName(QStringLiteral("cashGiven"));
    m_cash->setPlaceholderText(QStringLiteral("Me dieron (opcional)"));
    m_cash->setAccessibleName(QStringLiteral("Me dieron (opcional)"));
    m_cash->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_cash->setMinimumHeight(44);
    // textEdited comes only from the user's typing. The setText in refresh() does not emit it, so
    // writing the flow's text into the field does not send it back to the flow.
    connect(m_cash, &QLineEdit::textEdited, this,
            [this](const QString& given) { m_flow->setCashText(given); });
    cashColumn->addWidget(m_cash);
    m_cashChips = new QWidget;
    new FlowLayout(8, 8, m_cashChips);
    cashColumn->addWidget(m_cashChips);
    m_cashResultRow = new QWidget;
    auto* resultRow = new QHBoxLayout(m_cashResultRow);
    resultRow->setContentsMargins(0, 0, 0, 0);
    resultRow->setSpacing(6);
    m_cashResultIcon = plainLabel(QString(), TextStyle{VrIcons::font(18), AppColors::success()});
    m_cashResultIcon->setObjectName(QStringLiteral("cashResultIcon"));
    resultRow->addWidget(m_cashResultIcon, 0, Qt::AlignVCenter);
    m_cashResult = plainLabel(QString(), withWeight(text.bodyMedium, 600));
    m_cashResult->setObjectName(QStringLiteral("cashResult"));
    resultRow->addWidget(m_cashResult, 1, Qt::AlignVCenter);
    cashColumn->addWidget(m_cashResultRow);
    payColumn->addWidget(m_cashBox);
    column->addWidget(section(QStringLiteral("Cómo paga"), pay));

    m_paidChoice = new SegmentedChoice({QStringLiteral("Cobrada"), QStringLiteral("A cobrar (fiado)")});
    m_paidChoice->setObjectName(QStringLiteral("paidChoice"));
    // Index 0 is \"Cobrada\" and 1 is \"A cobrar (fiado)\"; refresh() maps the flow's state back
    // by the same order.
    connect(m_paidChoice, &SegmentedChoice::chosen, this, [this](int index) { m_flow->setPaid(index == 0); });
    column->addWidget(section(QStringLiteral("Estado del pago"), m_paidChoice));

    auto* options = new QWidget;
    auto* optionRow = new QHBoxLayout(options);
    optionRow->setContentsMargins(0, 0, 0, 0);
    optionRow->setSpacing(8);
    m_discount = textButton(QString(), QStringLiteral("discount"));
    connect(m_discount, &QPushButton::clicked, this, [this] { editDiscount(); });
    m_note = textButton(QString(), QStringLiteral("note"));
    connect(m_note, &QPushButton::clicked, this, [this] { editNotes(); });
    optionRow->addWidget(m_discount, 1);
    optionRow->addWidget(m_note, 1);
    column->addWidget(section(QStringLiteral("Más opciones"), options));

    column->addStretch(1);

    QScrollArea* scroll = verticalScroll(body);
    makeTransparent(scroll);
    outer->addWidget(scroll, 1);

    m_confirm = new KeyButton({.label = QStringLiteral("Confirmar venta"), .expand = true});
    m_confirm->setObjectName(QStringLiteral("confirmSale"));
    // Added outside the scroll area, so the confirm button stays in view however many lines the
    // cart has.
    outer->addWidget(m_confirm);

    // The flow and the cart change separately, and each can alter the total or the lines, so both
    // lead to the same full refresh. The direct call after them fills in the sheet before it is
    // first shown.
    connect(m_flow, &CheckoutFlow::changed, this, [this] { refresh(); });
    connect(m_actions.controller, &NewSaleController::cartChanged, this, [this] { refresh(); });
    refresh();
}

// Brings every part of the sheet in line with the flow and the cart. It can run often, even at
// each key typed in the cash field, so the costly or delicate parts are compared before they are
// touched. Once the cart has been found empty, m_closing turns later calls into no-ops.
void CheckoutSheet::refresh() {
    if (m_closing)
        return;
    const Cart& cart = m_actions.controller->cart();
    if (cart.isEmpty()) {
        // Emptied while open (the last line went): nothing is left to charge.
        m_closing = true;
        // The pop waits for the next turn of the event loop, because this can run inside the
        // handler of a line's button or in the constructor. The dialog may close by itself before
        // then, hence the guarded pointer.
        QTimer::singleShot(0, this, [dialog = QPointer<SoftDialog>(&m_dialog)] {
            if (dialog && !dialog->isClosing())
                dialog->pop();
        });
        return;
    }
    // One view is taken for the whole pass, so the total, the conversion, the cash result and the
    // confirm button describe the same moment.
    const CheckoutView shown = m_flow->view();
    m_total->setText(shown.totalText);
    m_conversion->setText(shown.conversion);
    m_conversion->setVisible(!shown.conversion.isEmpty());
    // On the tinted box the tint's own ink reads as the accent does elsewhere.
    setTextColor(m_conversion, shown.conversionIsDue ? AppColors::tintFg() : AppColors::secondaryLabel());
    m_rateButton->setText(shown.missingRateButton);
    m_rateButton->setVisible(!shown.missingRateButton.isEmpty());

    rebuildLines();
    if (shown.methods != m_shownMethods)
        rebuildMethods(shown.methods);
    // Runs even when the chips were not remade, since the chosen method can change while the list
    // of methods stays the same.
    for (ChoiceChip* chip : m_methodRow->findChildren<ChoiceChip*>())
        chip->sync();
    m_noMethods->setVisible(shown.methods.isEmpty());

    m_cashBox->setVisible(shown.showsCashBox);
    // The contents are left alone while the box is hidden and brought up to date on the first
    // refresh that shows it.
    if (shown.showsCashBox) {
        if (shown.currency != m_chipCurrency)
            rebuildCashChips(shown.currency);
        // Setting the text moves the cursor to the end, which would disturb someone typing in the
        // middle of the amount. The field is therefore written only when the flow holds another
        // text, for example after a cash chip was pressed.
        if (m_cash->text() != m_flow->cashText())
            m_cash->setText(m_flow->cashText());
        m_cash->setPlaceholderText(QStringLiteral("Me dieron (opcional) · ") + shown.currency);
        m_cashResult->setText(shown.cashResult);
        m_cashResultRow->setVisible(!shown.cashResult.isEmpty());
        const ThemeColor tone = shown.cashShort ? AppColors::danger() : AppColors::success();
        setTextColor(m_cashResult, tone);
        m_cashResultIcon->setText(shown.cashShort ? sale_icons::warning.text() : VrIcons::checkCircle.text());
        setTextColor(m_cashResultIcon, tone);
    }

    m_paidChoice->setSelected(m_flow->paid() ? 0 : 1);
    // A discount of 50 shows as the amount with a minus sign before it; an absent one and one of 0
    // both show the plain \"Descuento\".
    const std::optional<Decimal>& discount = cart.orderDiscount();
    m_discount->setText(discount && discount->sign() > 0 ? QStringLiteral("−") + Money::cup(*discount)
                                                         : QStringLiteral("Descuento"));
    m_note->setText(m_flow->notes().isEmpty() ? QStringLiteral("Nota o cliente") : QStringLiteral("Nota ✓"));

    // Left empty while the view does not allow confirming, so the button then gets no handler.
    std::function<void()> confirm;
    if (shown.confirmEnabled)
        confirm = [this] { pressConfirm(); };
    m_confirm->setSpec({.label = shown.confirmLabel,
                        .onPressed = confirm,
                        .icon = VrIcons::check,
                        .variant = KeyVariant::Success,
                        .expand = true});
    // The lines, the methods and the cash chips are made again as the cart and the method change: Tab goes
    // top to bottom as they are drawn, the amount given before its chips.
    chainTabs({m_rateButton, m_lines->parentWidget(), m_methodRow, m_cash, m_cashChips, m_paidChoice,
               m_discount, m_note, m_confirm});
}

// Remakes the product rows when the cart's lines differ from those on show. Rows are replaced
// whole rather than updated, so the values their handlers capture, such as the next quantity,
// always belong to the quantity the row shows.
void CheckoutSheet::rebuildLines() {
    const Cart& cart = m_actions.controller->cart();
    QStringList ids;
    // Each key joins product, quantity, amount and discount with a control character that keeps
    // neighbouring values apart: without it, quantity 1 with amount 23 would read the same as
    // quantity 12 with amount 3. A change of order also counts as a difference, because the lists
    // are compared in sequence.
    for (const CartLine& line : cart.lines())
        ids << line.productId() + QLatin1Char('\x1f') + line.quantity().toString() + QLatin1Char('\x1f') +
                   line.gross().toString() + QLatin1Char('\x1f') + line.discount().toString();
    if (ids == m_lineIds)
        return;
    m_lineIds = ids;
    // A quantity field or step button of a line may be the one whose handler changed the cart.
    retireLayoutItems(m_lines);
    const AppTextTheme text = appTextTheme();
    NewSaleController* controller = m_actions.controller;
    const QPointer<CheckoutSheet> self(this);
    for (const CartLine& line : cart.lines()) {
        // A copy, because the handlers below outlive this loop and the cart it reads.
        const QString id = line.productId();
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("line:") + id);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        auto* texts = new QPushButton;
        texts->setProperty("variant", QStringLiteral("text"));
        texts->setCursor(Qt::PointingHandCursor);
        auto* textColumn = new QVBoxLayout(texts);
        textColumn->setContentsMargins(0, 4, 0, 4);
        textColumn->setSpacing(2);
        QLabel* name = plainLabel(line.name(), withWeight(text.bodyMedium, 600));
        name->setWordWrap(true);
        textColumn->addWidget(name);
        const QString base = Money::baseCurrencyLabel();
        // Shows the quantity, the unit price after the tier rule and the amount after the line's
        // discount: 3 units at 10 with a discount of 5 end in 25. The order discount is not part
        // of it; that one has its own button.
        QLabel* figures = plainLabel(
            Money::qty(line.quantity()) + QStringLiteral(" × ") + Money::amount(line.effectivePrice()) +
                QLatin1Char(' ') + base + QStringLiteral("  ") +
                Money::amount(line.gross() - line.discount()) + QLatin1Char(' ') + base,
            withSecondaryColor(text.bodySmall));
        figures->setObjectName(QStringLiteral("figures"));
        textColumn->addWidget(figures);
        // A push button works out its size from its own text and icon, not from a layout inside
        // it, so without this the labels would be cut off. Margins of 4 + 4 and the spacing of 2
        // take 10 of the 12 added.
        texts->setMinimumHeight(name->sizeHint().height() + figures->sizeHint().height() + 12);
        // A button of labels: it reads out as what it shows.
        texts->setAccessibleName(line.name() + QStringLiteral(", ") + figures->text());
        const QString quantity = Money::qty(line.quantity());
        connect(texts, &QPushButton::clicked, this, [this, id, quantity] { askQuantity(id, quantity); });
        layout->addWidget(texts, 1);

        // Shared by the quantity field and the plus button. The result of the controller goes to
        // present, so a refused quantity is reported in the same way from either.
        const auto setQuantity = [self, id](const Decimal& wanted) {
            if (!self)
                return;
            self->m_actions.present(self->m_actions.controller->setQuantity(id, wanted));
        };
        auto* minus = new IconButton(sale_icons::minus, 20, QStringLiteral("Una menos"));
        minus->setObjectName(QStringLiteral("minus"));
        minus->setFixedSize(40, 40);
        // The quantity is read from the controller at the moment of the press, with 0 for a
        // product no longer in the cart, and stepDown decides what one less means for it.
        connect(minus, &QToolButton::clicked, this, [self, id, name = line.name()] {
            if (!self)
                return;
            NewSaleController* controller = self->m_actions.controller;
            self->m_actions.present(
                controller->stepDown(id, name, controller->inCartQuantity(id).value_or(Decimal(0))));
        });
        layout->addWidget(minus, 0, Qt::AlignVCenter);
        layout->addWidget(
            new QtyField(line.quantity(), line.allowsFraction(), setQuantity, QtyField::kSheetWidth), 0,
            Qt::AlignVCenter);
        auto* plus = new IconButton(sale_icons::plus, 20, QStringLiteral("Una más"));
        plus->setObjectName(QStringLiteral("plus"));
        plus->setFixedSize(40, 40);
        // With 2 in the line, next is 3: a maximum of 2 disables the button, while 2.5 leaves it
        // enabled and the press still asks the controller for 3.
        const Decimal next = line.quantity() + Decimal(1);
        plus->setEnabled(controller->maxQty(id, next) > line.quantity());
        connect(plus, &QToolButton::clicked, this, [setQuantity, next] { setQuantity(next); });
        layout->addWidget(plus, 0, Qt::AlignVCenter);
        m_lines->addWidget(row);
    }
}

// Makes one chip for each method code. Each chip asks the flow whether it is the chosen one
// instead of keeping that itself, so the flow stays the single holder of the choice.
void CheckoutSheet::rebuildMethods(const QStringList& methods) {
    m_shownMethods = methods;
    retireLayoutItems(m_methodRow->layout());
    for (const QString& code : methods) {
        const std::optional<PayMethod> method = payMethodOf(code);
        // A code that payMethodOf does not know still gets a chip, with the general payments icon.
        auto* chip = new ChoiceChip(
            methodLabel(code), [this, code] { return m_flow->method() == code; },
            [this, code] {
                // The amount typed for the previous method is wiped before the switch. Clearing in
                // code emits no textEdited, so the flow hears only of the new method.
                m_cash->clear();
                m_flow->chooseMethod(code);
            },
            method ? VrIcon{method->icon()} : sale_icons::payments);
        chip->setObjectName(QStringLiteral("method:") + code);
        chip->setMinimumHeight(48);
        m_methodRow->layout()->addWidget(chip);
    }
}

// Offers the amounts CheckoutFlow lists for the currency, then \"Exacto\". The currency is
// remembered so that refresh() calls this again only when it changes.
void CheckoutSheet::rebuildCashChips(const QString& currency) {
    m_chipCurrency = currency;
    retireLayoutItems(m_cashChips->layout());
    const auto add = [this](const QString& label, std::function<void()> pick) {
        auto* chip = new QPushButton(label);
        // cashChip() finds the button by this name, so an amount of 500 is reached with the label
        // \"500\".
        chip->setObjectName(QStringLiteral("cash:") + label);
        chip->setCursor(Qt::PointingHandCursor);
        connect(chip, &QPushButton::clicked, this, std::move(pick));
        m_cashChips->layout()->addWidget(chip);
    };
    // A chip writes its amount to the flow as text, the same way as typing does; the field itself
    // follows at the next refresh.
    for (const int amount : CheckoutFlow::cashChips(currency))
        add(QString::number(amount), [this, amount] { m_flow->setCashText(QString::number(amount)); });
    add(QStringLiteral("Exacto"), [this] { m_flow->setExactCash(); });
}

// Closes the dialog with true at most once. The view is asked again because the state may have
// changed since the button got its handler, and m_submitted stops a second press while the dialog
// is on its way out.
void CheckoutSheet::pressConfirm() {
    if (m_submitted || !m_flow->view().confirmEnabled)
        return;
    m_submitted = true;
    if (!m_dialog.isClosing())
        m_dialog.pop(true);
}

// Asks for a quantity in a number dialog that starts from the one shown. The coroutine takes its
// values as parameters, which are copied into its frame; lambda captures would die with the
// temporary lambda at the first suspension.
void CheckoutSheet::askQuantity(const QString& productId, const QString& quantity) {
    const QPointer<CheckoutSheet> self(this);
    fireAndForget(
        [](QPointer<CheckoutSheet> self, QString id, QString quantity) -> QCoro::Task<> {
            const std::optional<Decimal> typed =
                co_await askNumber(self, QStringLiteral("Cantidad"), quantity);
            // The sheet can be destroyed while the dialog is open, and closing without a number
            // gives no value; both leave the cart as it was.
            if (!self || !typed)
                co_return;
            self->m_actions.present(self->m_actions.controller->setQuantity(id, *typed));
        }(self, productId, quantity),
        lcApp(), QStringLiteral("changing a quantity at checkout"));
}

// Sets the discount on the whole order, not on a line. The title names the base currency because
// the amount is read in it, whatever currency the customer pays in.
void CheckoutSheet::editDiscount() {
    const QPointer<CheckoutSheet> self(this);
    const QString title =
        QStringLiteral("Descuento total (") + m_flow->config().baseCurrency + QLatin1Char(')');
    fireAndForget(
        [](QPointer<CheckoutSheet> self, QString title) -> QCoro::Task<> {
            const std::optional<Decimal> typed = co_await askNumber(self, title, QString(), true);
            if (!self || !typed)
                co_return;
            // The controller judges the amount; the button's text follows through cartChanged and
            // refresh().
            self->m_actions.present(self->m_actions.controller->setDiscount(*typed));
        }(self, title),
        lcApp(), QStringLiteral("changing the order discount"));
}

// Edits the note in a small dialog and stores it in the flow only on \"Guardar\".
void CheckoutSheet::editNotes() {
    const QPointer<CheckoutSheet> self(this);
    fireAndForget(
        [](QPointer<CheckoutSheet> self) -> QCoro::Task<> {
            // Copied before the wait, so the dialog's builder does not depend on the sheet.
            const QString current = self->m_flow->notes();
            const QVariant saved = co_await showSoftDialog(self, [current](SoftDialog& dialog) -> QWidget* {
                QVBoxLayout* column = nullptr;
                auto* card = DialogCard::withColumn(420, column);
                column->addWidget(plainLabel(QStringLiteral("Observaciones de la venta"),
                                             withWeight(appTextTheme().titleLarge, 700)));
                auto* field = new QLineEdit(current);
                field->setObjectName(QStringLiteral("notes"));
                field->setAccessibleName(QStringLiteral("Observaciones de la venta"));
                field->setPlaceholderText(QStringLiteral("Ej.: entregar mañana, pagó con billetes de 1000"));
                field->setMinimumHeight(44);
                column->addWidget(field);
                QPushButton* accept =
                    addDialogButtons(column, dialog, QStringLiteral("Cancelar"), QStringLiteral("Guardar"));
                // The trimmed text becomes the dialog's result, so a note of spaces alone is saved
                // as an empty one.
                QObject::connect(accept, &QPushButton::clicked, &dialog, [&dialog, field] {
                    if (!dialog.isClosing())
                        dialog.pop(field->text().trimmed());
                });
                // Focus is set on the next turn of the event loop, once the field has been placed
                // in its dialog. With the field as context, the call is dropped if it is deleted
                // first.
                QTimer::singleShot(0, field, [field] { field->setFocus(Qt::PopupFocusReason); });
                return card;
            });
            // An invalid result means the dialog closed without saving, and the old note stays. An
            // empty text is still a valid result, so clearing the field and saving removes the
            // note.
            if (self && saved.isValid())
                self->m_flow->setNotes(saved.toString());
        }(self),
        lcApp(), QStringLiteral("editing the sale's note"));
}

QString CheckoutSheet::totalText() const {
    return m_total->text();
}

// isHidden() reports what refresh() set on the label itself, so the answer is right even before
// the sheet is on screen, when isVisible() would be false.
QString CheckoutSheet::conversionText() const {
    return m_conversion->isHidden() ? QString() : m_conversion->text();
}

bool CheckoutSheet::showsCashBox() const {
    return !m_cashBox->isHidden();
}

QString CheckoutSheet::cashResultText() const {
    return m_cashResultRow->isHidden() ? QString() : m_cashResult->text();
}

QPushButton* CheckoutSheet::cashChip(const QString& label) const {
    return m_cashChips->findChild<QPushButton*>(QStringLiteral("cash:") + label);
}

// Looks a chip up by method code, not by the label the user reads; null when the method is not
// offered.
ChoiceChip* CheckoutSheet::methodChip(const QString& code) const {
    return m_methodRow->findChild<ChoiceChip*>(QStringLiteral("method:") + code);
}

// Built from the codes last shown, so the order is that of the chips.
QStringList CheckoutSheet::methodLabels() const {
    QStringList labels;
    for (const QString& code : m_shownMethods)
        labels << methodLabel(code);
    return labels;
}

// Opens the sheet at the bottom edge and returns the dialog at once, without waiting for an
// answer. The builder copies the flow pointer and the actions, but the flow itself stays with the
// caller, who must keep it alive while the sheet is open.
SoftDialog* openCheckoutSheet(QWidget* context, CheckoutFlow* flow, CartActions actions) {
    SoftDialog* dialog = openSoftDialog(context, [flow, actions](SoftDialog& host) -> QWidget* {
        QVBoxLayout* column = nullptr;
        auto* card = DialogCard::withColumn(CheckoutSheet::kWidth, column);
        column->addWidget(new CheckoutSheet(host, flow, actions));
        return card;
    });
    dialog->setPlacement(SoftDialog::Placement::Bottom);
    return dialog;
}

} // namespace verallo

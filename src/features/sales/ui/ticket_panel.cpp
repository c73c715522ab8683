/*
 * Shows the running sale and turns presses on it into controller calls. The constructor builds the
 * frame once, and refresh() fills it by reading the cart, the shift gate and the counts from the
 * controller. Steps, typed quantities and "Vaciar" change no label themselves: they call the
 * controller and hand its answer to m_actions.present, and the new figures show once refresh()
 * runs again. m_shownIds keeps the product ids of the rows on screen and decides whether refresh()
 * makes new rows or fills the old ones; updateRow() does the filling in both cases.
 */
#include "features/sales/ui/ticket_panel.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/theme/vr_icons.h"
#include "app/ui/key_button.h"
#include "app/ui/plain_label.h"
#include "app/ui/retire_widgets.h"
#include "app/ui/rolling_number.h"
#include "app/ui/shake.h"
#include "app/ui/text_block.h"
#include "app/ui/vertical_scroll.h"
#include "core/money/money.h"
#include "features/sales/data/new_sale_controller.h"
#include "features/sales/ui/qty_field.h"
#include "features/sales/ui/sale_icons.h"
#include "features/sales/ui/sale_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kSide = 16;
constexpr int kAmountWidth = 96;

// Rows are found again by this name through a recursive findChild, so the prefix keeps a product
// id such as "price" from matching a label inside a row.
QString rowName(const QString& productId) {
    return QStringLiteral("line:") + productId;
}

QWidget* separator() {
    auto* line = new QWidget;
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    setFillColor(line, AppColors::separator());
    return line;
}

} // namespace

// --- StepButton

StepButton::StepButton(VrIcon icon, const QString& tooltip, QWidget* parent)
    : QToolButton(parent), m_icon(icon) {
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setFixedSize(kSize, kSize);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QToolButton::clicked, this, [this] {
        // A copy: the action may rebuild the row that holds this button.
        if (const std::function<void()> action = m_action)
            action();
    });
}

// An empty function switches the step off: the button is disabled, so no click arrives, and
// paintEvent() picks the grey glyph by the same test on m_action.
void StepButton::setAction(std::function<void()> action) {
    m_action = std::move(action);
    // Tests the member because the parameter has just been moved from.
    setEnabled(bool(m_action));
    update();
}

// Draws the whole button without calling QToolButton, so the style adds no frame or text of its
// own. The glyph's colour depends on m_action, which is why setAction() asks for a repaint.
void StepButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(AppColors::tintBg()));
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
    painter.setPen(m_action ? QColor(AppColors::accent()) : QColor(AppColors::secondaryLabel()));
    painter.setFont(VrIcons::font(16));
    painter.drawText(QRectF(rect()), Qt::AlignCenter, m_icon.text());
}

// --- TicketPanel

TicketPanel::TicketPanel(CartActions actions, QWidget* parent)
    : QWidget(parent), m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("ticketPanel"));
    const AppTextTheme text = appTextTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(kSide, 10, 8, 10);
    header->setSpacing(8);
    auto* cartIcon = new QLabel(VrIcons::cart.text());
    setTextStyle(cartIcon, VrIcons::font(18), AppColors::secondaryLabel());
    header->addWidget(cartIcon);
    header->addWidget(plainLabel(QStringLiteral("Venta actual"), withWeight(text.titleMedium, 700)), 1);
    auto* clear = new QPushButton(QStringLiteral("Vaciar"));
    clear->setObjectName(QStringLiteral("clearCart"));
    clear->setProperty("variant", QStringLiteral("text"));
    clear->setCursor(Qt::PointingHandCursor);
    setTextStyle(clear, withWeight(text.labelLarge, 600).font, AppColors::accent());
    connect(clear, &QPushButton::clicked, this,
            [this] { m_actions.present(m_actions.controller->emptyCart()); });
    header->addWidget(clear);
    m_clear = clear;
    column->addLayout(header);
    column->addWidget(separator());

    // The empty hint and the scroll area both have stretch 1 in the same column. refresh() shows
    // exactly one of them, and that one takes all the height between the header and the footer.
    m_empty = new QWidget;
    auto* emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->addStretch(1);
    auto* saleIcon = new QLabel(VrIcons::pointOfSale.text());
    saleIcon->setAlignment(Qt::AlignCenter);
    // Full grey rather than faded: icons keep the 3:1 contrast of every other glyph.
    setTextStyle(saleIcon, VrIcons::font(32), AppColors::secondaryLabel());
    emptyColumn->addWidget(saleIcon);
    QLabel* hint =
        plainLabel(QStringLiteral("Toca un producto para empezar"), withSecondaryColor(text.bodyMedium));
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    emptyColumn->addWidget(hint);
    emptyColumn->addStretch(1);
    column->addWidget(m_empty, 1);

    m_list = new QWidget;
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    // Holds the rows at the top when they do not fill the list. It has to stay the last item,
    // since rebuildRows() inserts in front of it.
    m_rows->addStretch(1);
    m_scroll = verticalScroll(m_list);
    makeTransparent(m_scroll);
    m_scroll->setObjectName(QStringLiteral("ticketLines"));
    column->addWidget(m_scroll, 1);

    column->addWidget(separator());
    m_footer = new QWidget;
    m_footer->setObjectName(QStringLiteral("ticketFooter"));
    auto* footer = new QVBoxLayout(m_footer);
    footer->setContentsMargins(kSide, 10, kSide, 14);
    footer->setSpacing(4);
    // A widget around the layout lets refresh() hide label and amount with one call, and a hidden
    // row takes no height in the footer.
    m_discountRow = new QWidget;
    auto* discount = new QHBoxLayout(m_discountRow);
    discount->setContentsMargins(0, 0, 0, 0);
    discount->addWidget(plainLabel(QStringLiteral("Descuento"), withSecondaryColor(text.bodySmall)), 1);
    m_discount = plainLabel(QString(), withSecondaryColor(text.bodySmall));
    discount->addWidget(m_discount);
    footer->addWidget(m_discountRow);
    auto* totalRow = new QHBoxLayout;
    totalRow->setSpacing(8);
    m_count = plainLabel(QString(), withSecondaryColor(withWeight(text.bodyMedium, 600)));
    totalRow->addWidget(m_count, 1, Qt::AlignBottom);
    TextStyle totalStyle = withWeight(text.headlineSmall, 800);
    totalStyle.color = AppColors::accent();
    m_total = new RollingNumber(Money::cup(Decimal(0)), totalStyle);
    m_total->setObjectName(QStringLiteral("ticketTotal"));
    m_total->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    totalRow->addWidget(m_total, 0, Qt::AlignBottom);
    footer->addLayout(totalRow);
    footer->addSpacing(12);
    m_main = new KeyButton({.label = QStringLiteral("Cobrar"), .expand = true});
    m_main->setObjectName(QStringLiteral("charge"));
    // shakeTick is optional: without it the shake starts at 0 and refresh() gives it no trigger.
    m_shake = new Shake(m_main, m_actions.shakeTick ? m_actions.shakeTick() : 0);
    footer->addWidget(m_shake);
    column->addWidget(m_footer);

    // Has to come last, as it touches the widgets made above. Until it runs, the hint and the list
    // are both unhidden and the count has no text.
    refresh();
}

void TicketPanel::refresh() {
    NewSaleController* controller = m_actions.controller;
    const Cart& cart = controller->cart();
    const bool gated = controller->shiftGated();
    m_clear->setVisible(!cart.isEmpty());
    m_empty->setVisible(cart.isEmpty());
    m_scroll->setVisible(!cart.isEmpty());

    // The comparison includes the order. With A and B on screen, a new quantity for A leaves the
    // lists equal and only fills the rows, while B before A, or A alone, rebuilds them. Equal
    // lists also mean that position i in the cart belongs to the row named after ids[i]. The
    // lookup by id relies on one cart line per product.
    QStringList ids;
    for (const CartLine& line : cart.lines())
        ids << line.productId();
    if (ids != m_shownIds)
        rebuildRows();
    else
        for (int i = 0; i < ids.size(); ++i)
            updateRow(m_list->findChild<QWidget*>(rowName(ids[i])), i);

    // A discount that is absent or zero hides the row.
    const std::optional<Decimal>& orderDiscount = cart.orderDiscount();
    const bool discounted = orderDiscount && orderDiscount->sign() > 0;
    m_discountRow->setVisible(discounted);
    if (discounted)
        m_discount->setText(QStringLiteral("−") + Money::cup(*orderDiscount));
    // The count is a decimal, and only exactly 1 takes the singular: 0, 0.5 and 2 all read
    // "artículos".
    const Decimal count = controller->articleCount();
    m_count->setText(QStringLiteral("Total · ") + Money::qty(count) + QLatin1Char(' ') +
                     (count == Decimal(1) ? QStringLiteral("artículo") : QStringLiteral("artículos")));
    m_total->setText(Money::cup(cart.total()));

    // The gate is tested before the cart, so "Iniciar turno" is offered with its action even when
    // the cart is empty.
    if (gated) {
        m_main->setSpec({.label = QStringLiteral("Iniciar turno"),
                         .onPressed = m_actions.openShift,
                         .variant = KeyVariant::Primary,
                         .expand = true});
    } else {
        // Stays an empty function for an empty cart, so the button then has nothing to run.
        std::function<void()> charge;
        if (!cart.isEmpty())
            charge = m_actions.openCheckout;
        m_main->setSpec({.label = QStringLiteral("Cobrar"),
                         .onPressed = charge,
                         .icon = VrIcons::pointOfSale,
                         .variant = KeyVariant::Success,
                         .expand = true});
    }
    if (m_actions.shakeTick)
        m_shake->setTrigger(m_actions.shakeTick());
}

// Retires the old rows, makes one for each cart line and records their ids for the next comparison
// in refresh(). Only what stays fixed for the life of a row is decided here; prices, amounts and
// actions come from updateRow().
void TicketPanel::rebuildRows() {
    // The stretch stays last. A row's own quantity field or step button may be what changed the cart.
    retireLayoutItems(m_rows, 1);
    const AppTextTheme text = appTextTheme();
    const Cart& cart = m_actions.controller->cart();
    m_shownIds.clear();
    for (int i = 0; i < cart.lines().size(); ++i) {
        const CartLine& line = cart.lines()[i];
        m_shownIds << line.productId();
        auto* row = new QWidget;
        row->setObjectName(rowName(line.productId()));
        auto* outer = new QVBoxLayout(row);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(0);
        // The separator belongs to the row below it, so it goes away with that row. Three lines
        // give two separators, with none above the first.
        if (i > 0)
            outer->addWidget(separator());
        auto* layout = new QHBoxLayout;
        layout->setContentsMargins(kSide, 8, kSide, 8);
        layout->setSpacing(6);
        auto* names = new QVBoxLayout;
        names->setSpacing(2);
        auto* name = new TextBlock(line.name(), withWeight(text.bodyMedium, 600), 1);
        name->setObjectName(QStringLiteral("name"));
        name->setMinimumWidth(40);
        names->addWidget(name);
        QLabel* price = plainLabel(QString(), withSecondaryColor(text.bodySmall));
        price->setObjectName(QStringLiteral("price"));
        // With the Ignored policy the text's own width does not count, so the long tier-price text
        // cannot widen the row; the label gets whatever width the names column has.
        price->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        names->addWidget(price);
        // The names take the only stretch in the row. In a panel 339 wide, 32 for margins, 24 for
        // the four gaps, 56 for the step buttons and 96 for the amount leave 131 for the names and
        // the quantity field together.
        layout->addLayout(names, 1);

        const QString id = line.productId();
        auto* minus = new StepButton(sale_icons::minus, QStringLiteral("Una menos"));
        minus->setObjectName(QStringLiteral("minus"));
        layout->addWidget(minus, 0, Qt::AlignVCenter);
        // These are only starting values: updateRow() sets the quantity and the fraction rule
        // again and gives the field its commit action.
        auto* field = new QtyField(line.quantity(), line.allowsFraction(), {}, QtyField::kPanelWidth);
        layout->addWidget(field, 0, Qt::AlignVCenter);
        auto* plus = new StepButton(sale_icons::plus, QStringLiteral("Una más"));
        plus->setObjectName(QStringLiteral("plus"));
        layout->addWidget(plus, 0, Qt::AlignVCenter);
        QLabel* amount = plainLabel(QString(), withWeight(text.bodyMedium, 700));
        amount->setObjectName(QStringLiteral("amount"));
        // Each row has a layout of its own, so only a fixed width makes the amounts and the
        // controls before them line up from row to row.
        amount->setFixedWidth(kAmountWidth);
        amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        layout->addWidget(amount, 0, Qt::AlignVCenter);
        outer->addLayout(layout);
        // The last index belongs to the stretch. With the stretch alone count() is 1 and the row
        // goes to 0; the next row goes to 1, still before the stretch.
        m_rows->insertWidget(m_rows->count() - 1, row);
        updateRow(row, i);
    }
}

// Fills `row` from the cart line at `index`, which must be a valid position. The actions are set
// anew each time because they capture values of this line. A null row is skipped, so a failed
// lookup in refresh() does no harm.
void TicketPanel::updateRow(QWidget* row, int index) {
    if (!row)
        return;
    NewSaleController* controller = m_actions.controller;
    const CartLine line = controller->cart().lines().at(index);
    const QString id = line.productId();
    auto* price = row->findChild<QLabel*>(QStringLiteral("price"));
    if (line.hasTierPrice()) {
        price->setText(Money::cup(line.effectivePrice()) + QStringLiteral(" · Precio por cantidad"));
        setTextColor(price, AppColors::accent());
    } else {
        price->setText(Money::cup(line.unitPrice()));
        setTextColor(price, AppColors::secondaryLabel());
    }
    // Takes off the line's own discount only: a gross of 100 with a discount of 10 shows 90. The
    // order discount stays in the footer. The child names must match those set in rebuildRows(),
    // since the results are used without a null check; the accessors below depend on the same
    // names.
    row->findChild<QLabel*>(QStringLiteral("amount"))->setText(Money::cup(line.gross() - line.discount()));

    // The actions are stored in child widgets, and a step button runs a copy of its action, so a
    // call can come when the panel is already gone. The guarded pointer then turns it into a
    // no-op.
    const QPointer<TicketPanel> self(this);
    const auto setQuantity = [self, id](const Decimal& wanted) {
        if (!self)
            return;
        self->m_actions.present(self->m_actions.controller->setQuantity(id, wanted));
    };
    row->findChild<StepButton*>(QStringLiteral("minus"))->setAction([self, id, name = line.name()] {
        if (!self)
            return;
        NewSaleController* controller = self->m_actions.controller;
        // The quantity is asked for at the press, not captured, so the step starts from what the
        // cart holds then; a product no longer in it counts as 0.
        const Decimal quantity = controller->inCartQuantity(id).value_or(Decimal(0));
        self->m_actions.present(controller->stepDown(id, name, quantity));
    });
    auto* field = row->findChild<QtyField*>();
    field->setAllowsDecimals(line.allowsFraction());
    field->setValue(line.quantity());
    field->setOnCommit(setQuantity);
    // The limit is compared with the present quantity, not with `next`. At 2 with a limit of 2.5
    // the button stays active and asks the controller for 3; with a limit of 2 `more` stays empty
    // and the button is disabled. `next` is fixed here, so it is the next refresh() that moves the
    // step on.
    const Decimal next = line.quantity() + Decimal(1);
    std::function<void()> more;
    if (controller->maxQty(id, next) > line.quantity())
        more = [setQuantity, next] { setQuantity(next); };
    row->findChild<StepButton*>(QStringLiteral("plus"))->setAction(more);
}

QString TicketPanel::totalText() const {
    return m_total->text();
}

QString TicketPanel::countText() const {
    return m_count->text();
}

// Asks for the row's own hidden flag. isVisible() would also be false whenever the panel or one of
// its parents is not on screen.
bool TicketPanel::showsDiscount() const {
    return !m_discountRow->isHidden();
}

// The label keeps its last text while the row is hidden, so this means something only while
// showsDiscount() is true.
QString TicketPanel::discountText() const {
    return m_discount->text();
}

// Null when no row has the product. The accessors below pass that on as a null pointer or an empty
// string.
QWidget* TicketPanel::rowOf(const QString& productId) const {
    return m_list->findChild<QWidget*>(rowName(productId));
}

// The type alone is enough to find it, because a row holds a single quantity field; the two step
// buttons need their names.
QtyField* TicketPanel::qtyFieldOf(const QString& productId) const {
    QWidget* row = rowOf(productId);
    return row ? row->findChild<QtyField*>() : nullptr;
}

StepButton* TicketPanel::plusOf(const QString& productId) const {
    QWidget* row = rowOf(productId);
    return row ? row->findChild<StepButton*>(QStringLiteral("plus")) : nullptr;
}

StepButton* TicketPanel::minusOf(const QString& productId) const {
    QWidget* row = rowOf(productId);
    return row ? row->findChild<StepButton*>(QStringLiteral("minus")) : nullptr;
}

QString TicketPanel::priceTextOf(const QString& productId) const {
    QWidget* row = rowOf(productId);
    return row ? row->findChild<QLabel*>(QStringLiteral("price"))->text() : QString();
}

QString TicketPanel::amountTextOf(const QString& productId) const {
    QWidget* row = rowOf(productId);
    return row ? row->findChild<QLabel*>(QStringLiteral("amount"))->text() : QString();
}

} // namespace verallo

/*
 * Shows one receivable in two forms: a reusable card for the narrow list and a table row for the
 * desktop. The card is built empty and refilled by setRow(), and its buttons read the sale id from
 * the stored row when pressed. The table row is built complete from its data, and its buttons keep
 * their own copies of the id and the actions. In both forms an action that was left empty makes
 * its button do nothing.
 */
#include "features/parties/ui/receivable_card.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/text_block.h"
#include "app/ui/vr_page.h"
#include "app/ui/vr_table.h"
#include "core/money/money.h"
#include "features/parties/ui/customer_icons.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace verallo {

namespace {

// Uses the same test as the card, whether the sale has a customer id, but needs only one button
// because a table row is built for one fixed state.
IconButton* makeAssignButton(const ReceivableRow& row, int size) {
    auto* button = new IconButton(row.sale.customerId ? customer_icons::swap : customer_icons::personAdd,
                                  size, row.assignLabel);
    button->setObjectName(QStringLiteral("assign"));
    return button;
}

IconButton* makeRemindButton(int size) {
    auto* button = new IconButton(customer_icons::chat, size, QStringLiteral("Recordar por WhatsApp"));
    button->setObjectName(QStringLiteral("remind"));
    return button;
}

// One line cut with an ellipsis where the column is too narrow; the whole text shows on hover.
TextBlock* cellLabel(const QString& text, const TextStyle& style, Qt::Alignment alignment = Qt::AlignLeft) {
    auto* label = new TextBlock(text, style, 1, alignment);
    label->setToolTip(text);
    return label;
}

// The widest age badge the table keeps room for.
const QString kWidestAge = QStringLiteral("hace 999 días");

// 120 px, or more when an age badge of three digits would not fit in it at the present text size.
qreal ageColumnWidth() {
    // The badge is measured on every call, so the result follows the current text size. The
    // padding is counted twice, once for each side of the cell.
    return std::max<qreal>(120, VrBadge::sizeFor(kWidestAge, {}).width() + 2 * kVrCellPadding);
}

TextStyle amountStyle() {
    return withWeight(appTextTheme().bodyMedium, 700);
}

// 120 px, or more when an amount of seven digits would not fit in it at the present text size.
qreal amountColumnWidth() {
    // This block is only measured and then destroyed at the end of the function. It uses
    // amountStyle(), as the amount cells do, because a bolder weight also makes the text wider.
    const TextBlock widest(Money::amount(Decimal(9'999'999)) + QLatin1Char(' ') + Money::baseCurrencyLabel(),
                           amountStyle(), 1);
    return std::max<qreal>(120, widest.sizeHint().width() + 2 * kVrCellPadding);
}

} // namespace

// Builds every widget once and leaves the texts empty until setRow(). The content goes into
// child(), the plain widget handed to KeyCard, and not into the card itself.
ReceivableCard::ReceivableCard(ReceivableActions actions, QWidget* parent)
    : KeyCard(new QWidget, {}, QMargins(16, 14, 12, 10), QMargins(0, 0, 0, 10), {}, KeyCardKind::List,
              parent),
      m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("receivableCard"));
    const AppTextTheme text = appTextTheme();
    auto* column = new QVBoxLayout(child());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    TextStyle accent = withWeight(text.bodyMedium, 700);
    accent.color = AppColors::accent();
    m_customer = new TextBlock(QString(), accent, 1);
    m_title = new TextBlock(QString(), text.bodyLarge, 2);
    m_caption = new TextBlock(QString(), text.bodySmall, 1);
    words->addWidget(m_customer);
    words->addWidget(m_title);
    words->addWidget(m_caption);
    top->addLayout(words, 1);
    m_amount = new TextBlock(QString(), withWeight(text.titleLarge, 800), 1, Qt::AlignRight);
    m_amount->setObjectName(QStringLiteral("amount"));
    top->addWidget(m_amount, 0, Qt::AlignTop);
    column->addLayout(top);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(4);
    m_assign = new IconButton(customer_icons::personAdd, 22, QStringLiteral("Asignar cliente"));
    m_assign->setObjectName(QStringLiteral("assign"));
    m_change = new IconButton(customer_icons::swap, 22, QStringLiteral("Cambiar cliente"));
    // Both customer buttons carry the name "assign", so a lookup by name does not tell them apart.
    // assignButton() picks the one that matches the current row.
    m_change->setObjectName(QStringLiteral("assign"));
    m_change->hide();
    m_remind = makeRemindButton(22);
    // The id is read from m_row at the moment of the press, not when the button is made. A card
    // refilled with another sale therefore collects the sale it shows now.
    m_collect = new KeyButton({.label = QStringLiteral("Cobrar"), .onPressed = [this] {
                                   if (m_actions.collect)
                                       m_actions.collect(m_row.sale.id);
                               }});
    m_collect->setObjectName(QStringLiteral("collect"));
    m_collect->setMinimumSize(96, 48);
    for (IconButton* button : {m_assign, m_change, m_remind}) {
        button->setFixedSize(44, 44);
        bottom->addWidget(button);
    }
    bottom->addStretch(1);
    bottom->addWidget(m_collect);
    column->addLayout(bottom);
    // Assigning and changing run the same action; the two buttons differ only in glyph and label.
    for (IconButton* button : {m_assign, m_change})
        connect(button, &QToolButton::clicked, this, [this] {
            if (m_actions.assign)
                m_actions.assign(m_row.sale.id);
        });
    connect(m_remind, &QToolButton::clicked, this, [this] {
        if (m_actions.remind)
            m_actions.remind(m_row.sale.id);
    });
}

// Every property that depends on the row is set in both directions, because the card may have
// shown a different sale before. A style or visibility set only in one case would stay behind from
// the previous row. The row is copied, so the card does not depend on the caller's list
// afterwards.
void ReceivableCard::setRow(const ReceivableRow& row) {
    m_row = row;
    const AppTextTheme text = appTextTheme();
    m_customer->setVisible(row.customerName.has_value());
    m_customer->setText(row.customerName.value_or(QString()));
    // Without a customer name the line above is hidden and the title becomes the first line, so it
    // takes the larger, heavier style.
    m_title->setStyle(row.customerName ? text.bodyLarge : withWeight(text.titleMedium, 600));
    m_title->setText(row.title);
    TextStyle caption = text.bodySmall;
    caption.color = row.overdue ? AppColors::danger() : AppColors::secondaryLabel();
    m_caption->setStyle(caption);
    m_caption->setText(row.caption);
    m_amount->setText(row.amount);
    // Two buttons, one shown: the glyph says whether the sale has a customer to change.
    m_assign->setVisible(!row.sale.customerId);
    m_change->setVisible(row.sale.customerId.has_value());
    setSemanticLabel(QStringLiteral("Venta N.º ") + QString::number(row.sale.saleNumber));
}

// The order here must match the order of the cells in makeReceivableTableRow(). The header and
// each row call this function separately, so their age and amount widths agree only while the text
// size is the same for both.
std::vector<VrCol> receivableColumns() {
    return {VrCol{QStringLiteral("Cliente"), 4, std::nullopt},
            VrCol{QStringLiteral("Detalle"), 4, std::nullopt}, VrCol{QStringLiteral("Fecha"), 1, 80},
            VrCol{QStringLiteral("Antigüedad"), 1, ageColumnWidth()},
            VrCol{QStringLiteral("Total"), 1, amountColumnWidth(), true}};
}

// The result is not updated later: a changed sale needs a new row. The references are used only
// during the call, since everything the buttons need is copied into their handlers.
VrTableRow* makeReceivableTableRow(const ReceivableRow& row, const ReceivableActions& actions) {
    const AppTextTheme text = appTextTheme();
    TextStyle secondary = text.bodyMedium;
    secondary.color = AppColors::secondaryLabel();
    // The missing name is replaced by a text in the secondary colour, so the column still has a
    // cell and the ones after it keep their places.
    QWidget* customer = row.customerName ? cellLabel(*row.customerName, text.bodyMedium)
                                         : cellLabel(QStringLiteral("Sin cliente"), secondary);
    QWidget* age = nullptr;
    if (row.overdue) {
        // The holder's stretch takes the spare width, so the badge keeps its own size at the left
        // of the cell instead of being spread across the column.
        auto* holder = new QWidget;
        auto* layout = new QHBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new VrBadge(row.ageText, AppColors::danger()), 0, Qt::AlignVCenter);
        layout->addStretch(1);
        age = holder;
    } else {
        age = cellLabel(row.ageText, secondary);
    }
    auto* trailing = new QWidget;
    // As wide as the header keeps for it, so that the cells line up with their labels.
    trailing->setFixedWidth(kReceivableActionsWidth);
    auto* buttons = new QHBoxLayout(trailing);
    buttons->setContentsMargins(0, 0, 4, 0);
    buttons->setSpacing(2);
    IconButton* assign = makeAssignButton(row, 20);
    IconButton* remind = makeRemindButton(20);
    for (IconButton* button : {assign, remind}) {
        button->setFixedSize(36, 36);
        buttons->addWidget(button);
    }
    // The handlers capture this copy. They run long after the call, when the referenced row may no
    // longer exist.
    const QString id = row.sale.id;
    auto* collect = new KeyButton({.label = QStringLiteral("Cobrar"),
                                   .onPressed =
                                       [collectAction = actions.collect, id] {
                                           if (collectAction)
                                               collectAction(id);
                                       },
                                   .compact = true});
    collect->setObjectName(QStringLiteral("collect"));
    collect->setMinimumWidth(80);
    collect->setFixedHeight(36);
    // The two icon buttons, the button's minimum width and the right margin need 36 + 36 + 80 + 4
    // = 156 of the 196 px, before the small gaps. The stretch takes what is left and pushes
    // "Cobrar" to the end.
    buttons->addStretch(1);
    buttons->addWidget(collect);
    // The trailing widget is the context of the connection, so the handler is dropped when the
    // row's action area is destroyed.
    QObject::connect(assign, &QToolButton::clicked, trailing, [action = actions.assign, id] {
        if (action)
            action(id);
    });
    QObject::connect(remind, &QToolButton::clicked, trailing, [action = actions.remind, id] {
        if (action)
            action(id);
    });
    return new VrTableRow(
        {.columns = receivableColumns(),
         .cells = {customer, cellLabel(row.detail, text.bodyMedium), cellLabel(row.dateText, text.bodyMedium),
                   age, cellLabel(row.amount, amountStyle(), Qt::AlignRight)},
         .trailing = trailing,
         .semanticLabel = QStringLiteral("Venta N.º ") + QString::number(row.sale.saleNumber)});
}

} // namespace verallo

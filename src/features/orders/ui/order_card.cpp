/*
 * Draws one order as a card and reports button presses through callbacks, without changing the
 * order itself. The constructor builds the whole card from its own copy of the order, adding
 * optional parts such as the delivery box where the data holds them. The confirm and cancel
 * buttons exist just for a pending order, and their pointers stay null otherwise. After
 * construction the one thing that changes is the cancel button, through setCancelling; new order
 * data needs a new card.
 */
#include "features/orders/ui/order_card.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/icon_label.h"
#include "app/ui/key_button.h"
#include "app/ui/text_block.h"
#include "app/ui/text_line.h"
#include "app/ui/tile_icon.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr qreal kBoxRadius = 12;

// A glyph in the accent and a line of plain text beside it.
QHBoxLayout* glyphLine(VrIcon icon, const QString& text) {
    // The text takes all the spare width and may grow to several lines; the top alignment keeps
    // the glyph beside the first of them.
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(iconLabel(icon, 16, AppColors::accent()), 0, Qt::AlignTop);
    row->addWidget(new TextBlock(text, appTextTheme().bodyMedium), 1);
    return row;
}

// A text at the left and an amount at the right.
QHBoxLayout* amountLine(const QString& label, const QString& amount, const TextStyle& style) {
    // The label takes the spare width and the amount gets just what it needs, so a long product
    // name gives way before the figure does. The top alignment keeps the amount level with the
    // label's first line.
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new TextBlock(label, style), 1);
    row->addWidget(new TextBlock(amount, style, 1, Qt::AlignRight), 0, Qt::AlignTop);
    return row;
}

} // namespace

// Adds a row for each optional value that is set, so a missing address leaves no gap. The chat
// button depends on the phone, not on the chat link.
DeliveryInfo::DeliveryInfo(const DeliveryView& view, std::function<void(const QUrl&)> openChat,
                           QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("deliveryInfo"));
    const AppTextTheme text = appTextTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);
    // The accent made for text on its own tint: the plain accent does not read on it.
    auto* title = new TextBlock(view.title, withColor(withWeight(text.bodyMedium, 700), AppColors::tintFg()));
    title->setObjectName(QStringLiteral("deliveryTitle"));
    column->addWidget(title);
    if (view.place)
        column->addLayout(glyphLine(order_icons::place, *view.place));
    if (view.address)
        column->addLayout(glyphLine(order_icons::address, *view.address));
    if (view.receiver)
        column->addLayout(glyphLine(order_icons::receiver, *view.receiver));
    if (view.phone) {
        column->addLayout(glyphLine(order_icons::phone, *view.phone));
        // The view is a reference that may be gone when the button is pressed, so the link is
        // copied here and the handler keeps that copy and its own openChat.
        const QUrl chat = view.chat;
        m_chat = new KeyButton({.label = QStringLiteral("Abrir chat"),
                                .onPressed =
                                    [openChat, chat] {
                                        // Calling an empty std::function throws, so a box built
                                        // without a handler has a button that does nothing.
                                        if (openChat)
                                            openChat(chat);
                                    },
                                .icon = order_icons::orders,
                                .variant = KeyVariant::Quiet,
                                .compact = true});
        m_chat->setObjectName(QStringLiteral("openChat"));
        column->addWidget(m_chat, 0, Qt::AlignLeft);
    }
}

// Fills the widget's whole rectangle with the accent at 8 % opacity. The child widgets paint over
// it, and the layout margins of 12 and 10 keep them off the rounded corners.
void DeliveryInfo::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), kBoxRadius, kBoxRadius);
    painter.fillPath(box, withOpacity(AppColors::accent(), 0.08));
}

// The base class receives an empty widget, and the card's layout is then put on it through
// child(). Both arguments are moved into members, so the body must read m_order and m_actions,
// never the parameters order and actions.
OrderCard::OrderCard(OrderView order, OrderCardActions actions, QWidget* parent)
    : KeyCard(new QWidget, {}, QMargins(16, 14, 16, 14), QMargins(0, 0, 0, 12), {}, KeyCardKind::List,
              parent),
      m_order(std::move(order)), m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("orderCard"));
    setSemanticLabel(m_order.title);
    const AppTextTheme text = appTextTheme();
    auto* column = new QVBoxLayout(child());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new TileIcon(order_icons::orders, AppColors::success()), 0, Qt::AlignTop);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    auto* title = new TextLine(m_order.title, withWeight(text.titleMedium, 700).font, AppColors::label());
    title->setObjectName(QStringLiteral("orderTitle"));
    words->addWidget(title);
    words->addWidget(new TextBlock(m_order.caption, withSecondaryColor(text.bodySmall), 1));
    header->addLayout(words, 1);
    // An order without a status word gets no label at all. Just the confirmed status is drawn in
    // the success colour; any other word is secondary.
    if (m_order.statusWord) {
        const bool confirmed = m_order.status == order_status::confirmed;
        auto* status =
            new TextBlock(*m_order.statusWord,
                          withColor(withWeight(text.bodySmall, 600),
                                    confirmed ? AppColors::success() : AppColors::secondaryLabel()),
                          1, Qt::AlignRight);
        status->setObjectName(QStringLiteral("orderStatus"));
        header->addWidget(status, 0, Qt::AlignTop);
    }
    column->addLayout(header);

    if (m_order.delivery) {
        m_delivery = new DeliveryInfo(*m_order.delivery, m_actions.openChat);
        column->addWidget(m_delivery);
    }
    for (const OrderItemView& item : m_order.items)
        column->addLayout(amountLine(item.label, item.amount, text.bodyMedium));
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    // The split is shown when both amounts are known, since one alone would not explain the total.
    // With a fee but no products amount, for example, the card goes straight to the total line.
    if (m_order.productsAmount && m_order.feeAmount) {
        const TextStyle secondary = withSecondaryColor(text.bodyMedium);
        column->addLayout(amountLine(QStringLiteral("Productos"), *m_order.productsAmount, secondary));
        column->addLayout(amountLine(QStringLiteral("Envío"), *m_order.feeAmount, secondary));
    }
    column->addLayout(amountLine(QStringLiteral("Total"), m_order.total, withWeight(text.bodyLarge, 700)));
    if (m_order.usdLine)
        column->addWidget(
            new TextBlock(*m_order.usdLine, withSecondaryColor(text.bodySmall), 1, Qt::AlignRight));
    if (m_order.note) {
        auto* note = new TextBlock(*m_order.note, text.bodyMedium);
        note->setObjectName(QStringLiteral("orderNote"));
        column->addWidget(note);
    }

    // This is the one place that sets m_confirm and m_cancel, so code that uses them must allow
    // for null.
    if (m_order.isPending()) {
        m_confirm = new KeyButton({.label = QStringLiteral("Confirmar venta"),
                                   .onPressed =
                                       [this] {
                                           // The handler gets a reference to the card's own order.
                                           // Work that goes on after the call needs a copy,
                                           // because the screen may replace the card meanwhile.
                                           if (m_actions.confirm)
                                               m_actions.confirm(m_order);
                                       },
                                   .icon = order_icons::confirm,
                                   .expand = true});
        m_confirm->setObjectName(QStringLiteral("confirmOrder"));
        column->addWidget(m_confirm);
        m_cancel = new QPushButton(QStringLiteral("Cancelar pedido"));
        m_cancel->setObjectName(QStringLiteral("cancelOrder"));
        m_cancel->setProperty("variant", QStringLiteral("text"));
        m_cancel->setProperty("tone", QStringLiteral("danger"));
        connect(m_cancel, &QPushButton::clicked, this, [this] {
            if (m_actions.cancel)
                m_actions.cancel(m_order);
        });
        column->addWidget(m_cancel, 0, Qt::AlignHCenter);
    }
}

// The search goes through all descendants, so the texts of the delivery box are included. Just
// TextBlock and TextLine widgets are read, which leaves out the label of the cancel button, a
// plain QPushButton.
QStringList OrderCard::texts() const {
    QStringList texts;
    for (QWidget* widget : findChildren<QWidget*>()) {
        if (auto* block = qobject_cast<TextBlock*>(widget))
            texts << block->text();
        else if (auto* line = qobject_cast<TextLine*>(widget))
            texts << line->text();
    }
    return texts;
}

// Can be called on any card: without a cancel button it does nothing. Passing false enables the
// button and restores its label, so a cancellation that did not go through can be tried again.
void OrderCard::setCancelling(bool cancelling) {
    if (!m_cancel)
        return;
    m_cancel->setEnabled(!cancelling);
    m_cancel->setText(cancelling ? QStringLiteral("Cancelando…") : QStringLiteral("Cancelar pedido"));
}

} // namespace verallo

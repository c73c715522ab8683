/*
 * Lets the user edit a prepared order message and pass it on. openSupplierOrder() builds the card
 * inside a soft dialog; share() takes the edited text, closes that dialog and opens the share
 * sheet over the page behind it. The page is held weakly all along, since it may go away while the
 * dialog is open.
 */
#include "features/parties/ui/supplier_order_dialog.h"

#include "app/notifications/text_share_sheet.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/dialog_card.h"
#include "app/ui/form_parts.h"
#include "app/ui/key_button.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/text_block.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace verallo {

namespace {

constexpr int kMinLines = 4;
constexpr int kMaxLines = 10;

} // namespace

SupplierOrderCard::SupplierOrderCard(SoftDialog& dialog, ProviderContainer& container, QString message,
                                     QWidget* page)
    : m_dialog(dialog), m_container(container), m_page(page) {
    setObjectName(QStringLiteral("supplierOrder"));
    const AppTextTheme text = appTextTheme();
    QVBoxLayout* column = titledDialogColumn(this, kWidth, QStringLiteral("Pedido por WhatsApp"));

    m_message = new QPlainTextEdit(message);
    m_message->setObjectName(QStringLiteral("orderMessage"));
    m_message->setAccessibleName(QStringLiteral("Pedido"));
    // Tab moves on to the buttons instead of writing a tab into the message.
    m_message->setTabChangesFocus(true);
    // Between 4 and 10 lines inside the padding the theme gives text boxes, as the message needs.
    const int lines = std::clamp(int(message.count(QLatin1Char('\n'))) + 1, kMinLines, kMaxLines);
    // One line gives a height of 4 lines, six line breaks give 7, and twenty give 10 with the rest
    // scrolled. Only line breaks count, not wrapping, and the height stays as set while the user
    // types.
    m_message->setFixedHeight(lines * m_message->fontMetrics().lineSpacing() + 40);
    column->addWidget(m_message);
    TextStyle hint = text.bodySmall;
    hint.color = AppColors::secondaryLabel();
    column->addWidget(new TextBlock(QStringLiteral("Puedes editar el texto antes de compartir."), hint));

    m_share = new KeyButton(
        {.label = QStringLiteral("Compartir"), .onPressed = [this] { share(); }, .compact = true});
    m_share->setObjectName(QStringLiteral("share"));
    m_cancel = addDialogButtons(column, m_share);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (!m_dialog.isClosing())
            m_dialog.pop(false);
    });
    m_message->setFocus();
}

void SupplierOrderCard::share() {
    // A second press while the dialog is closing must not open a second share sheet.
    if (m_dialog.isClosing())
        return;
    const QString message = m_message->toPlainText().trimmed();
    m_dialog.pop(true);
    // The dialog has already closed with true here, so that result says "Compartir" was pressed,
    // not that a sheet was opened. A text of blanks alone is empty after trimming.
    if (message.isEmpty() || !m_page)
        return;
    // The text alone: the supplier's phone is not used, the user picks whom to send it to.
    openTextShare(m_page, m_container,
                  TextShare{QStringLiteral("Pedido por WhatsApp"), message, QStringLiteral("pedido.txt"),
                            whatsAppLink(message), QStringLiteral("Abrir en WhatsApp")});
}

SoftDialog* openSupplierOrder(QWidget* context, ProviderContainer& container, const QString& message) {
    // The container is captured by pointer and must outlive the dialog. If the page is gone when
    // the card is built, the card gets null and shares nothing.
    ProviderContainer* scope = &container;
    QPointer<QWidget> page(context);
    return openSoftDialog(context, [scope, message, page](SoftDialog& dialog) -> QWidget* {
        return new SupplierOrderCard(dialog, *scope, message, page.data());
    });
}

} // namespace verallo

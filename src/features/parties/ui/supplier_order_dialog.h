#pragma once

#include "core/state/state.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace verallo {

class KeyButton;
class SoftDialog;

// The content of "Pedido por WhatsApp": the order message, editable, with "Cancelar" and "Compartir".
// "Compartir" closes it and hands the trimmed text to the share stand-in over `page`; an emptied text
// shares nothing.
class SupplierOrderCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 420;

    SupplierOrderCard(SoftDialog& dialog, ProviderContainer& container, QString message, QWidget* page);

    QPlainTextEdit* messageField() const { return m_message; }
    QPushButton* cancelButton() const { return m_cancel; }
    KeyButton* shareButton() const { return m_share; }

    void share();

private:
    SoftDialog& m_dialog;
    ProviderContainer& m_container;
    QPointer<QWidget> m_page;
    QPlainTextEdit* m_message;
    QPushButton* m_cancel;
    KeyButton* m_share;
};

// Opens "Pedido por WhatsApp" holding `message` over the page of `context`; gives the dialog back at once.
SoftDialog* openSupplierOrder(QWidget* context, ProviderContainer& container, const QString& message);

} // namespace verallo

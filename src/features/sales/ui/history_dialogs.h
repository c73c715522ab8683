#pragma once

#include "features/sales/data/sale_row.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class QWidget;

namespace verallo {

class SoftDialog;

// The dialogs of the sale history. Each opens over the page of `context`; the open* forms give the dialog at
// once (tests press its buttons), the others wait for the choice.

// "¿Anular la venta N.º 12?" with what it means, a reason field "Motivo (obligatorio)" that takes the focus,
// "Volver" and the red "Anular venta", which stays disabled until the trimmed reason is not empty. Closes
// with the trimmed reason, or with no value.
SoftDialog* openCancelDialog(QWidget* context, const SaleRow& sale);
QCoro::Task<std::optional<QString>> askCancelReason(QWidget* context, SaleRow sale);

// How a receipt is shared.
enum class ShareKind { Text, Pdf };
// "Como texto" ("Para pegar en un chat") or "Como PDF" ("Ticket listo para imprimir o guardar"). Closes with
// "text" or "pdf", or with no value.
SoftDialog* openShareChoice(QWidget* context);
QCoro::Task<std::optional<ShareKind>> pickShareKind(QWidget* context);

// A member the history can be filtered by.
struct SellerChoice {
    QString userId;
    // "Usuario" when the member's name is unknown.
    QString name;
};
// "Todos los vendedores" and then the members, the current choice checked. Closes with the chosen user id
// ("" for every seller), or with no value.
SoftDialog* openSellerPicker(QWidget* context, QList<SellerChoice> members, std::optional<QString> current);
// The chosen seller filter (none inside for every seller); none when the picker was closed otherwise.
QCoro::Task<std::optional<std::optional<QString>>> pickSeller(QWidget* context, QList<SellerChoice> members,
                                                              std::optional<QString> current);

} // namespace verallo

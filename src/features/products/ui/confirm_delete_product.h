#pragma once

#include "core/state/state.h"

#include <QCoroTask>
#include <QString>

#include <functional>

class QWidget;

namespace verallo {

// The one way a product is deleted. Asks "¿Eliminar este producto?" over the page of `context`; when the
// user confirms, deactivates it on the server and refreshes the mirror (deactivateProduct). `onBusy` gets
// true just before the server call and false once the attempt ends, whatever its outcome (nothing when the
// user cancels). While `context` is still there it tells the outcome: "Producto eliminado", or the friendly
// text of the failure as an error. True when the product was deactivated.
QCoro::Task<bool> confirmAndDeleteProduct(QWidget* context, ProviderContainer& container, QString productId,
                                          std::function<void(bool busy)> onBusy = {});

} // namespace verallo

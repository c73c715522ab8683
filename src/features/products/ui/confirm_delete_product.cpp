/*
 * Asks for confirmation, deactivates the product and tells the user how it went. A failure of the
 * deactivation is kept until the wait is over, so that the message, the end of the busy state and
 * the result all follow from that one outcome.
 */
#include "features/products/ui/confirm_delete_product.h"

#include "app/errors/friendly_error.h"
#include "app/messages/confirm_dialogs.h"
#include "app/messages/message_bar.h"
#include "features/products/data/product_deletion.h"

#include <QPointer>
#include <QWidget>

namespace verallo {

namespace {

ConfirmSpec deleteSpec() {
    ConfirmSpec spec{
        QStringLiteral("¿Eliminar este producto?"),
        QStringLiteral("Dejará de aparecer en la lista, en el catálogo y al vender.\n\nSus ventas y "
                       "movimientos anteriores se conservan para que tus reportes no cambien. "
                       "Podrás verlo en «Mostrar desactivados» y reactivarlo si te equivocas."),
        QStringLiteral("Cancelar"), QStringLiteral("Eliminar")};
    spec.destructive = true;
    return spec;
}

} // namespace

QCoro::Task<bool> confirmAndDeleteProduct(QWidget* context, ProviderContainer& container, QString productId,
                                          std::function<void(bool busy)> onBusy) {
    // The page may be closed during the wait; the deactivation still finishes and only the message
    // is left out.
    QPointer<QWidget> screen(context);
    if (!co_await confirm(context, deleteSpec()))
        co_return false;
    if (onBusy)
        onBusy(true);
    std::exception_ptr failure;
    try {
        co_await deactivateProduct(container, productId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (screen) {
        if (failure)
            showMessage(screen, friendlyError(failure), true);
        else
            showMessage(screen, QStringLiteral("Producto eliminado"));
    }
    // Called even when the page is gone, so the callback must not assume that its widgets still
    // exist.
    if (onBusy)
        onBusy(false);
    co_return !failure;
}

} // namespace verallo

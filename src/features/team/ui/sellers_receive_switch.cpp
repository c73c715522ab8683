/*
 * Binds the general permission switch to the SellersReceive permission and its two texts; the
 * constructor adds nothing else but an object name to find the widget by.
 */
#include "features/team/ui/sellers_receive_switch.h"

namespace verallo {

SellersReceiveSwitch::SellersReceiveSwitch(ProviderContainer& container, QWidget* parent)
    : PermissionSwitch(
          container, TeamPermission::SellersReceive,
          QStringLiteral("Los vendedores pueden recibir mercancía"),
          QStringLiteral("Podrán anotar lo que llega y elegir al proveedor. No verán lo que les debes ni "
                         "los pagos."),
          0, parent) {
    setObjectName(QStringLiteral("sellersReceiveSwitch"));
}

} // namespace verallo

/*
 * Binds the general permission switch to the ShareProducts permission, with a text saying what is
 * shared and what is not, and names the widget for lookup.
 */
#include "features/team/ui/share_products_switch.h"

namespace verallo {

ShareProductsSwitch::ShareProductsSwitch(ProviderContainer& container, QWidget* parent)
    : PermissionSwitch(
          container, TeamPermission::ShareProducts, QStringLiteral("Compartir productos"),
          QStringLiteral("Ayuda a otros negocios: solo comparte el nombre y el código de barras de "
                         "productos nuevos, nunca precios."),
          3, parent) {
    setObjectName(QStringLiteral("shareProductsSwitch"));
}

} // namespace verallo

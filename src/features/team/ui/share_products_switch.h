#pragma once

#include "features/team/ui/permission_switch.h"

namespace verallo {

// "Compartir productos": whether the business shares the name and barcode of its new products with other
// businesses (never prices).
class ShareProductsSwitch : public PermissionSwitch {
    Q_OBJECT
public:
    explicit ShareProductsSwitch(ProviderContainer& container, QWidget* parent = nullptr);
};

} // namespace verallo

#pragma once

#include "features/team/ui/permission_switch.h"

namespace verallo {

// "Los vendedores pueden recibir mercancía": whether sellers may note goods received and choose the supplier.
class SellersReceiveSwitch : public PermissionSwitch {
    Q_OBJECT
public:
    explicit SellersReceiveSwitch(ProviderContainer& container, QWidget* parent = nullptr);
};

} // namespace verallo

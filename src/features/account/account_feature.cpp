#include "features/account/account_feature.h"

#include "app/root/app_registry.h"
#include "features/account/platform_admin.h"

namespace verallo {

void registerAccountFeature(AppRegistry& app) {
    app.hooks.platformAdmin = &isPlatformAdminProvider;
}

} // namespace verallo

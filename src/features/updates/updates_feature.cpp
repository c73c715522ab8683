/*
 * Sets the hook for the shell's first frame, which starts the update report with the container's
 * shared database and a callback that shows its text in the message bar.
 */
#include "features/updates/updates_feature.h"

#include "app/messages/message_bar.h"
#include "app/root/app_registry.h"
#include "core/providers.h"
#include "features/updates/ui/update_service.h"

namespace verallo {

void registerUpdatesFeature(AppRegistry& app) {
    app.hooks.afterFirstShellFrame = [](QPointer<QWidget> shell, ProviderContainer& container) {
        return reportAndOfferUpdate(
            shell, container.read(databaseProvider),
            [](QWidget* context, const QString& text) { showMessage(context, text); });
    };
}

} // namespace verallo

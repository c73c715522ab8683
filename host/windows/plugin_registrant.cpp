#include "plugin_registrant.h"

#include "plugins_api.h"

namespace {

// The Firebase core plugin lives in the program itself. The application does not start Firebase on
// Windows: its registrar is taken, so that the plugin is known to the engine, and nothing more is needed.
void FirebaseCorePluginRegisterWithRegistrar(VrPluginRegistrarRef) {}

struct Plugin {
    const char* name;
    void (*register_with)(VrPluginRegistrarRef);
};

// The order is fixed: a plugin may rely on one registered before it.
const Plugin kPlugins[] = {
    {"FileSelectorPlugin", FileSelectorPluginRegisterWithRegistrar},
    {"FirebaseCorePlugin", FirebaseCorePluginRegisterWithRegistrar},
    {"OnnxInferencePlugin", OnnxInferencePluginRegisterWithRegistrar},
    {"SecureStoragePlugin", SecureStoragePluginRegisterWithRegistrar},
    {"ThermalPrinterPlugin", ThermalPrinterPluginRegisterWithRegistrar},
    {"PrintingPlugin", PrintingPluginRegisterWithRegistrar},
    {"UrlLauncherPlugin", UrlLauncherPluginRegisterWithRegistrar},
    {"SharePlugin", SharePluginRegisterWithRegistrar},
};

} // namespace

void RegisterAllPlugins(VrEngineRef engine) {
    for (const Plugin& plugin : kPlugins)
        plugin.register_with(VrEngineGetPluginRegistrar(engine, plugin.name));
}

// A stand-in plugin library: records that its registration entry point ran, with the registrar it was given.
// Built once per plugin with VR_PLUGIN_ENTRY naming the entry point.
#define VR_PLUGIN_BUILDING
#include "../plugins_api.h"
#include "standin_api.h"

#include <string>

#define VR_STRINGIFY2(x) #x
#define VR_STRINGIFY(x) VR_STRINGIFY2(x)

extern "C" VR_PLUGIN_EXPORT void VR_PLUGIN_ENTRY(VrPluginRegistrarRef registrar) {
    VrStandinRecord(
        (std::string("plugin " VR_STRINGIFY(VR_PLUGIN_ENTRY) " with ") + VrStandinRegistrarName(registrar))
            .c_str());
}

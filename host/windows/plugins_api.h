// The registration entry points of the native plugin libraries the application uses on Windows. Each library
// registers its channels with the registrar the engine gives for its name.
#ifndef VERALLO_HOST_PLUGINS_API_H
#define VERALLO_HOST_PLUGINS_API_H

#include "engine_api.h"

#ifdef VR_PLUGIN_BUILDING
#define VR_PLUGIN_EXPORT __declspec(dllexport)
#else
#define VR_PLUGIN_EXPORT __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

VR_PLUGIN_EXPORT void FileSelectorPluginRegisterWithRegistrar(VrPluginRegistrarRef registrar);
VR_PLUGIN_EXPORT void OnnxInferencePluginRegisterWithRegistrar(VrPluginRegistrarRef registrar);
VR_PLUGIN_EXPORT void SecureStoragePluginRegisterWithRegistrar(VrPluginRegistrarRef registrar);
VR_PLUGIN_EXPORT void ThermalPrinterPluginRegisterWithRegistrar(VrPluginRegistrarRef registrar);
VR_PLUGIN_EXPORT void PrintingPluginRegisterWithRegistrar(VrPluginRegistrarRef registrar);
VR_PLUGIN_EXPORT void UrlLauncherPluginRegisterWithRegistrar(VrPluginRegistrarRef registrar);
VR_PLUGIN_EXPORT void SharePluginRegisterWithRegistrar(VrPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif

#endif

// What the host's test stand-ins share: the one record every stand-in writes to.
#pragma once

#include "../engine_api.h"

#ifdef VR_ENGINE_BUILDING
#define VR_STANDIN_EXPORT __declspec(dllexport)
#else
#define VR_STANDIN_EXPORT __declspec(dllimport)
#endif

extern "C" {
VR_STANDIN_EXPORT void VrStandinRecord(const char* line);
VR_STANDIN_EXPORT const char* VrStandinRegistrarName(VrPluginRegistrarRef registrar);
}

// The UI engine as the Windows host program reaches it: a small C interface of our own, so that the host
// depends on no engine header. The engine library ("vr_engine.dll") exports these functions.
#ifndef VERALLO_HOST_ENGINE_API_H
#define VERALLO_HOST_ENGINE_API_H

#include <windows.h>

#include <stdbool.h>
#include <stddef.h>

#ifdef VR_ENGINE_BUILDING
#define VR_ENGINE_EXPORT __declspec(dllexport)
#else
#define VR_ENGINE_EXPORT __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct VrEngine* VrEngineRef;
typedef struct VrView* VrViewRef;
typedef struct VrViewController* VrViewControllerRef;
typedef struct VrPluginRegistrar* VrPluginRegistrarRef;

// The name of the asset folder inside the install's "data" folder.
#define VR_ENGINE_ASSET_FOLDER L"engine_assets"

// What the engine starts: the asset folder, the ICU data file and the application library (relative paths are
// taken from the folder of the running program), the entry point (null or empty: the application's default)
// and its arguments as UTF-8. Every other start option is zero: the engine's defaults.
typedef struct {
    size_t struct_size;
    const wchar_t* assets_path;
    const wchar_t* icu_data_path;
    const wchar_t* app_library_path;
    const char* entry_point;
    int entry_point_argc;
    const char** entry_point_argv;
} VrEngineProject;

// Starts an engine on `project` and a view of `width` x `height` physical pixels over it. The controller is
// never null; its engine or view is null when the start failed.
VR_ENGINE_EXPORT VrViewControllerRef VrViewControllerCreate(int width, int height,
                                                            const VrEngineProject* project);
// Destroys the view, and the engine with the application it runs.
VR_ENGINE_EXPORT void VrViewControllerDestroy(VrViewControllerRef controller);
VR_ENGINE_EXPORT VrEngineRef VrViewControllerGetEngine(VrViewControllerRef controller);
VR_ENGINE_EXPORT VrViewRef VrViewControllerGetView(VrViewControllerRef controller);
VR_ENGINE_EXPORT void VrViewControllerForceRedraw(VrViewControllerRef controller);
// Offers a message of the top-level window to the engine first: true when the engine consumed it, with the
// message's result in `result`.
VR_ENGINE_EXPORT bool VrViewControllerHandleTopLevelWindowProc(VrViewControllerRef controller, HWND window,
                                                               UINT message, WPARAM wparam, LPARAM lparam,
                                                               LRESULT* result);
VR_ENGINE_EXPORT HWND VrViewGetHWND(VrViewRef view);

VR_ENGINE_EXPORT void VrEngineReloadSystemFonts(VrEngineRef engine);
// `callback(user_data)` runs once, on the UI thread, after the next frame has been drawn.
VR_ENGINE_EXPORT void VrEngineSetNextFrameCallback(VrEngineRef engine, void (*callback)(void*),
                                                   void* user_data);
VR_ENGINE_EXPORT VrPluginRegistrarRef VrEngineGetPluginRegistrar(VrEngineRef engine, const char* plugin_name);

VR_ENGINE_EXPORT UINT VrGetDpiForMonitor(HMONITOR monitor);
// Has the engine's output follow the standard streams after a console was attached.
VR_ENGINE_EXPORT void VrEngineResyncOutputStreams(void);

#ifdef __cplusplus
}
#endif

#endif

#include "engine_host_window.h"

#include "plugin_registrant.h"

#include <utility>

EngineHostWindow::EngineHostWindow(EngineProject project) : project_(std::move(project)) {}

EngineHostWindow::~EngineHostWindow() {
    // While this object is still whole: the base destructor's own DestroyTopLevel would reach only the base's
    // OnDestroyed, and the engine would outlive its window.
    DestroyTopLevel();
    DestroyController();
}

bool EngineHostWindow::OnCreated() {
    if (!Win32Window::OnCreated())
        return false;
    const RECT frame = ClientArea();
    std::vector<const char*> argv;
    for (const std::string& argument : project_.arguments)
        argv.push_back(argument.c_str());
    VrEngineProject project{};
    project.struct_size = sizeof project;
    project.assets_path = project_.assets_path.c_str();
    project.icu_data_path = project_.icu_data_path.c_str();
    project.app_library_path = project_.app_library_path.c_str();
    project.entry_point = project_.entry_point.empty() ? nullptr : project_.entry_point.c_str();
    project.entry_point_argc = static_cast<int>(argv.size());
    project.entry_point_argv = argv.empty() ? nullptr : argv.data();
    DestroyController();
    controller_ = VrViewControllerCreate(frame.right - frame.left, frame.bottom - frame.top, &project);
    if (!controller_)
        return false;
    VrEngineRef engine = VrViewControllerGetEngine(controller_);
    VrViewRef view = VrViewControllerGetView(controller_);
    if (!engine || !view)
        return false;
    RegisterAllPlugins(engine);
    EmbedChild(VrViewGetHWND(view));
    // Shown only once the engine has drawn: no empty frame flashes first.
    VrEngineSetNextFrameCallback(
        engine, [](void* self) { static_cast<EngineHostWindow*>(self)->ShowTopLevel(); }, this);
    VrViewControllerForceRedraw(controller_);
    return true;
}

void EngineHostWindow::OnDestroyed() {
    DestroyController();
    Win32Window::OnDestroyed();
}

LRESULT EngineHostWindow::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (controller_) {
        LRESULT result = 0;
        if (VrViewControllerHandleTopLevelWindowProc(controller_, window, message, wparam, lparam, &result))
            return result;
    }
    if (message == WM_FONTCHANGE && controller_)
        VrEngineReloadSystemFonts(VrViewControllerGetEngine(controller_));
    return Win32Window::HandleMessage(window, message, wparam, lparam);
}

void EngineHostWindow::DestroyController() {
    // The field is cleared first: destroying the engine may still deliver messages to this window.
    VrViewControllerRef controller = controller_;
    controller_ = nullptr;
    if (controller)
        VrViewControllerDestroy(controller);
}

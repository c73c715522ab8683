// The program's window: it owns the engine's view controller and shows the engine's view as its content.
#pragma once

#include "engine_api.h"
#include "win32_window.h"

#include <string>
#include <vector>

// What the engine is started on. The paths are absolute: they are made from the program's own location.
struct EngineProject {
    std::wstring assets_path;
    std::wstring icu_data_path;
    std::wstring app_library_path;
    // Empty: the application's default entry point.
    std::string entry_point;
    std::vector<std::string> arguments;
};

class EngineHostWindow : public Win32Window {
public:
    explicit EngineHostWindow(EngineProject project);
    ~EngineHostWindow() override;

protected:
    bool OnCreated() override;
    void OnDestroyed() override;
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;

private:
    void DestroyController();

    EngineProject project_;
    VrViewControllerRef controller_ = nullptr;
};

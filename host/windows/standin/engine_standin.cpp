// A stand-in for the UI engine, for the host's tests: it records what the host asks of it, one line each, to
// the file named by VR_ENGINE_RECORD (else "engine_record.txt" beside the program), and plays the engine's
// part: a view window, the first frame drawn soon after the host asks for a redraw, and then, unless
// VR_ENGINE_STAY is set, the window closed as a user would. VR_ENGINE_FAIL ("engine" or "view") makes that
// part of the start fail; VR_TEST_DPI is the DPI every monitor reports (96 by default).
#define VR_ENGINE_BUILDING
#include "../engine_api.h"
#include "standin_api.h"
#include "wide_text.h"

#include <cstdio>
#include <cstdlib>
#include <string>

// Holds one pending callback at a time: setting another before the frame is drawn replaces the
// first.
struct VrEngine {
    void (*next_frame)(void*) = nullptr;
    void* next_frame_data = nullptr;
};
struct VrView {
    HWND window = nullptr;
};
struct VrPluginRegistrar {
    std::string name;
};
// A null `engine` or `view` is how a failed start reaches the host; the controller itself still
// exists and has to be destroyed.
struct VrViewController {
    VrEngine* engine = nullptr;
    VrView* view = nullptr;
};

namespace {

constexpr UINT kDrawFrame = WM_APP + 1;
// Window messages carry no controller, so the view's window procedure finds it here. Creation sets
// it, and destroying that same controller clears it.
VrViewController* current = nullptr;

// An unset, an empty and an overlong variable all give an empty string. When the buffer is too
// small the system returns the size it needs, so a value of 1024 characters returns 1025 and is
// dropped; 1023 characters still fit.
std::wstring Env(const wchar_t* name) {
    wchar_t buffer[1024];
    const DWORD length = GetEnvironmentVariableW(name, buffer, 1024);
    return length > 0 && length < 1024 ? std::wstring(buffer, length) : std::wstring();
}

std::wstring RecordPath() {
    std::wstring path = Env(L"VR_ENGINE_RECORD");
    if (!path.empty())
        return path;
    wchar_t program[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
    path.assign(program, length);
    // The cut keeps the separator: in "C:\app\host.exe" the last one is at index 6, so 7
    // characters, "C:\app\", stay in front of the file name. With no separator, npos + 1 wraps to
    // 0 and the bare file name is left.
    return path.substr(0, path.find_last_of(L"\\/") + 1) + L"engine_record.txt";
}

// Looked up by class name at each call, because the engine interface never hands over the host's
// top-level window. Null before that window exists and after it is gone.
HWND HostWindow() {
    return FindWindowW(L"VERALLO_HOST_WINDOW", nullptr);
}

// The rectangles start at zero, so a missing host window is recorded as invisible with zero sizes
// instead of leftover values.
void RecordWindow(const char* when) {
    HWND host = HostWindow();
    RECT outer{};
    RECT client{};
    GetWindowRect(host, &outer);
    GetClientRect(host, &client);
    char line[256];
    snprintf(line, sizeof line, "%s visible=%d window=%ld,%ld,%ldx%ld client=%ldx%ld", when,
             host && IsWindowVisible(host) ? 1 : 0, outer.left, outer.top, outer.right - outer.left,
             outer.bottom - outer.top, client.right - client.left, client.bottom - client.top);
    VrStandinRecord(line);
}

// Plays the whole scripted session inside one draw message: first frame, DPI change, theme change,
// font change, close. The order of the recorded lines follows the order of these steps.
LRESULT CALLBACK ViewProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == kDrawFrame && current && current->engine) {
        VrEngine* engine = current->engine;
        RecordWindow("before-frame");
        // The slot is emptied before the call, so the callback runs once, and one that it sets
        // itself stays for the next frame.
        if (engine->next_frame) {
            auto callback = engine->next_frame;
            engine->next_frame = nullptr;
            callback(engine->next_frame_data);
        }
        RecordWindow("after-frame");
        RECT view{};
        GetWindowRect(window, &view);
        char line[128];
        snprintf(line, sizeof line, "view parent-is-host=%d focus-is-view=%d size=%ldx%ld",
                 GetParent(window) == HostWindow() ? 1 : 0, GetFocus() == window ? 1 : 0,
                 view.right - view.left, view.bottom - view.top);
        VrStandinRecord(line);
        // Moved to a monitor of another DPI: Windows suggests a rectangle.
        RECT suggested{100, 100, 100 + 1920, 100 + 1200};
        // Sent, not posted: the host has finished handling it before the sizes are read below, and
        // the pointer to the local rectangle stays valid meanwhile. 144 in both halves is the
        // horizontal and vertical DPI, 150% of 96; the suggested rectangle is 1920 by 1200.
        SendMessageW(HostWindow(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
        RECT client{};
        GetClientRect(HostWindow(), &client);
        GetWindowRect(window, &view);
        // A client rectangle starts at 0,0, so its right and bottom are already its width and
        // height. Only the size is compared, not the position.
        snprintf(line, sizeof line, "dpi-changed view-covers-client=%d",
                 view.right - view.left == client.right && view.bottom - view.top == client.bottom);
        VrStandinRecord(line);
        RecordWindow("dpi-changed");
        // The user switches to light app mode, and a font is installed.
        const DWORD light = 1;
        // Written before the colour message goes out, so that a host reading the setting in
        // response finds the new value.
        RegSetKeyValueW(HKEY_CURRENT_USER,
                        L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                        L"AppsUseLightTheme", REG_DWORD, &light, sizeof light);
        VrStandinRecord("switched to light mode");
        SendMessageW(HostWindow(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
        SendMessageW(HostWindow(), WM_FONTCHANGE, 0, 0);
        // Posted, so this procedure returns before the close is handled; closing leads to the
        // destruction of this very window and its controller.
        if (Env(L"VR_ENGINE_STAY").empty())
            PostMessageW(HostWindow(), WM_CLOSE, 0, 0);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

HWND MakeViewWindow(int width, int height) {
    // A window class can be registered only once per process under a name, and a later view reuses
    // it.
    static bool registered = false;
    if (!registered) {
        WNDCLASSW view_class{};
        view_class.lpfnWndProc = ViewProcedure;
        view_class.hInstance = GetModuleHandleW(nullptr);
        view_class.lpszClassName = L"VR_STANDIN_VIEW";
        RegisterClassW(&view_class);
        registered = true;
    }
    // A child waits under a hidden window of its own until the host takes it.
    static HWND holder = CreateWindowExW(0, L"VR_STANDIN_VIEW", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                         GetModuleHandleW(nullptr), nullptr);
    return CreateWindowExW(0, L"VR_STANDIN_VIEW", L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height, holder,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
}

} // namespace

extern "C" {

VR_STANDIN_EXPORT void VrStandinRecord(const char* line) {
    FILE* file = _wfopen(RecordPath().c_str(), L"ab");
    if (!file)
        return;
    fprintf(file, "%s\n", line);
    fclose(file);
}

// The text belongs to the registrar and is valid only as long as it is.
VR_STANDIN_EXPORT const char* VrStandinRegistrarName(VrPluginRegistrarRef registrar) {
    return registrar ? registrar->name.c_str() : "(none)";
}

// Records all its inputs before any failure is simulated, so a failed start still leaves the
// complete request in the record.
VR_ENGINE_EXPORT VrViewControllerRef VrViewControllerCreate(int width, int height,
                                                            const VrEngineProject* project) {
    char line[64];
    snprintf(line, sizeof line, "create %dx%d", width, height);
    VrStandinRecord(line);
    VrStandinRecord(("assets " + Utf8(project->assets_path)).c_str());
    VrStandinRecord(("icu " + Utf8(project->icu_data_path)).c_str());
    VrStandinRecord(("app " + Utf8(project->app_library_path)).c_str());
    VrStandinRecord(
        ("entry " + std::string(project->entry_point ? project->entry_point : "(default)")).c_str());
    for (int i = 0; i < project->entry_point_argc; ++i)
        VrStandinRecord((std::string("arg ") + project->entry_point_argv[i]).c_str());
    // A library an engine loads by its plain name: where the search for it looks.
    HMODULE probe = LoadLibraryW(L"vr_probe.dll");
    VrStandinRecord(probe ? "probe loaded" : "probe not found");

    auto* controller = new VrViewController;
    current = controller;
    const std::wstring fail = Env(L"VR_ENGINE_FAIL");
    // Returns with both parts null, whereas the "view" failure below leaves a working engine and
    // only the view null. The host can thus be tested on each check.
    if (fail == L"engine") {
        VrStandinRecord("engine failed to start");
        return controller;
    }
    controller->engine = new VrEngine;
    if (fail == L"view") {
        VrStandinRecord("view failed to start");
        return controller;
    }
    controller->view = new VrView{MakeViewWindow(width, height)};
    return controller;
}

// Accepts a partly started controller: the view is optional and deleting a null engine does
// nothing. The first line recorded shows whether the host's window still existed when the engine
// was torn down.
VR_ENGINE_EXPORT void VrViewControllerDestroy(VrViewControllerRef controller) {
    char line[64];
    snprintf(line, sizeof line, "destroy host-window-alive=%d", HostWindow() ? 1 : 0);
    VrStandinRecord(line);
    if (controller->view) {
        DestroyWindow(controller->view->window);
        delete controller->view;
    }
    delete controller->engine;
    if (current == controller)
        current = nullptr;
    delete controller;
}

VR_ENGINE_EXPORT VrEngineRef VrViewControllerGetEngine(VrViewControllerRef controller) {
    return controller->engine;
}

VR_ENGINE_EXPORT VrViewRef VrViewControllerGetView(VrViewControllerRef controller) {
    return controller->view;
}

// Needs a controller whose view was created. The message is posted, so the frame comes only when
// the host's message loop runs, after its window setup has returned.
VR_ENGINE_EXPORT void VrViewControllerForceRedraw(VrViewControllerRef controller) {
    RecordWindow("redraw");
    PostMessageW(controller->view->window, kDrawFrame, 0, 0);
}

// Consumes nothing, so every message goes on to the host's own handling.
VR_ENGINE_EXPORT bool VrViewControllerHandleTopLevelWindowProc(VrViewControllerRef, HWND, UINT, WPARAM,
                                                               LPARAM, LRESULT*) {
    return false;
}

VR_ENGINE_EXPORT HWND VrViewGetHWND(VrViewRef view) {
    return view->window;
}

VR_ENGINE_EXPORT void VrEngineReloadSystemFonts(VrEngineRef) {
    VrStandinRecord("reload fonts");
}

VR_ENGINE_EXPORT void VrEngineSetNextFrameCallback(VrEngineRef engine, void (*callback)(void*),
                                                   void* user_data) {
    VrStandinRecord("next-frame callback set");
    engine->next_frame = callback;
    engine->next_frame_data = user_data;
}

// The name is copied into a new registrar, so the caller's string need not outlive the call.
VR_ENGINE_EXPORT VrPluginRegistrarRef VrEngineGetPluginRegistrar(VrEngineRef, const char* plugin_name) {
    VrStandinRecord((std::string("registrar ") + plugin_name).c_str());
    return new VrPluginRegistrar{plugin_name};
}

// The monitor is ignored: with VR_TEST_DPI at "144" every one reports 144. Text that does not
// start with a number gives 0, not the default.
VR_ENGINE_EXPORT UINT VrGetDpiForMonitor(HMONITOR) {
    const std::wstring dpi = Env(L"VR_TEST_DPI");
    return dpi.empty() ? 96 : UINT(wcstoul(dpi.c_str(), nullptr, 10));
}

VR_ENGINE_EXPORT void VrEngineResyncOutputStreams(void) {
    VrStandinRecord("resync output streams");
}

} // extern "C"

/*
 * Ties one top-level window to one object and routes its messages there. CreateTopLevel passes the
 * object through window creation, WindowProcedure stores it in the window's user data at
 * WM_NCCREATE, and HandleMessage serves it until WM_DESTROY cuts the link. The window is created
 * hidden and appears with ShowTopLevel; a child given to EmbedChild then follows its size and
 * takes its focus. All objects share one window class, registered by the first creation and given
 * up when the count of objects, not of windows, reaches zero.
 */
#include "win32_window.h"

#include "engine_api.h"

#include <dwmapi.h>

namespace {

constexpr const wchar_t kWindowClass[] = L"VERALLO_HOST_WINDOW";
constexpr int kIconResource = 101;
// DWMWA_USE_IMMERSIVE_DARK_MODE, named only in newer SDK headers.
constexpr DWORD kImmersiveDarkMode = 20;
constexpr const wchar_t kPersonalizeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Touched only on the thread that runs the message loop.
int live_windows = 0;

class WindowClass {
public:
    static WindowClass& Get() {
        // Made on first use and never freed: it may outlive every window.
        static WindowClass* instance = new WindowClass();
        return *instance;
    }

    // The class name, registering it first when needed; null when it cannot be registered.
    const wchar_t* Name() {
        if (registered_)
            return kWindowClass;
        WNDCLASSW window_class{};
        window_class.style = CS_HREDRAW | CS_VREDRAW;
        window_class.lpfnWndProc = Win32Window::WindowProcedure;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.hIcon = LoadIconW(window_class.hInstance, MAKEINTRESOURCEW(kIconResource));
        window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
        window_class.lpszClassName = kWindowClass;
        // A failed registration must not pass for a done one: every later creation would fail without a word.
        if (RegisterClassW(&window_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
            return nullptr;
        registered_ = true;
        return kWindowClass;
    }

    void Unregister() {
        if (!registered_)
            return;
        UnregisterClassW(kWindowClass, GetModuleHandleW(nullptr));
        registered_ = false;
    }

private:
    bool registered_ = false;
};

// Only Windows 10 1607 and later have it; taken from the system's own User32, never from a planted copy.
void EnableNonClientDpiScalingIfPresent(HWND window) {
    // The search flag limits the lookup to the system folder. The function is looked up at run
    // time because a direct import would keep the program from starting on systems without it.
    HMODULE user32 = LoadLibraryExW(L"User32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!user32)
        return;
    using EnableNonClientDpiScaling = BOOL(WINAPI*)(HWND);
    auto enable = reinterpret_cast<EnableNonClientDpiScaling>(
        reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable)
        enable(window);
    FreeLibrary(user32);
}

} // namespace

void ApplyThemeFromRegistry(HWND window) {
    DWORD light = 1;
    DWORD size = sizeof light;
    // A missing value or one that is not a DWORD ends here, leaving the title bar as it was
    // instead of forcing a mode.
    if (RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr,
                     &light, &size) != ERROR_SUCCESS)
        return;
    const BOOL dark = light == 0 ? TRUE : FALSE;
    DwmSetWindowAttribute(window, kImmersiveDarkMode, &dark, sizeof dark);
}

Win32Window::Win32Window() {
    ++live_windows;
}

Win32Window::~Win32Window() {
    // Counted down first, so that DestroyTopLevel sees 0 for the last object and unregisters the
    // class.
    --live_windows;
    DestroyTopLevel();
}

bool Win32Window::CreateTopLevel(const std::wstring& title, const Point& origin, const Size& size) {
    // A second call replaces the window. This object is still counted, so the shared class stays
    // registered.
    DestroyTopLevel();
    const wchar_t* window_class = WindowClass::Get().Name();
    if (!window_class)
        return false;

    const POINT target{origin.x, origin.y};
    const HMONITOR monitor = MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST);
    // The origin picks the monitor unscaled, then position and size are scaled and truncated: at
    // 168 dpi the factor is 1.75, so 10 becomes 17 and 1280 becomes 2240.
    const double scale = VrGetDpiForMonitor(monitor) / 96.0;
    HWND window = CreateWindowExW(0, window_class, title.c_str(), WS_OVERLAPPEDWINDOW,
                                  static_cast<int>(origin.x * scale), static_cast<int>(origin.y * scale),
                                  static_cast<int>(size.width * scale), static_cast<int>(size.height * scale),
                                  nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!window)
        return false;
    ApplyThemeFromRegistry(window);
    // If OnCreated reports failure the window still exists; it goes with the next DestroyTopLevel
    // or with the object.
    return OnCreated();
}

bool Win32Window::ShowTopLevel() {
    // ShowWindow tells whether the window was visible before, so the first showing returns false
    // even though it worked.
    return ShowWindow(top_level_, SW_SHOWNORMAL) != 0;
}

void Win32Window::DestroyTopLevel() {
    // Runs while the window still exists. DestroyWindow below sends WM_DESTROY, which leads back
    // into this method, so OnDestroyed can run more than once for a window and must tolerate that.
    OnDestroyed();
    if (top_level_) {
        HWND window = top_level_;
        top_level_ = nullptr;
        DestroyWindow(window);
    }
    if (live_windows == 0)
        WindowClass::Get().Unregister();
}

void Win32Window::EmbedChild(HWND child) {
    child_ = child;
    // The child must belong to this window before it is moved, because its position is relative to
    // the parent's client area.
    SetParent(child, top_level_);
    const RECT frame = ClientArea();
    MoveWindow(child, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
    SetFocus(child);
}

RECT Win32Window::ClientArea() const {
    RECT frame{};
    GetClientRect(top_level_, &frame);
    return frame;
}

LRESULT CALLBACK Win32Window::WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // Messages that arrive before this one find no object and get the default handling. The handle
    // is stored here because CreateWindowExW has not returned yet and messages sent during
    // creation already need it.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
        auto* self = static_cast<Win32Window*>(create->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        EnableNonClientDpiScalingIfPresent(window);
        self->top_level_ = window;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    if (auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
        return self->HandleMessage(window, message, wparam, lparam);
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    // With the user data cleared, the messages that still follow, such as WM_NCDESTROY, no longer
    // reach the object.
    case WM_DESTROY:
        // The window is going already: DestroyTopLevel must not destroy it a second time.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        top_level_ = nullptr;
        DestroyTopLevel();
        if (quit_when_closed_)
            PostQuitMessage(0);
        return 0;
    // Windows supplies a rectangle already fitted to the new DPI. Resizing to it brings a WM_SIZE,
    // which makes the child follow.
    case WM_DPICHANGED: {
        const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE: {
        const RECT frame = ClientArea();
        // Sizes also arrive during creation, before a child has been embedded.
        if (child_)
            MoveWindow(child_, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
                       TRUE);
        return 0;
    }
    case WM_ACTIVATE:
        if (child_)
            SetFocus(child_);
        return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        ApplyThemeFromRegistry(window);
        return 0;
    }
    // The member is null while DestroyTopLevel is destroying the window, so the handle that came
    // with the message stands in.
    return DefWindowProcW(top_level_ ? top_level_ : window, message, wparam, lparam);
}

// A reusable top-level window: class registration, DPI-scaled creation, the title bar following the user's
// light or dark app mode, message routing, and one child window that fills it.
#pragma once

#include <windows.h>

#include <string>

class Win32Window {
public:
    struct Point {
        int x;
        int y;
    };
    struct Size {
        int width;
        int height;
    };

    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Creates the window hidden at `origin` with `size`, both in 96-DPI units scaled to the DPI of the
    // monitor nearest to `origin`, then runs OnCreated. A second call replaces the window. True when both
    // succeed.
    bool CreateTopLevel(const std::wstring& title, const Point& origin, const Size& size);
    bool ShowTopLevel();
    // Runs OnDestroyed and destroys the window; the window class goes once no window object is left.
    void DestroyTopLevel();
    // Makes `child` the window's only content, over its whole client area, with the keyboard focus.
    void EmbedChild(HWND child);
    RECT ClientArea() const;
    void QuitWhenClosed(bool quit) { quit_when_closed_ = quit; }
    HWND top_level() const { return top_level_; }

    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

protected:
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    virtual bool OnCreated() { return true; }
    virtual void OnDestroyed() {}

private:
    bool quit_when_closed_ = false;
    HWND top_level_ = nullptr;
    HWND child_ = nullptr;
};

// The title bar dark or light as the user's app mode is; left as the system draws it when the setting cannot
// be read.
void ApplyThemeFromRegistry(HWND window);

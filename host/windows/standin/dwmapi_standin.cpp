// A stand-in for the system's window-manager library, placed beside the program in the tests: it records the
// window attributes the host sets.
#include "standin_api.h"

#include <cstdio>

extern "C" __declspec(dllexport) HRESULT WINAPI
    DwmSetWindowAttribute(HWND, DWORD attribute, LPCVOID value, DWORD size) {
    char line[96];
    snprintf(line, sizeof line, "dwm attribute %lu = %ld (%lu bytes)", attribute,
             size == 4 ? long(*static_cast<const LONG*>(value)) : -1L, size);
    VrStandinRecord(line);
    return S_OK;
}

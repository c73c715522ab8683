// A library planted in the working folder by the tests: the program must never load it.
#include "standin_api.h"

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH)
        VrStandinRecord("PLANTED LIBRARY LOADED");
    return TRUE;
}

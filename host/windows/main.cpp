// The Windows program: one window that hosts the UI engine running the application library.
#include "engine_host_window.h"
#include "utils.h"

#include <objbase.h>

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
    // Libraries are looked for only beside the program and in the system folder, never in the working folder
    // or along PATH, where anyone may have put a copy.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);

    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent())
        AttachDebugConsole();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    // From the program's own location: the working folder may be anywhere.
    const std::wstring folder = ProgramFolder();
    if (folder.empty()) {
        CoUninitialize();
        return 1;
    }
    EngineProject project = ProjectPaths(folder + L"\\data");
    project.arguments = CommandLineArgumentsUtf8();

    int exit_code = 0;
    {
        EngineHostWindow window(project);
        if (window.CreateTopLevel(L"Verallo", {10, 10}, {1280, 800})) {
            window.QuitWhenClosed(true);
            MSG message;
            while (GetMessageW(&message, nullptr, 0, 0) > 0) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        } else {
            exit_code = 1;
        }
    }
    CoUninitialize();
    return exit_code;
}

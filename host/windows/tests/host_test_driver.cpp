// Runs the host program (test-install\verallo.exe beside this driver, a copy of the install layout) under
// the stand-in engine, one case after the other, from a working folder of its own that holds a planted
// library, and checks what the engine recorded and how the program ended. Prints one line per check; exits 0
// when every check holds.
#include "../standin/wide_text.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Check alone raises it; wmain turns it into the summary line and the exit code.
int failures = 0;

// Gives the driver's own folder without a trailing separator. The record files, test-install and
// work are all located from here, so the result does not depend on the directory the driver is
// started in.
std::wstring Folder() {
    wchar_t program[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring path(program, length);
    return path.substr(0, path.find_last_of(L"\\/"));
}

// A check that fails is counted and the run goes on, so one pass reports every broken check. The
// detail is printed on failure only; callers mostly pass the whole record there.
void Check(const std::string& label, bool holds, const std::string& detail = {}) {
    if (holds)
        printf("ok   %s\n", label.c_str());
    else
        printf("FAIL %s%s%s\n", label.c_str(), detail.empty() ? "" : ": ", detail.c_str());
    if (!holds)
        ++failures;
}

// What one run of the program left behind. The starting exit code is neither 0 nor 1, so a run
// that never started also fails the checks that expect either of these.
struct Run {
    DWORD exit_code = 0xffffffff;
    std::vector<std::string> lines;

    // Matches the whole line, so trailing fields must be spelled out; use Starting or HasPrefix
    // when the rest of the line may vary.
    bool Has(const std::string& line) const {
        for (const std::string& l : lines)
            if (l == line)
                return true;
        return false;
    }
    // A line shorter than the prefix compares unequal, so short and empty lines need no check of
    // their own.
    bool HasPrefix(const std::string& prefix) const {
        for (const std::string& l : lines)
            if (l.compare(0, prefix.size(), prefix) == 0)
                return true;
        return false;
    }
    // Keeps the recorded order, which lets callers compare the result with an expected sequence
    // and not just count it.
    std::vector<std::string> Starting(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const std::string& l : lines)
            if (l.compare(0, prefix.size(), prefix) == 0)
                found.push_back(l);
        return found;
    }
    // Puts each recorded line on a new indented line, ready to be appended to a failure message.
    std::string All() const {
        std::string all;
        for (const std::string& l : lines)
            all += "\n      | " + l;
        return all;
    }
};

enum class Theme { Dark, Light, Unset };

// The value lives in the current user's registry and outlasts a run, so Start sets it anew for
// every case. Unset removes it, which makes the program's own read fail.
void SetTheme(Theme theme) {
    const wchar_t* key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
    if (theme == Theme::Unset) {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, key, L"AppsUseLightTheme");
        return;
    }
    // Must agree with ApplyThemeFromRegistry, where 0 means dark and any other number means light.
    const DWORD light = theme == Theme::Light ? 1 : 0;
    RegSetKeyValueW(HKEY_CURRENT_USER, key, L"AppsUseLightTheme", REG_DWORD, &light, sizeof light);
}

// Runs the program once and returns its exit code and record. The settings travel through
// environment variables and the registry, and the record file has a fixed name per case, so runs
// must follow one another and each case needs its own name.
Run Start(const std::string& name, const std::wstring& arguments, int dpi, const wchar_t* fail, Theme theme) {
    const std::wstring folder = Folder();
    // Widens the name character by character, which is right for ASCII names only.
    const std::wstring record = folder + L"\\record-" + std::wstring(name.begin(), name.end()) + L".txt";
    // Without this, a record from an earlier run of the driver would be read as this one's if the
    // program wrote nothing.
    DeleteFileW(record.c_str());
    // All three variables are set for every run: the driver's environment persists between cases,
    // and a value from the case before would otherwise carry over.
    SetEnvironmentVariableW(L"VR_ENGINE_RECORD", record.c_str());
    SetEnvironmentVariableW(L"VR_TEST_DPI", std::to_wstring(dpi).c_str());
    SetEnvironmentVariableW(L"VR_ENGINE_FAIL", fail);
    SetTheme(theme);

    const std::wstring program = folder + L"\\test-install\\verallo.exe";
    // The quotes keep a path with spaces together as the first argument, which the program skips.
    // CreateProcessW may write into the command line, hence a string of its own that is not const.
    std::wstring command = L"\"" + program + L"\" " + arguments;
    const std::wstring work = folder + L"\\work";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    Run run;
    // The null environment block makes the program inherit the variables set above.
    if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, work.c_str(),
                        &startup, &process)) {
        Check(name + ": the program starts", false, std::to_string(GetLastError()));
        return run;
    }
    // A program that hangs for 60 seconds is ended with 99, a code no case expects. The second
    // wait matters because termination is asynchronous: the exit code and the record are read only
    // once the process is gone.
    if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 99);
        WaitForSingleObject(process.hProcess, INFINITE);
        Check(name + ": the program ends by itself", false);
    }
    GetExitCodeProcess(process.hProcess, &run.exit_code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // A missing record leaves the list empty, and the checks that look for a line then fail.
    if (FILE* in = _wfopen(record.c_str(), L"rb")) {
        char buffer[4096];
        while (fgets(buffer, sizeof buffer, in)) {
            std::string line = buffer;
            // Binary mode keeps the carriage return of a CRLF ending, so both characters are
            // stripped; otherwise whole-line comparisons would fail.
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
                line.pop_back();
            run.lines.push_back(line);
        }
        fclose(in);
    }
    return run;
}

// The icon, manifest and version information the program carries.
void CheckResources(const std::wstring& program) {
    // Mapped as data, the program's resources can be read without running any of its code.
    HMODULE module =
        LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    Check("the program's resources can be read", module != nullptr);
    if (!module)
        return;
    // The start of an icon group resource; the count is the number of images in it.
    struct IconDirectory {
        WORD reserved;
        WORD type;
        WORD count;
    };
    HRSRC icon = FindResourceW(module, MAKEINTRESOURCEW(101), MAKEINTRESOURCEW(14)); // RT_GROUP_ICON
    // LockResource returns a pointer into the mapped module, so the count has to be read before
    // FreeLibrary.
    const auto* directory =
        icon ? static_cast<const IconDirectory*>(LockResource(LoadResource(module, icon))) : nullptr;
    Check("icon 101 holds seven sizes", directory && directory->count == 7);
    HRSRC manifest = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)); // RT_MANIFEST
    // Resource data has no terminating zero, so the length comes from SizeofResource. The text is
    // a copy and does not depend on the mapping.
    const std::string text =
        manifest ? std::string(static_cast<const char*>(LockResource(LoadResource(module, manifest))),
                               SizeofResource(module, manifest))
                 : std::string();
    // A plain text search: the manifest must keep these exact spellings, including the double
    // quotes.
    Check("the manifest asks for per-monitor DPI awareness v2, as invoker, on Windows 10",
          text.find(">PerMonitorV2<") != std::string::npos &&
              text.find("level=\"asInvoker\"") != std::string::npos &&
              text.find("8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a") != std::string::npos);
    FreeLibrary(module);

    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &handle);
    std::vector<char> info(size);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    wchar_t* version = nullptr;
    UINT version_length = 0;
    // The chain stops at the first failure, so a program without version information never reaches
    // the null pointers below. Both pointers lead into info, which must stay alive until the check
    // is done.
    const bool read = size && GetFileVersionInfoW(program.c_str(), 0, size, info.data()) &&
                      VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) &&
                      VerQueryValueW(info.data(), L"\\StringFileInfo\\040904e4\\FileVersion",
                                     reinterpret_cast<void**>(&version), &version_length);
    // MAKELONG takes the low word first: MAKELONG(26, 0) is major 0, minor 26, and MAKELONG(1, 0)
    // is build 0, revision 1.
    Check("the version is 0.26.0+1 (0.26.0.1)", read && fixed->dwFileVersionMS == MAKELONG(26, 0) &&
                                                    fixed->dwFileVersionLS == MAKELONG(1, 0) &&
                                                    std::wstring(version) == L"0.26.0+1");
}

} // namespace

int wmain() {
    CheckResources(Folder() + L"\\test-install\\verallo.exe");
    // The record is compared byte by byte as UTF-8, so the expected folder is converted once here.
    const std::string install = Utf8(Folder()) + "\\test-install";
    {
        const Run run = Start("dpi96", L"", 96, L"", Theme::Dark);
        Check("96 dpi: closing the window ends with 0", run.exit_code == 0,
              std::to_string(run.exit_code) + run.All());
        // The space that ends the prefix closes the last number: 1280x8000 would not match. What
        // follows on the line is left open.
        Check("96 dpi: created hidden at (10, 10), 1280 x 800",
              !run.Starting("redraw visible=0 window=10,10,1280x800 ").empty(), run.All());
        Check("hidden until the first frame, shown by it",
              !run.Starting("before-frame visible=0 ").empty() &&
                  !run.Starting("after-frame visible=1 ").empty(),
              run.All());
        const std::vector<std::string> order = run.Starting("registrar ");
        const std::vector<std::string> expected = {
            "registrar FileSelectorPlugin",   "registrar FirebaseCorePlugin",
            "registrar OnnxInferencePlugin",  "registrar SecureStoragePlugin",
            "registrar ThermalPrinterPlugin", "registrar PrintingPlugin",
            "registrar UrlLauncherPlugin",    "registrar SharePlugin"};
        // Comparing the whole list catches a missing, additional or misplaced registrar alike.
        Check("the eight plugins register in their fixed order", order == expected, run.All());
        // Only the first and last plugin of the order are checked by name; the count of seven
        // covers the others.
        Check("each plugin library registers with its own registrar",
              run.Has("plugin FileSelectorPluginRegisterWithRegistrar with FileSelectorPlugin") &&
                  run.Has("plugin SharePluginRegisterWithRegistrar with SharePlugin") &&
                  run.Starting("plugin ").size() == 7,
              run.All());
        Check("the project's paths are absolute, from the program's folder",
              run.Has("assets " + install + "\\data\\engine_assets") &&
                  run.Has("icu " + install + "\\data\\icudtl.dat") &&
                  run.Has("app " + install + "\\data\\app.so") && run.Has("entry (default)"),
              run.All());
        Check("no arguments: an empty list", run.Starting("arg ").empty(), run.All());
        // Attribute 20 is the value win32_window.cpp passes as kImmersiveDarkMode, and 4 bytes is
        // the size of a BOOL.
        Check("a dark app mode gives a dark title bar", run.Has("dwm attribute 20 = 1 (4 bytes)"), run.All());
        Check("the view fills the window and has the focus",
              !run.Starting("view parent-is-host=1 focus-is-view=1 ").empty(), run.All());
        Check("a DPI change applies the suggested rectangle and the view follows the new size",
              run.Has("dpi-changed view-covers-client=1") &&
                  !run.Starting("dpi-changed visible=1 window=100,100,1920x1200 ").empty(),
              run.All());
        std::vector<std::string> after_switch;
        // Collects what was recorded after the switch. If the marker is the last line or missing,
        // the list stays empty and the check fails.
        for (auto line = run.lines.begin(); line != run.lines.end(); ++line)
            if (*line == "switched to light mode")
                after_switch.assign(line + 1, run.lines.end());
        Check("a switch of the app mode changes the title bar at the next colourisation message",
              !after_switch.empty() && after_switch.front() == "dwm attribute 20 = 0 (4 bytes)", run.All());
        Check("a font change has the engine reload the system fonts", run.Has("reload fonts"), run.All());
        // Both halves are needed: the absence of the planted line alone would also hold for a run
        // that recorded nothing.
        Check("a library planted in the working folder is never loaded",
              run.Has("probe not found") && !run.Has("PLANTED LIBRARY LOADED"), run.All());
        Check("the engine goes while its window is still there", run.Has("destroy host-window-alive=1"),
              run.All());
    }
    {
        // The scale is 144 / 96 = 1.5, so 10 becomes 15, and 1280 x 800 becomes 1920 x 1200.
        const Run run = Start("dpi144", L"", 144, L"", Theme::Dark);
        Check("144 dpi: created at (15, 15), 1920 x 1200",
              run.exit_code == 0 && !run.Starting("redraw visible=0 window=15,15,1920x1200 ").empty(),
              run.All());
    }
    {
        // The scale is 1.75 and 10 * 1.75 = 17.5, so this case tells truncation (17) from rounding
        // (18).
        const Run run = Start("dpi168", L"", 168, L"", Theme::Dark);
        Check("168 dpi: created at (17, 17), 2240 x 1400 (products truncated)",
              run.exit_code == 0 && !run.Starting("redraw visible=0 window=17,17,2240x1400 ").empty(),
              run.All());
    }
    {
        const Run run = Start("light", L"", 96, L"", Theme::Light);
        Check("a light app mode gives a light title bar", run.Has("dwm attribute 20 = 0 (4 bytes)"),
              run.All());
    }
    {
        const Run run = Start("unset", L"", 96, L"", Theme::Unset);
        bool touched = false;
        // Only lines before the switch count, because from then on the mode can be read and the
        // attribute may be set. The check also demands the marker, so a run that ended early does
        // not pass.
        for (const std::string& line : run.lines) {
            if (line == "switched to light mode")
                break;
            touched = touched || line.compare(0, 13, "dwm attribute") == 0;
        }
        Check("an unreadable app mode leaves the title bar alone",
              !touched && run.Has("switched to light mode"), run.All());
    }
    {
        // The literal is split after \xf1 because a hex escape takes in every hex digit that
        // follows, and the "a" of "and" is one. The last argument, \xd800, is a lone surrogate.
        const Run run = Start("arguments",
                              L"\"dos palabras\" \xf1"
                              L"and\xfa --x=1 \xd800",
                              96, L"", Theme::Dark);
        // The last entry is "arg " with nothing after it: the argument that cannot be converted
        // keeps its place in the list. The two accented letters take two bytes each, C3 B1 and C3
        // BA.
        Check("the arguments reach the application in order, as UTF-8; one that is not UTF-16 arrives empty",
              run.Starting("arg ") == std::vector<std::string>{"arg dos palabras",
                                                               "arg \xc3\xb1"
                                                               "and\xc3\xba",
                                                               "arg --x=1", "arg "},
              run.All());
    }
    for (const wchar_t* part : {L"engine", L"view"}) {
        const std::string name = Utf8(part);
        const Run run = Start("fail-" + name, L"", 96, part, Theme::Dark);
        Check("a failing " + name + " start ends with 1", run.exit_code == 1,
              std::to_string(run.exit_code) + run.All());
        // These absences would hold for an empty record too; the exit code and the destroy line
        // checked beside them show that the program really ran that far.
        Check("a failing " + name + " start shows nothing and registers nothing",
              !run.HasPrefix("registrar ") && !run.HasPrefix("next-frame") && !run.HasPrefix("after-frame"),
              run.All());
        Check("a failing " + name + " start destroys the controller before the window",
              run.Has("destroy host-window-alive=1"), run.All());
    }
    printf("%s: %d failed\n", failures ? "FAILED" : "passed", failures);
    return failures ? 1 : 0;
}

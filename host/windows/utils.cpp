/*
 * Turns what Windows knows about the running process into what the host needs at startup: its
 * folder, the engine's file paths, its arguments as UTF-8 and, on request, a console. ProjectPaths
 * only joins strings, so the caller supplies an absolute folder. Failures come back as empty
 * values, not as errors.
 */
#include "utils.h"

#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <io.h>
#include <iostream>

namespace {

constexpr size_t kMaxArgumentUnits = 32767;

} // namespace

std::wstring ProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        // A result equal to the buffer size means the path was cut, so only a smaller one is
        // accepted; the buffer grows from 260 to 520, 1040 and so on.
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        // Cut short: long paths need a larger buffer.
        path.resize(path.size() * 2);
    }
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

EngineProject ProjectPaths(const std::wstring& data_folder) {
    EngineProject project;
    project.assets_path = data_folder + L"\\" + VR_ENGINE_ASSET_FOLDER;
    project.icu_data_path = data_folder + L"\\icudtl.dat";
    project.app_library_path = data_folder + L"\\app.so";
    return project;
}

std::vector<std::string> CommandLineArgumentsUtf8() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments)
        return {};
    std::vector<std::string> converted;
    // An argument that cannot be converted stays as an empty string, so later ones keep their
    // positions.
    for (int i = 1; i < count; ++i)
        converted.push_back(Utf16ToUtf8(arguments[i]));
    LocalFree(arguments);
    return converted;
}

std::string Utf16ToUtf8(const wchar_t* text) {
    if (!text)
        return {};
    const int length = static_cast<int>(wcsnlen(text, kMaxArgumentUnits));
    // An explicit length keeps the terminator out of the size. Empty text gives 0 here and leaves
    // by the same exit as invalid text.
    const int size =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return {};
    std::string out(static_cast<size_t>(size), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, out.data(), size, nullptr,
                            nullptr) != size)
        return {};
    return out;
}

void AttachDebugConsole() {
    // Fails when the process already has a console; the streams then stay as they are.
    if (!AllocConsole())
        return;
    FILE* stream = nullptr;
    if (freopen_s(&stream, "CONOUT$", "w", stdout) != 0)
        _dup2(_fileno(stdout), 1);
    if (freopen_s(&stream, "CONOUT$", "w", stderr) != 0)
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
    VrEngineResyncOutputStreams();
}

#pragma once

#include "engine_host_window.h"

#include <string>
#include <vector>

// The folder that holds the running program, as an absolute path without a trailing separator; empty when
// the system cannot tell.
std::wstring ProgramFolder();

// The engine project of the install folder `data_folder` (absolute): its asset folder, "icudtl.dat" and
// "app.so"; no entry point, no arguments.
EngineProject ProjectPaths(const std::wstring& data_folder);

// The command line's arguments after the program path, each as UTF-8; empty when it cannot be split.
std::vector<std::string> CommandLineArgumentsUtf8();

// `text` as UTF-8, at most its first 32,767 units; empty for null, empty or invalid UTF-16 (a lone
// surrogate).
std::string Utf16ToUtf8(const wchar_t* text);

// Opens a console for a program run under a debugger and points the standard streams at it.
void AttachDebugConsole();

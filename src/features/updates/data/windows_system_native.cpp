/*
 * Answers path questions about the running system with Win32 calls and launches a process. The
 * path queries fill a wide-character buffer, check the returned length and give forward-slash Qt
 * strings, or an empty string when the call fails. Launching goes the other way and turns paths
 * back to native separators. All of it compiles on Windows only.
 */
#include "features/updates/data/windows_system_native.h"

#ifdef _WIN32

#include <QDir>
#include <QFileInfo>

#include <windows.h>

#include <vector>

namespace verallo {

namespace {

QString fromWide(const wchar_t* text, DWORD length) {
    return QString::fromWCharArray(text, int(length));
}

} // namespace

QString NativeWindowsSystem::programPath() const {
    std::vector<wchar_t> buffer(MAX_PATH);
    // A length equal to the buffer size means the path was cut off, so the buffer doubles, from
    // 260 to 520 and on, until the path fits.
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (length == 0)
            return {};
        if (length < buffer.size())
            return QFileInfo(QDir::fromNativeSeparators(fromWide(buffer.data(), length))).canonicalFilePath();
        buffer.resize(buffer.size() * 2);
    }
}

QString NativeWindowsSystem::tempFolder() const {
    wchar_t buffer[MAX_PATH + 2];
    const DWORD length = GetTempPathW(MAX_PATH + 2, buffer);
    // When the buffer is too small the call returns the size it needs, so a length above 261 means
    // nothing usable was written.
    if (length == 0 || length > MAX_PATH + 1)
        return {};
    QString path = QDir::fromNativeSeparators(fromWide(buffer, length));
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QString NativeWindowsSystem::systemFolder() const {
    wchar_t buffer[MAX_PATH];
    const UINT length = GetSystemDirectoryW(buffer, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return {};
    return QDir::fromNativeSeparators(fromWide(buffer, length));
}

bool NativeWindowsSystem::startDetached(const QString& program, const QStringList& arguments,
                                        const QString& workingFolder) {
    // The arguments are written as they are: cmd has quoting rules of its own, which the caller follows.
    QString commandLine = QLatin1Char('"') + QDir::toNativeSeparators(program) + QLatin1Char('"');
    for (const QString& argument : arguments)
        commandLine += QLatin1Char(' ') + argument;
    // CreateProcessW may write into its command line, so it gets a modifiable string; the
    // application path goes in separately.
    std::wstring command = commandLine.toStdWString();
    const std::wstring application = QDir::toNativeSeparators(program).toStdWString();
    const std::wstring folder = QDir::toNativeSeparators(workingFolder).toStdWString();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // A console of its own without a window: the script switches that console's code page.
    if (!CreateProcessW(application.c_str(), command.data(), nullptr, nullptr, FALSE,
                        CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT, nullptr,
                        folder.c_str(), &startup, &process))
        return false;
    // Closing these handles does not end the process; keeping them would leak two handles per
    // launch.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

} // namespace verallo

#endif

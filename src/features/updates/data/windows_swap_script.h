#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace verallo {

// The folders the swap script works on, as Windows paths ("/" is written as "\\").
struct SwapScriptPaths {
    // The install folder, without a trailing separator.
    QString install;
    // The unpacked new install folder.
    QString payload;
    // The system folder ("C:\\Windows\\System32"): the script's helpers are called from there by full path,
    // never looked up in its working folder, which is the user's temporary folder.
    QString system;
};

// Whether cmd can carry `path` inside double quotes: not empty, none of the characters Windows refuses in a
// path ('"', '<', '>', '|', '?', '*', control characters) and no lone surrogate. The system folder must
// also be ASCII: it is called before the script switches its code page.
bool isScriptablePath(const QString& path);

// The swap script that runs after the program has exited: it renames the install folder to "<name>.old" as
// soon as the old program's files are unlocked (31 tries, about a second apart), moves the payload into its
// place (or the old folder back when that fails), starts the program from the install folder in every case
// (the old build after a failed move or when the folder stayed locked) and deletes itself. The old folder,
// the stage and the marker are left for the program that starts next: the new build removes them once it
// runs, so there is a way back until then. UTF-8 text that switches cmd to UTF-8 before any path is read,
// lines ending in a line feed, "%" doubled in paths so that cmd does not expand it. None when a path cannot
// be carried.
std::optional<QByteArray> windowsSwapScript(const SwapScriptPaths& paths);

} // namespace verallo

/*
 * Declares, on Windows only, the Win32 implementation of the WindowsSystem interface through which
 * the updater finds its folders and starts the swap script.
 */
#pragma once

#ifdef _WIN32

#include "features/updates/data/windows_update.h"

namespace verallo {

// The Windows calls behind the updater.
class NativeWindowsSystem : public WindowsSystem {
public:
    QString programPath() const override;
    QString tempFolder() const override;
    QString systemFolder() const override;
    bool startDetached(const QString& program, const QStringList& arguments,
                       const QString& workingFolder) override;
};

} // namespace verallo

#endif

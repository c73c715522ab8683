#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace verallo {

// A third-party licence shown by the licence page; its text is read only when asked for.
struct LicenseEntry {
    QString package;
    std::function<QString()> text;
};

// Adds an entry to the process's licences.
void registerLicense(QString package, std::function<QString()> text);
QList<LicenseEntry> licenses();
// Registers the licence of the "Inter" font, read from the application's resources on demand.
void registerFontLicenses();

} // namespace verallo

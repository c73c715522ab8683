/*
 * Collects the licences in one process-wide list, in the order they are registered, with each text
 * kept as a function that reads it when called. licenses returns a copy, so a later registration
 * does not change a list already handed out.
 */
#include "app/root/licenses.h"

#include <QFile>

namespace verallo {

namespace {

QList<LicenseEntry>& registry() {
    static QList<LicenseEntry> entries;
    return entries;
}

QString readResource(const QString& path) {
    QFile file(path);
    // A resource that cannot be opened gives a null string, not an error.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

void registerLicense(QString package, std::function<QString()> text) {
    registry().append(LicenseEntry{std::move(package), std::move(text)});
}

QList<LicenseEntry> licenses() {
    return registry();
}

void registerFontLicenses() {
    registerLicense(QStringLiteral("Inter"),
                    [] { return readResource(QStringLiteral(":/assets/fonts/Inter-LICENSE.txt")); });
}

} // namespace verallo

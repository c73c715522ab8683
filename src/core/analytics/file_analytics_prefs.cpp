/*
 * Stores the opt-out as the mere presence of a file: enabled() looks for it, setEnabled() creates
 * or deletes it.
 */
#include "core/analytics/file_analytics_prefs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace verallo {

QString FileAnalyticsPrefs::markerPath() const {
    return m_folder.isEmpty() ? QString() : QDir(m_folder).filePath(QStringLiteral("analytics_off"));
}

bool FileAnalyticsPrefs::enabled() const {
    const QString path = markerPath();
    if (path.isEmpty())
        return true;
    return !QFileInfo::exists(path);
}

void FileAnalyticsPrefs::setEnabled(bool on) const {
    const QString path = markerPath();
    // Without a folder the choice can't be stored, and enabled() goes on returning true.
    if (path.isEmpty())
        return;
    if (on) {
        QFile::remove(path);
        return;
    }
    QDir().mkpath(m_folder);
    QFile marker(path);
    if (marker.open(QIODevice::WriteOnly | QIODevice::Truncate))
        marker.write("1");
}

} // namespace verallo

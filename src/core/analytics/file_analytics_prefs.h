#pragma once

#include <QString>

namespace verallo {

// The device-wide opt-out of the usage counters: a marker file in the application support folder, so the
// choice holds for everyone who signs in on this device.
class FileAnalyticsPrefs {
public:
    explicit FileAnalyticsPrefs(QString folder) : m_folder(std::move(folder)) {}

    QString folder() const { return m_folder; }
    QString markerPath() const;

    // Counting is on exactly when the marker is absent; a folder that cannot be checked counts as on.
    bool enabled() const;
    // Writes "1" into the marker to switch off, deletes it to switch on. File errors are ignored.
    void setEnabled(bool on) const;

private:
    QString m_folder;
};

} // namespace verallo

#pragma once

#include <QByteArray>
#include <QDir>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

namespace verallo::test {

// While it lives, the user's home (and so the documents folder) is a fresh temporary folder: what a test
// keeps there never reaches the real documents.
class DocumentsFolder {
public:
    DocumentsFolder() : m_home(qgetenv("HOME")), m_config(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("HOME", m_root.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", m_root.filePath(QStringLiteral("config")).toUtf8());
        m_path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QDir().mkpath(m_path);
    }
    ~DocumentsFolder() {
        restore("HOME", m_home);
        restore("XDG_CONFIG_HOME", m_config);
    }
    DocumentsFolder(const DocumentsFolder&) = delete;
    DocumentsFolder& operator=(const DocumentsFolder&) = delete;

    QString path() const { return m_path; }
    QString filePath(const QString& name) const { return QDir(m_path).filePath(name); }

private:
    static void restore(const char* name, const QByteArray& value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    QTemporaryDir m_root;
    QByteArray m_home;
    QByteArray m_config;
    QString m_path;
};

} // namespace verallo::test

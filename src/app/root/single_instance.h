#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

namespace verallo {

// One running program per database file: the first start holds a lock file beside the database and listens
// on a local socket named after the file; a later start finds the lock held, asks the running one through
// the socket to come to the front, and gives up. A lock left by a program that died is taken over. The file
// is known by its canonical path, so a linked folder or another temporary folder still leads to the one
// lock.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The database file at `databasePath` as one path, whatever way leads to it: links resolved.
    static QString canonicalPath(const QString& databasePath);
    // The key of the database file at `databasePath`: the same file gives the same key, whoever asks, and
    // the path lies in the user's own folders, so two users never share one.
    static QString keyFor(const QString& databasePath);
    // The lock beside the database file: its canonical path with ".lock" after it.
    static QString lockPathFor(const QString& databasePath);

    explicit SingleInstance(const QString& databasePath, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Whether this is the one instance: true once it holds the lock and listens (or when the lock cannot
    // be had for any reason but another instance, which must not keep the user out); false when another
    // instance holds it, after asking that one to come to the front.
    bool claim();
    bool isPrimary() const { return m_primary; }

signals:
    // A later start asked for this instance's window.
    void raiseRequested();

private:
    bool askRunningToRaise();
    void listen();

    QString m_key;
    QLockFile m_lock;
    std::unique_ptr<QLocalServer> m_server;
    bool m_primary = false;
};

} // namespace verallo

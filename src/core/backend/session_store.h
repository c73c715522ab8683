#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace verallo {

// The platform's secure key-value store. Every call may fail (raise); none may hang.
class KeystoreKv {
public:
    virtual ~KeystoreKv() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    virtual QCoro::Task<void> remove(QString key) = 0;
};

// KeystoreKv over qtkeychain: the Secret Service on Linux, the credential store on Windows. Never falls back
// to a plain file. Without a reachable keyring a call fails within `limit` instead of waiting for it.
class QtKeychainKv : public KeystoreKv {
public:
    explicit QtKeychainKv(QString service = QStringLiteral("Verallo"),
                          std::chrono::milliseconds limit = std::chrono::milliseconds(3000));
    ~QtKeychainKv() override;

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

private:
    QString m_service;
    std::chrono::milliseconds m_limit;
    // Parent of the running jobs, so that jobs the keyring never answered go with this object.
    std::unique_ptr<QObject> m_jobs;
};

// Keeps the signed-in session between runs under one key of the secure store. A session left by an older
// run in the plain file "session.json" is still read once and moved into the secure store; nothing is ever
// written to that file.
class SecureSessionStore {
public:
    static inline const QString kKey = QStringLiteral("vr_session");

    explicit SecureSessionStore(std::shared_ptr<KeystoreKv> keystore,
                                std::function<QString()> fallbackFile = defaultFile);

    // The saved session text, or none.
    QCoro::Task<std::optional<QString>> read();
    // Saves the text, or removes the session when none. Secure-store failures are swallowed (the session then
    // lasts for the run); a plain file that cannot be deleted raises StateError.
    QCoro::Task<void> write(std::optional<QString> value);

    // "session.json" in the application support folder.
    static QString defaultFile();

private:
    std::shared_ptr<KeystoreKv> m_keystore;
    std::function<QString()> m_fallbackFile;
};

} // namespace verallo

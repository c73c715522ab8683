#pragma once

#include "core/backend/api_session.h"
#include "core/time/clock.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;

namespace verallo {

class AppDatabase;
class BackendClient;
class KeyButton;
class Shake;

// Setting a new password with a code sent by e-mail: ask for the code, type it with the new password twice,
// done. The session the code gives stays inside this sheet (the rest of the program never sees a sign-in),
// and ends once the password is set. It shares ownership of the database for the same reason the sign-in
// screen does: a flow of the sheet may still be out when the one who handed the database over lets go.
class RecoverPasswordSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCooldownSeconds = 60;

    RecoverPasswordSheet(QString initialEmail, BackendClient& client, std::shared_ptr<AppDatabase> database,
                         QWidget* parent = nullptr);
    ~RecoverPasswordSheet() override;

    // "Ir a entrar": called with the trimmed e-mail.
    void setOnFinished(std::function<void(QString email)> onFinished) {
        m_onFinished = std::move(onFinished);
    }

    enum class Step { AskCode, Reset, Done };
    Step step() const;
    // Whole seconds left before another code may be asked, rounded up; 0 when none is pending.
    int wait() const;
    bool isBusy() const { return m_busy; }
    QString errorText() const;
    // Each refusal shakes the fields once more.
    int shakeCount() const { return m_shakeCount; }

    void sendCode();
    void reset();
    void useAnotherEmail();

    QLineEdit* emailField() const { return m_email; }
    QLineEdit* codeField() const { return m_code; }
    QLineEdit* passwordField() const { return m_password; }
    QLineEdit* repeatField() const { return m_repeat; }
    KeyButton* sendButton() const { return m_send; }
    KeyButton* changeButton() const { return m_change; }
    KeyButton* resendButton() const { return m_resend; }
    KeyButton* otherEmailButton() const { return m_otherEmail; }
    KeyButton* goSignInButton() const { return m_goSignIn; }

private:
    struct HeldRecovery {
        QString email;
        // The code the session was given for: another code (a new one asked for, or one typed anew) is
        // checked by the server again.
        QString code;
        ApiSession session;
    };

    QCoro::Task<void> sendCodeFlow(QString email);
    QCoro::Task<void> resetFlow(QString email, QString code, QString password);
    // Shows `text` under `at` when one field is at fault, else under the fields; either way until the
    // next try or until that field is edited.
    void fail(const QString& text, QLineEdit* at = nullptr);
    void setBusy(bool busy);
    void tick();
    void refresh();
    void dropHeldRecovery();

    BackendClient& m_client;
    std::shared_ptr<AppDatabase> m_database;
    std::function<void(QString)> m_onFinished;

    bool m_codeSent = false;
    bool m_done = false;
    bool m_busy = false;
    int m_shakeCount = 0;
    std::optional<QString> m_error;
    QLineEdit* m_errorAt = nullptr;
    std::optional<qint64> m_resendAtMs;
    CancelHandle m_ticker;
    // A code already spent on a password change that failed: kept (in memory only) for a retry with the same
    // e-mail and code.
    std::optional<HeldRecovery> m_held;

    Shake* m_fieldsShake = nullptr;
    QLabel* m_intro = nullptr;
    QLineEdit* m_email = nullptr;
    QWidget* m_codeBox = nullptr;
    QLineEdit* m_code = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_repeat = nullptr;
    QLabel* m_errorLabel = nullptr;
    KeyButton* m_send = nullptr;
    KeyButton* m_change = nullptr;
    KeyButton* m_resend = nullptr;
    KeyButton* m_otherEmail = nullptr;
    QWidget* m_askPage = nullptr;
    QWidget* m_resetPage = nullptr;
    QWidget* m_donePage = nullptr;
    QLabel* m_doneEmail = nullptr;
    KeyButton* m_goSignIn = nullptr;
    QLabel* m_title = nullptr;
};

} // namespace verallo

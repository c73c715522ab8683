/*
 * Leads the user through asking for a recovery code, entering it with a new password, and a
 * closing page. The page is never stored: step() derives it from m_done and m_codeSent, and
 * refresh() redraws every widget from the members, so a change of state shows only after refresh()
 * or a method that calls it. sendCode() and reset() check the input, mark the sheet busy and start
 * a coroutine that does the network work. Those coroutines may outlive the sheet, so after a wait
 * they look at a QPointer before touching members.
 */
#include "features/auth/ui/recover_password_sheet.h"

#include "app/theme/fonts.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/form_controls.h"
#include "app/ui/key_button.h"
#include "app/ui/labeled_field.h"
#include "app/ui/password_field.h"
#include "app/ui/shake.h"
#include "core/backend/backend_auth.h"
#include "core/backend/backend_client.h"
#include "core/database/app_database.h"
#include "features/auth/auth_keys.h"
#include "features/auth/ui/auth_messages.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace verallo {

namespace {

// The countdown label shows whole seconds, so one tick a second keeps it current.
constexpr Millis kTick{1000};
// Wider than the 6 characters reset() asks for, so a pasted 6-digit code with a space on each side
// (8 characters) is not cut; reset() trims it.
constexpr int kCodeMaxLength = 8;
constexpr VrIcon kDoneIcon{0xe86c};

} // namespace

RecoverPasswordSheet::RecoverPasswordSheet(QString initialEmail, BackendClient& client,
                                           std::shared_ptr<AppDatabase> database, QWidget* parent)
    : QWidget(parent), m_client(client), m_database(std::move(database)) {
    setObjectName(QStringLiteral("recoverPasswordSheet"));
    const AppTextTheme text = appTextTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);

    m_title = plainLabel(QStringLiteral("Recuperar tu cuenta"), soraStyle(text.titleLarge, 22, -0.3));
    column->addWidget(m_title);
    m_intro = plainLabel(QString(), text.bodyMedium);
    column->addWidget(m_intro);

    // The fields shake together.
    auto* fieldBox = new QWidget;
    auto* fields = new QVBoxLayout(fieldBox);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(12);
    m_email = new QLineEdit(initialEmail);
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    fields->addWidget(new LabeledField(QStringLiteral("Correo"), m_email));
    m_codeBox = new QWidget;
    auto* codeColumn = new QVBoxLayout(m_codeBox);
    codeColumn->setContentsMargins(0, 0, 0, 0);
    codeColumn->setSpacing(12);
    m_code = new QLineEdit;
    m_code->setMaxLength(kCodeMaxLength);
    m_code->setInputMethodHints(Qt::ImhDigitsOnly);
    codeColumn->addWidget(new LabeledField(QStringLiteral("Código del correo"), m_code));
    auto* password =
        new PasswordField(QStringLiteral("Contraseña nueva"), QStringLiteral("Mínimo 8 caracteres"));
    m_password = password->lineEdit();
    codeColumn->addWidget(password);
    auto* repeat = new PasswordField(QStringLiteral("Repite la contraseña nueva"));
    m_repeat = repeat->lineEdit();
    codeColumn->addWidget(repeat);
    // textEdited fires for the user's typing only, not for setText() or clear(), so changes made
    // by the code do not take an error away.
    for (QLineEdit* field : {m_email, m_code, m_password, m_repeat})
        connect(field, &QLineEdit::textEdited, this, [this, field] {
            // The user is mending the field at fault: its error has said what it had to.
            if (field != m_errorAt)
                return;
            m_error.reset();
            m_errorAt = nullptr;
            refresh();
        });
    connect(m_repeat, &QLineEdit::returnPressed, this, [this] {
        if (!m_busy)
            reset();
    });
    fields->addWidget(m_codeBox);
    m_fieldsShake = new Shake(fieldBox);
    column->addWidget(m_fieldsShake);
    m_errorLabel = formErrorLabel();
    column->addWidget(m_errorLabel);

    m_askPage = new QWidget;
    auto* ask = new QVBoxLayout(m_askPage);
    ask->setContentsMargins(0, 4, 0, 0);
    m_send = new KeyButton({.label = QStringLiteral("Enviarme el código"), .expand = true});
    ask->addWidget(m_send);
    column->addWidget(m_askPage);

    m_resetPage = new QWidget;
    auto* resetColumn = new QVBoxLayout(m_resetPage);
    resetColumn->setContentsMargins(0, 4, 0, 0);
    resetColumn->setSpacing(6);
    m_change = new KeyButton({.label = QStringLiteral("Cambiar contraseña"), .expand = true});
    resetColumn->addWidget(m_change);
    m_resend = textButton(QString());
    resetColumn->addWidget(m_resend, 0, Qt::AlignHCenter);
    m_otherEmail = textButton(QStringLiteral("Usar otro correo"));
    resetColumn->addWidget(m_otherEmail, 0, Qt::AlignHCenter);
    column->addWidget(m_resetPage);

    m_donePage = new QWidget;
    auto* done = new QVBoxLayout(m_donePage);
    done->setContentsMargins(0, 0, 0, 0);
    done->setSpacing(12);
    auto* icon = new QLabel(kDoneIcon.text());
    setTextStyle(icon, VrIcons::font(56), AppColors::success());
    icon->setAlignment(Qt::AlignHCenter);
    done->addWidget(icon);
    auto* doneTitle = plainLabel(QStringLiteral("Listo, ya puedes entrar con tu nueva contraseña"),
                                 soraStyle(text.titleMedium, 18, -0.2));
    doneTitle->setAlignment(Qt::AlignHCenter);
    done->addWidget(doneTitle);
    m_doneEmail = plainLabel(QString(), text.bodyMedium);
    m_doneEmail->setAlignment(Qt::AlignHCenter);
    done->addWidget(m_doneEmail);
    m_goSignIn = new KeyButton({.label = QStringLiteral("Ir a entrar"),
                                .onPressed =
                                    [this] {
                                        // By the closing page the e-mail field has been disabled
                                        // since the code step, and the handler may be unset.
                                        if (m_onFinished)
                                            m_onFinished(m_email->text().trimmed());
                                    },
                                .expand = true});
    done->addWidget(m_goSignIn);
    column->addWidget(m_donePage);
    column->addStretch();
    // All three pages exist at this point and refresh() hides the two that do not apply. It uses
    // nearly every widget pointer, so it can't run earlier.
    refresh();
}

// Closing the sheet ends a session still held for a retry. m_client is a plain reference, so the
// client has to outlive the sheet.
RecoverPasswordSheet::~RecoverPasswordSheet() {
    dropHeldRecovery();
}

void RecoverPasswordSheet::dropHeldRecovery() {
    // The exchange empties m_held before the call, so a second call finds nothing and the same
    // session is not revoked twice from here. The answer is not waited for.
    if (auto held = std::exchange(m_held, std::nullopt))
        m_client.auth().revokeSession(held->session);
}

RecoverPasswordSheet::Step RecoverPasswordSheet::step() const {
    // Checked first because m_codeSent is still true after a successful change.
    if (m_done)
        return Step::Done;
    return m_codeSent ? Step::Reset : Step::AskCode;
}

int RecoverPasswordSheet::wait() const {
    if (!m_resendAtMs)
        return 0;
    const qint64 left = *m_resendAtMs - appClock().nowMs();
    // Adding 999 rounds up: 1 ms left gives 1, 59001 ms gives 60, and 0 is returned only once the
    // deadline is reached. A deadline in the past needs no clearing, it simply counts as 0.
    return left <= 0 ? 0 : int((left + 999) / 1000);
}

QString RecoverPasswordSheet::errorText() const {
    return m_error.value_or(QString());
}

// Without `at` the earlier field mark is cleared too, so the text moves to the label under the
// fields.
void RecoverPasswordSheet::fail(const QString& text, QLineEdit* at) {
    m_error = text;
    m_errorAt = at;
    refresh();
    // The trigger is a growing count, so the same error twice in a row still gives a new value.
    m_fieldsShake->setTrigger(++m_shakeCount);
}

void RecoverPasswordSheet::setBusy(bool busy) {
    m_busy = busy;
    refresh();
}

// Serves both the first request and the resend button. The address is only checked for an "@";
// anything finer is left to the server's answer.
void RecoverPasswordSheet::sendCode() {
    if (m_busy)
        return;
    const QString email = m_email->text().trimmed();
    if (!email.contains(QLatin1Char('@'))) {
        fail(QStringLiteral("Escribe el correo con el que te registraste."), m_email);
        return;
    }
    // The first page's button keeps its handler during the cooldown, so the check has to be here.
    // The wait holds across addresses: going back to change the e-mail 20 s after a code was sent
    // still leaves 40 s.
    if (const int left = wait(); left > 0) {
        fail(QStringLiteral("Puedes pedir otro código en %1 s.").arg(left));
        return;
    }
    m_error.reset();
    setBusy(true);
    // The returned task is dropped on purpose: a QCoro task starts at the call and runs on without
    // an owner, so the flow guards its own lifetime.
    sendCodeFlow(email);
}

QCoro::Task<void> RecoverPasswordSheet::sendCodeFlow(QString email) {
    QPointer<RecoverPasswordSheet> self(this);
    std::exception_ptr failure;
    try {
        co_await m_client.auth().resetPasswordForEmail(email);
    } catch (...) {
        failure = std::current_exception();
    }
    // From here on the members are used, so a closed sheet ends the flow, whether the request
    // failed or not.
    if (!self)
        co_return;
    if (failure) {
        fail(authMessage(failure));
    } else {
        // The new code is the one to check: a session kept from the old one must not stand in for it.
        dropHeldRecovery();
        // The cooldown runs from the successful answer, 60 × 1000 ms ahead; a failed request
        // starts none and can be repeated at once.
        m_resendAtMs = appClock().nowMs() + kCooldownSeconds * 1000;
        m_ticker = appClock().periodic(kTick, [this] { tick(); });
        m_codeSent = true;
    }
    // Its refresh also brings up the code page, since m_codeSent was set without a redraw.
    setBusy(false);
}

void RecoverPasswordSheet::tick() {
    // Redrawn before the cancel, so the last tick still turns the countdown into an active resend
    // button.
    refresh();
    if (wait() == 0)
        m_ticker.cancel();
}

// Checks from the top field down and reports the first problem only. Nothing is sent until all
// three pass.
void RecoverPasswordSheet::reset() {
    if (m_busy)
        return;
    const QString code = m_code->text().trimmed();
    if (code.size() < 6) {
        fail(QStringLiteral("Escribe los 6 números del código que llegó a tu correo."), m_code);
        return;
    }
    // Unlike the code and the e-mail, the password is not trimmed: spaces count towards the 8 and
    // are sent as typed.
    if (m_password->text().size() < 8) {
        fail(QStringLiteral("La contraseña nueva debe tener al menos 8 caracteres."), m_password);
        return;
    }
    if (m_password->text() != m_repeat->text()) {
        fail(QStringLiteral("Las dos contraseñas no coinciden."), m_repeat);
        return;
    }
    m_error.reset();
    setBusy(true);
    resetFlow(m_email->text().trimmed(), code, m_password->text());
}

// Verifies the code, sets the password with the session that gives, ends that session and then
// remembers the e-mail. A failure is kept in `failure` and skips the later steps, so it is
// reported in one place at the end. The arguments are copies, so edits made meanwhile do not reach
// a running attempt.
QCoro::Task<void> RecoverPasswordSheet::resetFlow(QString email, QString code, QString password) {
    QPointer<RecoverPasswordSheet> self(this);
    BackendClient& client = m_client;
    // Its own share: the sheet may be gone, and the database dropped elsewhere, before the reads below.
    std::shared_ptr<AppDatabase> database = m_database;

    std::optional<ApiSession> session;
    // A retry with the same e-mail and code skips verification, because the code works only once.
    // Taking the session out of m_held leaves this flow as its one holder, so closing the sheet
    // meanwhile does not revoke it in mid-use.
    if (m_held && m_held->email == email && m_held->code == code)
        session = std::exchange(m_held, std::nullopt)->session;
    else
        dropHeldRecovery();

    std::exception_ptr failure;
    bool expired = false;
    if (!session) {
        try {
            session = co_await client.auth().verifyRecoveryCode(email, code);
        } catch (const AuthException& error) {
            // An expired code sets both variables: `failure` stops the password change, `expired`
            // selects the longer message.
            expired = error.code() == authCode::otpExpired;
            failure = std::current_exception();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (!failure) {
        try {
            // There is no look at `self` before this: once the code is verified, the password is
            // changed even if the sheet has been closed.
            co_await client.auth().updatePasswordWith(*session, password);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            // The code is spent: keep its session for another try while the sheet is open, never as the
            // program's sign-in.
            if (self)
                self->m_held = HeldRecovery{email, code, *session};
            else
                client.auth().revokeSession(*session);
        } else {
            co_await client.auth().revokeSession(*session);
        }
    }
    if (!failure && self) {
        try {
            // Only a stored "0" means do not remember; a missing value counts as yes, as in
            // SignInFlow::loadRemembered(). The sheet is checked again because it may close
            // between the read and the write.
            const auto remember = co_await database->getValue(kv::rememberSession.name());
            if (self && remember != QStringLiteral("0"))
                co_await database->setValue(kv::rememberEmail.name(), email);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (!self)
        co_return;
    // Has to come before the general case, since `failure` is set for an expired code as well.
    if (expired)
        fail(QStringLiteral("Ese código no es correcto o ya caducó (dura 15 minutos y solo sirve una vez). "
                            "Revisa el último correo que te llegó o pide otro código abajo."));
    else if (failure)
        fail(authMessage(failure));
    else
        m_done = true;
    setBusy(false);
}

// Goes back to the first page. The cooldown keeps running, and the passwords already typed stay in
// their fields.
void RecoverPasswordSheet::useAnotherEmail() {
    if (m_busy)
        return;
    m_codeSent = false;
    m_error.reset();
    m_code->clear();
    refresh();
}

// Rebuilds the whole view from the members and keeps no state of its own, so it can be called at
// any time and any number of times once the constructor has made the widgets.
void RecoverPasswordSheet::refresh() {
    const Step current = step();
    const QString email = m_email->text().trimmed();
    m_title->setVisible(current != Step::Done);
    m_intro->setVisible(current != Step::Done);
    m_intro->setText(current == Step::Reset
                         ? QStringLiteral("Te enviamos un código de 6 dígitos a ") + email +
                               QStringLiteral(". Caduca en 15 minutos y solo sirve una vez.")
                         : QStringLiteral("Escribe el correo de tu cuenta y te enviaremos un código para "
                                          "crear una contraseña nueva."));
    m_fieldsShake->setVisible(current != Step::Done);
    m_email->setEnabled(current == Step::AskCode);
    m_codeBox->setVisible(current == Step::Reset);
    const QString error = current == Step::Done ? QString() : m_error.value_or(QString());
    // An error is shown in one place: this label is emptied when a field is at fault, and the loop
    // below gives the text to that field and clears the others.
    setFormError(m_errorLabel, m_errorAt ? QString() : error);
    for (QLineEdit* field : {m_email, m_code, m_password, m_repeat})
        if (auto* box = qobject_cast<LabeledField*>(field->parentWidget()))
            box->setError(field == m_errorAt ? error : QString());
    m_askPage->setVisible(current == Step::AskCode);
    m_resetPage->setVisible(current == Step::Reset);
    m_donePage->setVisible(current == Step::Done);
    m_doneEmail->setText(email);

    m_send->setLoading(m_busy);
    m_send->setOnPressed([this] { sendCode(); });
    m_change->setLoading(m_busy);
    m_change->setOnPressed([this] { reset(); });
    const int left = wait();
    m_resend->setLabel(left < 1 ? QStringLiteral("No me llegó: enviar otro código")
                                : QStringLiteral("Puedes pedir otro código en %1 s").arg(left));
    // Detached during the cooldown as well as while busy, because sendCode() would answer a press
    // in the cooldown with an error and a shake.
    m_resend->setOnPressed(left < 1 && !m_busy ? std::function<void()>([this] { sendCode(); })
                                               : std::function<void()>());
    m_otherEmail->setOnPressed(m_busy ? std::function<void()>() : [this] { useAnotherEmail(); });
}

} // namespace verallo

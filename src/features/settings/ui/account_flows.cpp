/*
 * Leads the user through adding a password and through deleting the account, from the dialogs to
 * the final message. Each dialog builder returns a card and reports the choice by popping a value,
 * which the flow receives as a QVariant; an invalid one means the user backed out. The flows read
 * what they need from the container before their first await, and check after the waits that the
 * page still exists before using it. The work itself is done by createPassword and deleteAccount.
 */
#include "features/settings/ui/account_flows.h"

#include "app/messages/message_bar.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/dialog_card.h"
#include "app/ui/form_parts.h"
#include "app/ui/labeled_field.h"
#include "app/ui/password_field.h"
#include "app/ui/plain_label.h"
#include "app/ui/settings_row.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/vertical_scroll.h"
#include "core/async/shared_future.h"
#include "core/backend/backend_auth.h"
#include "core/backend/backend_client.h"
#include "core/errors.h"
#include "core/logging/log.h"
#include "core/providers.h"
#include "features/auth/ui/auth_messages.h"
#include "features/settings/data/account_security.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace verallo {

namespace {

// Shared by the three cards, their action rows and the scrolling text, which have to agree on the
// width.
constexpr int kCardWidth = 380;
constexpr VrIcon kDeleteIcon{0xE872};

// The accessible name repeats the text so that a screen reader announces the title.
QLabel* titleOf(QVBoxLayout* column, const QString& text) {
    QLabel* title = plainLabel(text, appTextTheme().titleLarge);
    title->setAccessibleName(text);
    column->addWidget(title);
    return title;
}

// Pops the accepted password, or nothing on cancel. No request is made while it is open; the
// Google confirmation comes after it has closed.
QWidget* passwordDialog(SoftDialog& dialog) {
    // withColumn fills this pointer with the layout of the card, so it is null only until the next
    // line.
    QVBoxLayout* column = nullptr;
    auto* card = DialogCard::withColumn(kCardWidth, column);
    titleOf(column, QStringLiteral("Crear contraseña"));
    column->addWidget(
        plainLabel(QString::fromUtf8("Entre 8 y 72 caracteres. Después te pediremos elegir de nuevo "
                                     "tu cuenta de Google para confirmar que eres tú."),
                   withSecondaryColor(appTextTheme().bodyMedium)));
    auto* first = new PasswordField(QStringLiteral("Contraseña nueva"), std::nullopt, {}, {"newPassword"});
    first->lineEdit()->setObjectName(QStringLiteral("newPassword"));
    column->addWidget(first);
    auto* second =
        new PasswordField(QStringLiteral("Repite la contraseña"), std::nullopt, {}, {"newPassword"});
    second->lineEdit()->setObjectName(QStringLiteral("repeatPassword"));
    // One eye shows or hides both.
    second->toggleAction()->setVisible(false);
    // Copies the state of the first field instead of flipping the second, so the two cannot drift
    // apart. The second field is the context, which ends the connection when it is destroyed.
    QObject::connect(first->toggleAction(), &QAction::triggered, second,
                     [first, second] { second->setObscured(first->isObscured()); });
    column->addWidget(second);
    QPushButton* cancel = formTextButton(QStringLiteral("Cancelar"), "cancel");
    QPushButton* go = formFilledButton(QStringLiteral("Continuar con Google"), "continueGoogle", false);
    DialogCard::addActions(column, kCardWidth, cancel, go);
    // Shared by the button and the Enter key, so both apply the same rules. The lambda refers to
    // the dialog and its fields, and its connections have the dialog as context, so they do not
    // outlast it.
    const auto submit = [&dialog, first, second] {
        const std::optional<QString> problem = passwordRuleError(first->text(), second->text());
        if (problem) {
            // Every broken rule is shown under the second field, even one about length, and the
            // dialog stays open for another try.
            second->setError(*problem);
            return;
        }
        dialog.pop(first->text());
    };
    QObject::connect(cancel, &QPushButton::clicked, &dialog, [&dialog] { dialog.pop(); });
    QObject::connect(go, &QPushButton::clicked, &dialog, submit);
    // Enter submits only from the second field, where the repetition has been typed.
    QObject::connect(second->lineEdit(), &QLineEdit::returnPressed, &dialog, submit);
    first->lineEdit()->setFocus();
    return card;
}

// Pops true to go on and false on cancel. `admin` only adds the paragraph about the businesses;
// the steps that follow are the same.
QWidget* firstDeletionDialog(SoftDialog& dialog, bool admin) {
    const AppTextTheme text = appTextTheme();
    QVBoxLayout* column = nullptr;
    auto* card = DialogCard::withColumn(kCardWidth, column);
    column->addWidget(dangerGlyph(kDeleteIcon, 40));
    titleOf(column, QString::fromUtf8("¿Eliminar tu cuenta?"));
    auto* body = new QWidget;
    auto* lines = new QVBoxLayout(body);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(8);
    const TextStyle plain = withSecondaryColor(text.bodyMedium);
    lines->addWidget(
        plainLabel(QString::fromUtf8("Se elimina tu correo, tu contraseña (si tienes) y tu acceso a "
                                     "los negocios. No se puede deshacer."),
                   plain));
    if (admin) {
        QLabel* owner =
            plainLabel(QString::fromUtf8(
                           "Los negocios donde eres el único administrador se cierran y se borran "
                           "definitivamente a los 30 días. En los demás, tu nombre se quita del historial."),
                       plain);
        owner->setObjectName(QStringLiteral("adminParagraph"));
        lines->addWidget(owner);
    }
    lines->addWidget(plainLabel(QString::fromUtf8("Antes, descarga tus datos desde «Exportar mis datos». Las "
                                                  "ventas sin enviar se perderán."),
                                withWeight(text.bodyMedium, 700)));
    // Only the paragraphs scroll. The title and the buttons are added to the column outside this
    // area, so they stay in view when the text is long.
    column->addWidget(scrollingText(body, kCardWidth));
    QPushButton* cancel = formTextButton(QStringLiteral("Cancelar"), "cancel");
    QPushButton* go = formFilledButton(QStringLiteral("Continuar"), "continue", true);
    DialogCard::addActions(column, kCardWidth, cancel, go);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, [&dialog] { dialog.pop(false); });
    QObject::connect(go, &QPushButton::clicked, &dialog, [&dialog] { dialog.pop(true); });
    return card;
}

// The second confirmation: the password as typed, or (for a Google account) true to go on with Google.
QWidget* secondDeletionDialog(SoftDialog& dialog, bool google) {
    QVBoxLayout* column = nullptr;
    auto* card = DialogCard::withColumn(kCardWidth, column);
    titleOf(column, QString::fromUtf8("Segunda confirmación"));
    const TextStyle plain = withSecondaryColor(appTextTheme().bodyMedium);
    QPushButton* cancel = formTextButton(QStringLiteral("Cancelar"), "cancel");
    // Connected before the branch because both versions of the dialog use the same button.
    QObject::connect(cancel, &QPushButton::clicked, &dialog, [&dialog] { dialog.pop(); });
    // This version has no password field and returns early; its `true` only says to go on, and the
    // token is fetched later by the flow.
    if (google) {
        column->addWidget(plainLabel(
            QStringLiteral("Vuelve a entrar con Google para eliminar la cuenta definitivamente."), plain));
        QPushButton* go = formFilledButton(QStringLiteral("Continuar con Google"), "continueGoogle", true);
        DialogCard::addActions(column, kCardWidth, cancel, go);
        QObject::connect(go, &QPushButton::clicked, &dialog, [&dialog] { dialog.pop(true); });
        return card;
    }
    column->addWidget(
        plainLabel(QStringLiteral("Escribe tu contraseña para eliminar la cuenta definitivamente."), plain));
    auto* field = new PasswordField(QStringLiteral("Contraseña"), std::nullopt, {}, {"password"});
    field->lineEdit()->setObjectName(QStringLiteral("password"));
    column->addWidget(field);
    QPushButton* go = formFilledButton(QStringLiteral("Eliminar mi cuenta"), "deleteAccount", true);
    DialogCard::addActions(column, kCardWidth, cancel, go);
    // The text is popped unchecked, even when empty. An empty string is still a valid QVariant, so
    // deleteAccountFlow tests for it separately.
    QObject::connect(go, &QPushButton::clicked, &dialog, [&dialog, field] { dialog.pop(field->text()); });
    field->lineEdit()->setFocus();
    return card;
}

} // namespace

// Asks for the password, then for the Google token, and sends both together. The page may be
// destroyed during any of the waits, so it is watched through a QPointer.
QCoro::Task<> createPasswordFlow(QWidget* page, ProviderContainer& container) {
    QPointer<QWidget> self(page);
    BackendClient* backend = container.read(backendProvider);
    const QVariant password = co_await showSoftDialog(page, passwordDialog);
    if (!self || !password.isValid())
        co_return;
    QString message;
    try {
        const std::optional<QString> idToken = co_await backend->auth().googleIdToken();
        // Without a token the flow ends silently: nothing was sent and no message is shown.
        if (!idToken)
            co_return;
        co_await createPassword(backend, password.toString(), *idToken);
        message = QStringLiteral("Listo. Ya puedes entrar con tu correo y contraseña.");
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        qCInfo(lcAuth).noquote() << "no password was added:" << errorLogText(failure);
        // One handler serves both awaits, since createPasswordMessage also knows the failures of
        // the Google step.
        message = createPasswordMessage(failure);
    }
    // The password may have been added although the page is gone; then only the message is
    // dropped.
    if (self)
        showMessage(self, message);
}

// Two confirmations come before anything is sent. Until deleteAccount starts, backing out or
// losing the page ends the flow with the account untouched.
QCoro::Task<> deleteAccountFlow(QWidget* page, ProviderContainer& container) {
    QPointer<QWidget> self(page);
    BackendClient* backend = container.read(backendProvider);
    const std::shared_ptr<AppDatabase> db = container.read(databaseProvider);
    const std::optional<Membership> membership = loadedMembership(container);
    // A membership that is not loaded counts as not being an administrator, which leaves out the
    // paragraph about the businesses.
    const bool admin = membership && membership->isAdmin();
    const QVariant first = co_await showSoftDialog(
        page, [admin](SoftDialog& dialog) { return firstDeletionDialog(dialog, admin); });
    // A dialog closed without a value and an explicit false both stop here.
    if (!self || !first.isValid() || !first.toBool())
        co_return;

    // The reference points into the backend's own state, so it is read at once into `google` and
    // not used after the next wait. Without a session `google` is false and the password is asked
    // for.
    const std::optional<ApiSession>& session = backend->auth().currentSession();
    const bool google = session && session->user.isGoogleOnly();
    const QVariant second = co_await showSoftDialog(
        page, [google](SoftDialog& dialog) { return secondDeletionDialog(dialog, google); });
    // Only validity is tested, because the value differs by branch: `true` for Google, the typed
    // text otherwise.
    if (!self || !second.isValid())
        co_return;
    Json params;
    if (google) {
        std::optional<QString> idToken;
        // Has its own handler because a failure here belongs to the Google sign-in and takes its
        // sentence from googleMessage; the deletion has not begun.
        try {
            idToken = co_await backend->auth().googleIdToken();
        } catch (...) {
            const std::exception_ptr failure = std::current_exception();
            qCInfo(lcAuth).noquote() << "no Google confirmation for the deletion:" << errorLogText(failure);
            if (self)
                showMessage(self, googleMessage(failure));
            co_return;
        }
        // The last point where a closed page stops the deletion. The password branch needs no such
        // check, as it has not waited since the one above.
        if (!idToken || !self)
            co_return;
        params = Json{{"p_id_token", sstr(*idToken)}};
    } else {
        const QString password = second.toString();
        if (password.isEmpty())
            co_return;
        // Sent as typed, without trimming, since spaces may belong to the password. Exactly one of
        // the two parameters is ever set.
        params = Json{{"p_password", sstr(password)}};
    }

    // Its own task: the wipe and the sign-out must not stop halfway because the page went.
    const AccountDeletion outcome =
        co_await SharedFuture<AccountDeletion>::start(deleteAccount(backend, db, std::move(params)));
    // Success shows no message here, as deleteAccount has already signed the user out; a failure
    // is shown only if the page is still there.
    if (!outcome.deleted && self)
        showMessage(self, outcome.message);
}

} // namespace verallo

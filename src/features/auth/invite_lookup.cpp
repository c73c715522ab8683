/*
 * Takes an invitation code from the user and finds the business behind it. The dialog returns the
 * text as typed, askInviteCode reduces it to letters and digits and checks the length, and
 * inviteName sends a code to the backend and reads the name from the answer. Both go through
 * normalizeInviteCode, so separators and case in the input make no difference.
 */
#include "features/auth/invite_lookup.h"

#include "app/theme/theme.h"
#include "app/ui/key_button.h"
#include "app/ui/soft_dialog.h"
#include "core/backend/backend_client.h"
#include "features/auth/auth_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr Millis kInviteInfoLimit{15000};
constexpr int kCodeLength = 12;

} // namespace

// Normalising twice changes nothing, so inviteName can take a code that askInviteCode has already
// reduced. "abcd-1234-efgh" becomes "ABCD1234EFGH"; a text without letters or digits becomes
// empty.
QString normalizeInviteCode(const QString& text) {
    QString out;
    for (const QChar c : text)
        if (c.isLetterOrNumber())
            out += c.toUpper();
    return out;
}

QCoro::Task<std::optional<QString>> inviteName(BackendClient& client, QString code) {
    const Json answer =
        co_await client.rpc(QStringLiteral("invite_info"), Json{{"p_code", sstr(normalizeInviteCode(code))}})
            .timeout(kInviteInfoLimit);
    // Starts at the whole answer, which covers a reply that is the bare name; an object moves the
    // pointer to one of its values.
    const Json* name = &answer;
    if (answer.is_object()) {
        auto it = answer.find("business_name");
        if (it == answer.end())
            it = answer.find("name");
        if (it == answer.end())
            co_return std::nullopt;
        name = &*it;
    }
    // The type is tested first because get<std::string> throws on a null or a number, and such an
    // answer has to count as no name.
    if (!name->is_string() || name->get<std::string>().empty())
        co_return std::nullopt;
    co_return qstr(name->get<std::string>());
}

QCoro::Task<std::optional<QString>> askInviteCode(QWidget* context,
                                                  std::function<void(QString)> showMessage) {
    const QVariant value = co_await showSoftDialog(context, [](SoftDialog& dialog) -> QWidget* {
        auto* box = new QWidget;
        box->setMinimumWidth(320);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(24, 24, 24, 20);
        column->setSpacing(14);
        auto* title = new QLabel(QStringLiteral("Código de invitación"));
        title->setFont(appTextTheme().titleLarge.font);
        column->addWidget(title);
        auto* field = new QLineEdit;
        field->setObjectName(QStringLiteral("inviteCodeField"));
        field->setPlaceholderText(QStringLiteral("XXXX-XXXX-XXXX"));
        field->setAccessibleName(QStringLiteral("Código"));
        auto* caption = new QLabel(QStringLiteral("Código"));
        column->addWidget(caption);
        column->addWidget(field);
        // textEdited fires for the user's edits and not for setText, so the handler does not call
        // itself. setText puts the cursor at the end, hence the saved position: without it, typing
        // in the middle of the code would jump.
        QObject::connect(field, &QLineEdit::textEdited, field, [field](const QString& text) {
            const int cursor = field->cursorPosition();
            field->setText(text.toUpper());
            field->setCursorPosition(cursor);
        });
        auto* row = new QHBoxLayout;
        row->addStretch();
        QPointer<SoftDialog> guard(&dialog);
        row->addWidget(new KeyButton({.label = QStringLiteral("Cancelar"),
                                      .onPressed =
                                          [guard] {
                                              if (guard)
                                                  guard->pop();
                                          },
                                      .variant = KeyVariant::Quiet,
                                      .compact = true}));
        row->addWidget(new KeyButton({.label = QStringLiteral("Continuar"),
                                      .onPressed =
                                          [guard, field] {
                                              if (guard)
                                                  guard->pop(field->text());
                                          },
                                      .compact = true}));
        column->addLayout(row);
        return dialogCard(box);
    });
    // Leaving without a value ends quietly. "Continuar" on an empty field still returns a valid,
    // empty string, which goes on to the length check and its message.
    if (!value.isValid())
        co_return std::nullopt;
    const QString code = normalizeInviteCode(value.toString());
    // Counted after the separators are gone: the 14 characters of "XXXX-XXXX-XXXX" leave 12.
    if (code.size() != kCodeLength) {
        if (showMessage)
            showMessage(QStringLiteral("El código debe tener 12 letras y números."));
        co_return std::nullopt;
    }
    co_return code;
}

} // namespace verallo

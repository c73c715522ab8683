/*
 * Asks for an invitation code in a dialog and hands it back only if it has the right shape. The
 * dialog closes with whatever was typed, normalised but not checked; askInviteCode then tells a
 * cancelled dialog from a submitted one, validates the text and shows the refusal over the page.
 */
#include "features/team/ui/invite_code_dialog.h"

#include "app/messages/message_bar.h"
#include "app/theme/theme.h"
#include "app/ui/dialog_card.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/text_block.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kCardWidth = 340;

QWidget* buildDialog(SoftDialog& dialog) {
    const AppTextTheme text = appTextTheme();
    QVBoxLayout* column = nullptr;
    auto* card = DialogCard::withColumn(kCardWidth, column);
    column->addWidget(new TextBlock(QStringLiteral("Código de invitación"), text.titleLarge));

    auto* field = new QLineEdit;
    field->setObjectName(QStringLiteral("code"));
    field->setAccessibleName(QStringLiteral("Código"));
    field->setPlaceholderText(QStringLiteral("XXXX-XXXX-XXXX"));
    // Codes are read out or copied in any case; capitals are what the administrator's screen shows.
    QObject::connect(field, &QLineEdit::textEdited, field, [field](const QString& typed) {
        // textEdited is sent for the user's edits and not for setText, so the rewrite below does
        // not call this handler again.
        const QString upper = typed.toUpper();
        if (upper != typed) {
            // setText moves the cursor to the end. Typing x after AB in ABCD leaves the cursor at
            // 3, and without restoring it the next letter would land after D.
            const int cursor = field->cursorPosition();
            field->setText(upper);
            field->setCursorPosition(cursor);
        }
    });
    TextStyle label = text.labelMedium;
    label.color = AppColors::secondaryLabel();
    column->addWidget(new TextBlock(QStringLiteral("Código"), label));
    column->addWidget(field);
    column->addSpacing(8);

    QPushButton* accept = addDialogButtons(column, dialog, QStringLiteral("Cancelar"),
                                           QStringLiteral("Continuar"), QStringLiteral("continue"));

    QPointer<SoftDialog> guarded(&dialog);
    auto submit = [guarded, field] {
        // The button and Enter share this handler; once the dialog is closing, a second trigger
        // must not pop it again.
        if (guarded && !guarded->isClosing())
            guarded->pop(normalizeInviteCode(field->text()));
    };
    QObject::connect(accept, &QPushButton::clicked, &dialog, submit);
    QObject::connect(field, &QLineEdit::returnPressed, &dialog, submit);
    field->setFocus();
    return card;
}

} // namespace

SoftDialog* openInviteCodeDialog(QWidget* context) {
    return openSoftDialog(context, buildDialog);
}

QCoro::Task<std::optional<QString>> askInviteCode(QWidget* context) {
    QPointer<QWidget> page(context);
    const QVariant result = co_await openInviteCodeDialog(context)->result();
    // No QString means the dialog was dismissed, which is not an error and gets no message.
    if (result.typeId() != QMetaType::QString)
        co_return std::nullopt;
    const QString code = result.toString();
    if (isInviteCode(code))
        co_return code;
    // The page may have gone while the dialog was open; the caller still receives no code, just
    // without the message.
    if (page)
        showMessage(page, QStringLiteral("El código debe tener 12 letras y números."));
    co_return std::nullopt;
}

} // namespace verallo

/*
 * Asks for a note in a dialog and hands the answer to a coroutine. openNoteDialog builds the card
 * and closes the dialog with the trimmed text; askNote awaits that result and keeps "cancelled"
 * apart from "confirmed but empty".
 */
#include "features/platform_admin/ui/note_dialog.h"

#include "app/theme/theme.h"
#include "app/ui/dialog_card.h"
#include "app/ui/form_parts.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/text_block.h"

#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kCardWidth = 360;
constexpr int kLines = 3;

} // namespace

SoftDialog* openNoteDialog(QWidget* context, const QString& title, bool required) {
    QPlainTextEdit* field = nullptr;
    // `field` is captured by reference so that the builder can hand it out for the focus call
    // below.
    SoftDialog* dialog = openSoftDialog(context, [&title, &field, required](SoftDialog& host) {
        QVBoxLayout* column = nullptr;
        auto* card = DialogCard::withColumn(kCardWidth, column);
        column->addWidget(new TextBlock(title, appTextTheme().titleLarge));
        const QString label = QStringLiteral("Motivo (queda en Actividad)");
        column->addWidget(new TextBlock(label, withSecondaryColor(appTextTheme().labelMedium)));
        field = new QPlainTextEdit;
        field->setObjectName(QStringLiteral("note"));
        field->setAccessibleName(label);
        field->setTabChangesFocus(true);
        limitPlainText(field, kAdminNoteLimit);
        // Three text lines plus 34 pixels for what surrounds them: a line spacing of 16 gives 16 *
        // 3 + 34 = 82.
        field->setFixedHeight(QFontMetrics(field->font()).lineSpacing() * kLines + 34);
        column->addWidget(field);
        column->addSpacing(8);
        QPushButton* accept = addDialogButtons(column, host, QStringLiteral("Cancelar"),
                                               QStringLiteral("Confirmar"), QStringLiteral("confirm"));
        QPointer<SoftDialog> guarded(&host);
        // This outlives the function, so it copies the field's pointer instead of referring to the
        // local. The guard ignores a press once the dialog is gone or closing, so a second click
        // cannot pop it twice.
        QObject::connect(accept, &QPushButton::clicked, &host, [guarded, typed = field, required] {
            if (!guarded || guarded->isClosing())
                return;
            const QString note = typed->toPlainText().trimmed();
            // A required note that is blank: the press does nothing and the dialog waits for one.
            if (required && note.isEmpty())
                return;
            guarded->pop(note);
        });
        return card;
    });
    // The dialog takes the focus for itself once built; the field is where the user types.
    if (field)
        field->setFocus(Qt::PopupFocusReason);
    return dialog;
}

// The title comes by value, so the coroutine owns it. An invalid result means no note was given; a
// confirmed empty note is a valid, empty string and comes back as such, so callers must test the
// optional and not the text.
QCoro::Task<std::optional<QString>> askNote(QWidget* context, QString title, bool required) {
    const QVariant value = co_await openNoteDialog(context, title, required)->result();
    if (!value.isValid())
        co_return std::nullopt;
    co_return value.toString();
}

} // namespace verallo

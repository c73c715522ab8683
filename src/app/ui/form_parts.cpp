/*
 * Makes the labels, fields and buttons that form dialogs are put together from. Most functions
 * return a widget without a parent, which the caller adds to a layout; titledDialogColumn and
 * addDialogButtons fill what they are given, at the start and the end of a dialog. The caller
 * connects the buttons, as no click is handled here.
 */
#include "app/ui/form_parts.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/dialog_card.h"
#include "app/ui/key_button.h"
#include "app/ui/text_block.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace verallo {

QVBoxLayout* titledDialogColumn(QWidget* owner, int width, const QString& title) {
    QVBoxLayout* column = nullptr;
    // withColumn sets `column` by reference; it is the column inside the card, while `outer` only
    // stretches the card over the owner.
    auto* card = DialogCard::withColumn(width, column);
    auto* outer = new QVBoxLayout(owner);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
    column->addWidget(new TextBlock(title, appTextTheme().titleLarge));
    return column;
}

QLabel* formFieldLabel(const QString& text) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setTextStyle(label, appTextTheme().labelMedium.font, AppColors::secondaryLabel());
    return label;
}

QLineEdit* formLineField(const char* name, const QString& accessible, const QString& text, int maxLength) {
    auto* field = new QLineEdit(text);
    field->setObjectName(QLatin1String(name));
    field->setAccessibleName(accessible);
    // Zero or less leaves Qt's own limit in place.
    if (maxLength > 0)
        field->setMaxLength(maxLength);
    return field;
}

QLabel* formErrorLabel(const char* name) {
    auto* label = new QLabel;
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setTextStyle(label, appTextTheme().bodyMedium.font, AppColors::danger());
    label->hide();
    return label;
}

void limitPlainText(QPlainTextEdit* field, int max) {
    QObject::connect(field, &QPlainTextEdit::textChanged, field, [field, max] {
        const QString typed = field->toPlainText();
        // setPlainText below emits textChanged again, and this check ends that second round: with
        // a max of 5, "abcdefg" becomes "abcde", which passes. Lengths count UTF-16 units, so an
        // emoji can take two.
        if (typed.size() <= max)
            return;
        field->setPlainText(typed.left(max));
        // Replacing the text puts the cursor at the start, which would send the next typed
        // character there.
        field->moveCursor(QTextCursor::End);
    });
}

QPushButton* formTextButton(const QString& label, const char* name) {
    auto* button = new QPushButton(label);
    button->setObjectName(QLatin1String(name));
    button->setProperty("variant", QStringLiteral("text"));
    return button;
}

QPushButton* formFilledButton(const QString& label, const char* name, bool danger) {
    auto* button = new QPushButton(label);
    button->setObjectName(QLatin1String(name));
    if (danger)
        button->setProperty("variant", QStringLiteral("danger"));
    // Inside a QDialog, Enter presses the default button.
    button->setDefault(true);
    return button;
}

QPushButton* addDialogButtons(QVBoxLayout* column, KeyButton* primary) {
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"));
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // The stretch comes first and takes the spare width, pushing both buttons to the far end.
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(primary);
    column->addSpacing(4);
    column->addLayout(buttons);
    return cancel;
}

} // namespace verallo

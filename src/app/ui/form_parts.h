#pragma once

#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace verallo {

class KeyButton;

// The parts the kit's form dialogs are built of, so that every editor looks and behaves alike.

// Fills `owner` with a dialog card `width` wide headed by `title`; gives the column the rest stacks in.
QVBoxLayout* titledDialogColumn(QWidget* owner, int width, const QString& title);

// The small secondary caption over a field.
QLabel* formFieldLabel(const QString& text);

// A one-line field, `name` for tests and `accessible` for screen readers, starting with `text`; a
// `maxLength` of 0 leaves the length free.
QLineEdit* formLineField(const char* name, const QString& accessible, const QString& text = {},
                         int maxLength = 0);

// The danger-coloured message under a form that says why it was refused or failed; hidden until set.
QLabel* formErrorLabel(const char* name);

// Keeps a multi-line field to at most `max` characters, also what is pasted into it.
void limitPlainText(QPlainTextEdit* field, int max);

// A text button called `name` (for tests), as dialogs and rows carry them.
QPushButton* formTextButton(const QString& label, const char* name);
// The filled button that answers a dialog, its default; in the danger colour for an answer that takes
// something away.
QPushButton* formFilledButton(const QString& label, const char* name, bool danger = false);

// The row that ends a dialog: the text button "Cancelar" (named "cancel") and the filled `primary`, at the
// end of `column`. Gives the cancel button.
QPushButton* addDialogButtons(QVBoxLayout* column, KeyButton* primary);

} // namespace verallo

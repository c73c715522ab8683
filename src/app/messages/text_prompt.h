#pragma once

#include <QString>

class QWidget;

namespace verallo {

class SoftDialog;

// The wording of a prompt for one line of text, and the object names its parts carry.
struct TextPromptSpec {
    QString title;
    QString hint;
    QString acceptLabel;
    QString cancelLabel = QStringLiteral("Cancelar");
    QString fieldName = QStringLiteral("text");
    QString acceptName = QStringLiteral("accept");
    // The field's caption above it; none when empty (the title then names the field).
    QString label;
    // What the field holds when the prompt opens.
    QString text;
    // At most this many characters, with a counter under the field; 0: no limit.
    int maxLength = 0;
};

// Opens a soft dialog with the title, one text field that has the focus, and two buttons: the first closes
// it with no value, the second (or Enter in the field) with the field's text as typed. The caller awaits its
// result.
SoftDialog* openTextPrompt(QWidget* context, TextPromptSpec spec);

} // namespace verallo

#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;
class QLineEdit;

namespace verallo {

class TextBlock;

// A labelled one-line field of a form: the label above, the field with what sits at its end (a suffix text,
// a button), and under it a note, or in its place the field's error in the danger colour.
class FormFieldBox : public QWidget {
    Q_OBJECT
public:
    FormFieldBox(const QString& label, const QString& hint, QWidget* parent = nullptr);

    QLineEdit* edit() const { return m_edit; }
    void setLabel(const QString& label);
    QString label() const;
    // Shown, in at most two lines, while there is no error; none hides it.
    void setNote(const std::optional<QString>& note);
    void setError(const std::optional<QString>& error);
    // The text under the field as shown: the error, else the note; empty when neither.
    QString shownNote() const;
    bool hasError() const { return m_error.has_value(); }
    // A short text after the value ("kg").
    void setSuffix(const QString& suffix);
    // Puts `widget` at the end of the field's row.
    void addTrailing(QWidget* widget);
    // Replaces the field's text only when it differs, so the cursor stays where the user left it.
    void setText(const QString& text);

private:
    void refreshNote();
    void restyle();

    TextBlock* m_label;
    QLineEdit* m_edit;
    QLabel* m_suffix;
    QHBoxLayout* m_row;
    TextBlock* m_note;
    std::optional<QString> m_noteText;
    std::optional<QString> m_error;
};

} // namespace verallo

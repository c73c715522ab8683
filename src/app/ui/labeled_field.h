#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace verallo {

// A field of a form in the one look of every field: its caption above it (medium label style in the
// secondary colour) and, below it, the field's own error in the danger colour, hidden while there is none.
// While the error shows, the field's border turns to the danger colour. The caption names the field for
// screen readers unless it has a name of its own.
class LabeledField : public QWidget {
    Q_OBJECT
public:
    LabeledField(const QString& caption, QWidget* field, QWidget* parent = nullptr);

    QWidget* field() const { return m_field; }
    QLabel* captionLabel() const { return m_caption; }
    QLabel* errorLabel() const { return m_error; }
    // Shows `text` under the field; an empty text takes the error away.
    void setError(const QString& text);
    QString error() const;

private:
    QWidget* m_field;
    QLabel* m_caption;
    QLabel* m_error;
};

// Whether `field` is marked as showing an error by its LabeledField.
bool hasFieldError(const QWidget* field);

// An error line of a form in the same look, for an error that belongs to no one field; hidden while empty.
QLabel* formErrorLabel();
// Shows `text` on `label`, or hides it when `text` is empty.
void setFormError(QLabel* label, const QString& text);

} // namespace verallo

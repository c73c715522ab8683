#pragma once

#include "app/ui/labeled_field.h"

#include <QLineEdit>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;

namespace verallo {

// A password entry in the look of every field (its label above, its error below), hidden as dots until the
// eye button at its end shows it.
class PasswordField : public LabeledField {
    Q_OBJECT
public:
    PasswordField(QString label, std::optional<QString> hint = std::nullopt,
                  std::function<void(const QString&)> onSubmitted = {}, QStringList autofillHints = {},
                  QWidget* parent = nullptr);

    // The text field; its text belongs to the caller.
    QLineEdit* lineEdit() const { return m_edit; }
    QString text() const { return m_edit->text(); }
    bool isObscured() const { return m_obscured; }
    void setObscured(bool obscured);
    // The eye button at the trailing end.
    QAction* toggleAction() const { return m_toggle; }
    QStringList autofillHints() const { return m_autofillHints; }

private:
    QLineEdit* m_edit;
    QAction* m_toggle;
    QStringList m_autofillHints;
    bool m_obscured = true;
};

} // namespace verallo

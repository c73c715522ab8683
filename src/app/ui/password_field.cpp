#include "app/ui/password_field.h"

#include "app/theme/fonts.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"

#include <QAction>
#include <QIcon>
#include <QToolButton>

namespace verallo {

PasswordField::PasswordField(QString label, std::optional<QString> hint,
                             std::function<void(const QString&)> onSubmitted, QStringList autofillHints,
                             QWidget* parent)
    : LabeledField(label, new QLineEdit, parent), m_edit(static_cast<QLineEdit*>(field())),
      m_toggle(new QAction(this)), m_autofillHints(std::move(autofillHints)) {
    if (hint)
        m_edit->setPlaceholderText(*hint);
    // Every hidden character is the same round dot, whatever the style would choose.
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 8226; }"));
    m_edit->setProperty("autofillHints", m_autofillHints);
    m_edit->addAction(m_toggle, QLineEdit::TrailingPosition);
    connect(m_toggle, &QAction::triggered, this, [this] { setObscured(!m_obscured); });
    if (onSubmitted)
        connect(m_edit, &QLineEdit::returnPressed, this,
                [this, onSubmitted = std::move(onSubmitted)] { onSubmitted(m_edit->text()); });
    setObscured(true);
    // The eye is a picture in the colour of the theme it was drawn under.
    followTheme(this, [this] { setObscured(m_obscured); });
}

void PasswordField::setObscured(bool obscured) {
    m_obscured = obscured;
    m_edit->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
    // No suggestions or corrections ever; the platform treats the hidden text as sensitive.
    Qt::InputMethodHints hints = Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;
    if (obscured)
        hints |= Qt::ImhHiddenText | Qt::ImhSensitiveData;
    m_edit->setInputMethodHints(hints);
    m_toggle->setIcon(
        glyphIcon(obscured ? VrIcons::visibility : VrIcons::visibilityOff, 20, AppColors::secondaryLabel()));
    const QString tip =
        obscured ? QStringLiteral("Mostrar contraseña") : QStringLiteral("Ocultar contraseña");
    m_toggle->setToolTip(tip);
    m_toggle->setText(tip);
    // The line edit draws the action as a button of its own, which a screen reader must be able to name.
    for (QToolButton* button : m_edit->findChildren<QToolButton*>())
        if (button->defaultAction() == m_toggle)
            button->setAccessibleName(tip);
}

} // namespace verallo

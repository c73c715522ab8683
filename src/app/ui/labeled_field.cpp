/*
 * Stacks a caption, a form field and an error line, and keeps the error text and the look of the
 * field in step. setError() passes the text to the error label and marks the field with a dynamic
 * property that the style sheet reads. The error label helpers work on their own too, for errors
 * that no single field owns.
 */
#include "app/ui/labeled_field.h"

#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/plain_label.h"

#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr const char* kErrorProperty = "fieldError";
constexpr int kMinFieldHeight = 44;

void markError(QWidget* field, bool error) {
    // A field that was never marked reads as having no error, so clearing it costs no new styling.
    if (hasFieldError(field) == error)
        return;
    field->setProperty(kErrorProperty, error);
    // The style sheet reads the mark: the field is styled again with it.
    field->style()->unpolish(field);
    field->style()->polish(field);
    field->update();
}

} // namespace

LabeledField::LabeledField(const QString& caption, QWidget* field, QWidget* parent)
    : QWidget(parent), m_field(field) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    TextStyle captionStyle = appTextTheme().labelMedium;
    captionStyle.color = AppColors::secondaryLabel();
    m_caption = plainLabel(caption, captionStyle);
    m_caption->setBuddy(field);
    column->addWidget(m_caption);
    if (field->accessibleName().isEmpty())
        field->setAccessibleName(caption);
    // Raises a lower minimum and leaves a higher one: 0 becomes 44, 60 stays 60.
    field->setMinimumHeight(std::max(field->minimumHeight(), kMinFieldHeight));
    column->addWidget(field);
    m_error = formErrorLabel();
    column->addWidget(m_error);
}

void LabeledField::setError(const QString& text) {
    setFormError(m_error, text);
    markError(m_field, !text.isEmpty());
}

QString LabeledField::error() const {
    // Asks for isHidden(), not for visibility, so an error set before the form is on screen is
    // still returned.
    return m_error->isHidden() ? QString() : m_error->text();
}

bool hasFieldError(const QWidget* field) {
    return field && field->property(kErrorProperty).toBool();
}

QLabel* formErrorLabel() {
    TextStyle style = appTextTheme().bodyMedium;
    style.color = AppColors::danger();
    auto* label = plainLabel(QString(), style);
    label->setObjectName(QStringLiteral("fieldError"));
    // An explicit hide keeps the empty line hidden when its parent is shown.
    label->hide();
    return label;
}

void setFormError(QLabel* label, const QString& text) {
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

} // namespace verallo

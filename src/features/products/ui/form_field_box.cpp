/*
 * Stacks label, field row and note in one column and keeps the error apart from the note, so
 * clearing the error brings the note back. setNote() and setError() store their value and go
 * through refreshNote(), which picks text and colour. restyle() sets the outline and then calls
 * refreshNote() too, so a theme change reaches both.
 */
#include "features/products/ui/form_field_box.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/text_block.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace verallo {

FormFieldBox::FormFieldBox(const QString& label, const QString& hint, QWidget* parent) : QWidget(parent) {
    const AppTextTheme text = appTextTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    TextStyle labelStyle = text.labelMedium;
    labelStyle.color = AppColors::secondaryLabel();
    m_label = new TextBlock(label, labelStyle);
    column->addWidget(m_label);
    m_row = new QHBoxLayout;
    m_row->setSpacing(8);
    m_edit = new QLineEdit;
    m_edit->setPlaceholderText(hint);
    m_edit->setAccessibleName(label);
    m_row->addWidget(m_edit, 1);
    m_suffix = new QLabel;
    m_suffix->setTextFormat(Qt::PlainText);
    setTextStyle(m_suffix, text.bodyLarge.font, AppColors::secondaryLabel());
    m_suffix->hide();
    m_row->addWidget(m_suffix);
    column->addLayout(m_row);
    m_note = new TextBlock(QString(), text.bodySmall, 2);
    m_note->hide();
    column->addWidget(m_note);
    followTheme(this, [this] { restyle(); });
}

void FormFieldBox::setLabel(const QString& label) {
    m_label->setText(label);
    m_edit->setAccessibleName(label);
}

QString FormFieldBox::label() const {
    return m_label->text();
}

void FormFieldBox::setNote(const std::optional<QString>& note) {
    m_noteText = note;
    refreshNote();
}

// An error that holds an empty string still counts as one: setError("") outlines the field and
// puts the note out of sight, while std::nullopt clears it.
void FormFieldBox::setError(const std::optional<QString>& error) {
    if (error == m_error)
        return;
    m_error = error;
    refreshNote();
    restyle();
}

// isHidden() reports an explicit hide, so the answer is right even before the window is on screen,
// when isVisible() would be false.
QString FormFieldBox::shownNote() const {
    return m_note->isHidden() ? QString() : m_note->text();
}

void FormFieldBox::setSuffix(const QString& suffix) {
    m_suffix->setText(suffix);
    m_suffix->setVisible(!suffix.isEmpty());
}

// Trailing widgets land after the suffix in call order, and the layout makes this box their
// parent, so the box deletes them.
void FormFieldBox::addTrailing(QWidget* widget) {
    m_row->addWidget(widget);
}

void FormFieldBox::setText(const QString& text) {
    // QLineEdit::setText() also drops the selection and the undo history, which an equal text must
    // not cost.
    if (m_edit->text() != text)
        m_edit->setText(text);
}

void FormFieldBox::refreshNote() {
    const std::optional<QString> shown = m_error ? m_error : m_noteText;
    TextStyle style = appTextTheme().bodySmall;
    style.color = m_error ? AppColors::danger() : AppColors::secondaryLabel();
    m_note->setStyle(style);
    m_note->setText(shown.value_or(QString()));
    m_note->setVisible(shown && !shown->isEmpty());
}

void FormFieldBox::restyle() {
    // A field that failed its check is outlined in the danger colour of the theme in force.
    m_edit->setStyleSheet(
        m_error ? QStringLiteral("QLineEdit { border: 1.5px solid %1; }").arg(AppColors::danger().name())
                : QString());
    refreshNote();
}

} // namespace verallo

/*
 * Puts a label above a line edit that paints a suffix at its right end. The suffix is not part of
 * the edit's text, so text() gives only the field's own content. Space for it is reserved through
 * the text margins, which are measured again when the suffix or the font changes.
 */
#include "features/payments/ui/rate_field.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/text_block.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace verallo {

namespace {

// The field itself, which draws the currency at its right end, inside the frame, in the secondary colour.
class SuffixEdit : public QLineEdit {
public:
    void setSuffix(const QString& suffix) {
        m_suffix = suffix;
        const QFontMetrics metrics(font());
        // A suffix 30 pixels wide reserves 38 on the right, so a long number scrolls before it
        // reaches the suffix. An empty one still reserves 8.
        setTextMargins(0, 0, metrics.horizontalAdvance(m_suffix) + 8, 0);
        update();
    }
    QString suffix() const { return m_suffix; }

protected:
    void paintEvent(QPaintEvent* event) override {
        // The base class paints first; otherwise its background would cover the suffix.
        QLineEdit::paintEvent(event);
        if (m_suffix.isEmpty())
            return;
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(AppColors::secondaryLabel());
        painter.drawText(rect().adjusted(0, 0, -17, 0), Qt::AlignRight | Qt::AlignVCenter, m_suffix);
    }
    void changeEvent(QEvent* event) override {
        QLineEdit::changeEvent(event);
        // A new font gives the suffix another width, so the margin is measured again.
        if (event->type() == QEvent::FontChange)
            setSuffix(m_suffix);
    }

private:
    QString m_suffix;
};

} // namespace

RateField::RateField(QString label, QString suffix, QString hint, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    TextStyle style = appTextTheme().labelMedium;
    style.color = AppColors::secondaryLabel();
    m_label = new TextBlock(label, style);
    column->addWidget(m_label);
    auto* edit = new SuffixEdit;
    edit->setAccessibleName(label);
    edit->setPlaceholderText(hint);
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    edit->setSuffix(suffix);
    m_edit = edit;
    column->addWidget(m_edit);
}

QString RateField::text() const {
    return m_edit->text();
}

void RateField::setText(const QString& text) {
    m_edit->setText(text);
}

QString RateField::label() const {
    return m_label->text();
}

void RateField::setLabel(const QString& label) {
    if (m_label->text() == label)
        return;
    m_label->setText(label);
    // The edit carries the label as its accessible name, so both have to change together.
    m_edit->setAccessibleName(label);
}

void RateField::setSuffix(const QString& suffix) {
    // The cast holds because the constructor is the one place that sets m_edit, and it makes a
    // SuffixEdit.
    auto* edit = static_cast<SuffixEdit*>(m_edit);
    if (edit->suffix() != suffix)
        edit->setSuffix(suffix);
}

} // namespace verallo

/*
 * Builds a dialog that asks for one line of text and gives it back as the dialog's result. A
 * builder lambda fills a card with title, field, optional caption and counter, and two buttons;
 * the accept button and Enter share one submit step that pops the dialog with the field's text.
 * The builder borrows `spec` and `field` by reference, so it has to run before openTextPrompt
 * returns, and the focus step after it relies on the field already being set.
 */
#include "app/messages/text_prompt.h"

#include "app/theme/theme.h"
#include "app/ui/dialog_card.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/text_block.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kCardWidth = 340;

} // namespace

SoftDialog* openTextPrompt(QWidget* context, TextPromptSpec spec) {
    QLineEdit* field = nullptr;
    SoftDialog* dialog = openSoftDialog(context, [&spec, &field](SoftDialog& host) {
        QVBoxLayout* column = nullptr;
        auto* card = DialogCard::withColumn(kCardWidth, column);
        column->addWidget(new TextBlock(spec.title, appTextTheme().titleLarge));
        field = new QLineEdit;
        field->setObjectName(spec.fieldName);
        field->setAccessibleName(spec.label.isEmpty() ? spec.title : spec.label);
        field->setPlaceholderText(spec.hint);
        if (spec.maxLength > 0)
            field->setMaxLength(spec.maxLength);
        field->setText(spec.text);
        if (!spec.label.isEmpty())
            column->addWidget(new TextBlock(spec.label, withSecondaryColor(appTextTheme().labelMedium)));
        column->addWidget(field);
        if (spec.maxLength > 0) {
            auto* counter =
                new TextBlock(QString(), withSecondaryColor(appTextTheme().bodySmall), 1, Qt::AlignRight);
            counter->setObjectName(QStringLiteral("counter"));
            const int limit = spec.maxLength;
            // Outlives the builder through the connection below, so it copies the counter pointer
            // and the limit instead of referring to `spec`. Five letters under a limit of 40 show
            // "5/40".
            const auto count = [counter, limit](const QString& text) {
                counter->setText(QStringLiteral("%1/%2").arg(text.size()).arg(limit));
            };
            count(spec.text);
            // The counter is the context object, so the connection ends when the counter is
            // destroyed.
            QObject::connect(field, &QLineEdit::textChanged, counter, count);
            column->addWidget(counter);
        }
        column->addSpacing(8);
        QPushButton* accept =
            addDialogButtons(column, host, spec.cancelLabel, spec.acceptLabel, spec.acceptName);
        // The guard turns null once the dialog is destroyed, and isClosing() keeps a second Enter
        // or click from popping a dialog that is already on its way out.
        QPointer<SoftDialog> guarded(&host);
        const auto submit = [guarded, typed = field] {
            if (guarded && !guarded->isClosing())
                guarded->pop(typed->text());
        };
        QObject::connect(accept, &QPushButton::clicked, &host, submit);
        QObject::connect(field, &QLineEdit::returnPressed, &host, submit);
        return card;
    });
    // The dialog takes the focus for itself once built; the field is where the user types.
    if (field)
        field->setFocus(Qt::PopupFocusReason);
    return dialog;
}

} // namespace verallo

/*
 * Asks for one number in a dialog and returns it to a waiting coroutine. The value travels as
 * text: accepting parses the field, closes the dialog with the parsed number written out, and
 * askNumber() reads that text back. Input that cannot be read does not close the dialog.
 */
#include "features/sales/ui/number_dialog.h"

#include "app/theme/theme.h"
#include "app/ui/dialog_card.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/text_block.h"
#include "core/money/money.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kCardWidth = 340;
const QString kUnreadable = QStringLiteral("Ese número no sirve. Escribe solo cifras, por ejemplo 2 o 1,5.");

QWidget* buildDialog(SoftDialog& dialog, const QString& title, const QString& initial, bool money) {
    const AppTextTheme text = appTextTheme();
    QVBoxLayout* column = nullptr;
    auto* card = DialogCard::withColumn(kCardWidth, column);
    column->addWidget(new TextBlock(title, text.titleLarge));

    auto* field = new QLineEdit(initial);
    field->setObjectName(QStringLiteral("number"));
    field->setAccessibleName(title);
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    column->addWidget(field);

    TextStyle errorStyle = text.bodySmall;
    errorStyle.color = AppColors::danger();
    auto* error = new TextBlock(QString(), errorStyle, 3);
    error->setObjectName(QStringLiteral("error"));
    error->hide();
    column->addWidget(error);
    column->addSpacing(8);

    QPushButton* accept =
        addDialogButtons(column, dialog, QStringLiteral("Cancelar"), QStringLiteral("Aceptar"));
    accept->setMinimumHeight(48);

    QPointer<SoftDialog> guarded(&dialog);
    auto submit = [guarded, field, error, money] {
        // The button and Enter both come here, and a second press can arrive while the dialog is
        // already closing: it must not answer again.
        if (!guarded || guarded->isClosing())
            return;
        const std::optional<Decimal> value =
            money ? Money::tryParseAmount(field->text()) : Money::tryParse(field->text());
        if (!value) {
            error->setText(kUnreadable);
            error->show();
            return;
        }
        // The parsed number's own text goes out, not what was typed, so askNumber() can read it
        // without knowing about `money`.
        guarded->pop(value->toString());
    };
    QObject::connect(accept, &QPushButton::clicked, &dialog, submit);
    QObject::connect(field, &QLineEdit::returnPressed, &dialog, submit);
    // textEdited comes from the user's typing only, not from setText(), so the error lasts exactly
    // until the next edit.
    QObject::connect(field, &QLineEdit::textEdited, error, [error] {
        error->setText(QString());
        error->hide();
    });
    field->setFocus();
    field->selectAll();
    return card;
}

} // namespace

SoftDialog* openNumberDialog(QWidget* context, const QString& title, const QString& initial, bool money) {
    return openSoftDialog(context, [title, initial, money](SoftDialog& dialog) {
        return buildDialog(dialog, title, initial, money);
    });
}

QCoro::Task<std::optional<Decimal>> askNumber(QWidget* context, QString title, QString initial, bool money) {
    const QVariant result = co_await openNumberDialog(context, title, initial, money)->result();
    // Cancelling is told apart by the result's type, not by its value, so a zero still counts as
    // an answer.
    if (result.typeId() != QMetaType::QString)
        co_return std::nullopt;
    co_return Decimal::tryParse(result.toString());
}

} // namespace verallo

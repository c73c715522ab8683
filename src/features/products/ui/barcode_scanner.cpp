/*
 * Shows a dialog with one text field and hands back the code entered in it. The accept button and
 * the Enter key run the same submit step, which closes the dialog with a string or with an empty
 * variant; scanBarcode then turns that difference into an optional.
 */
#include "features/products/ui/barcode_scanner.h"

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

constexpr int kCardWidth = 360;

QWidget* buildScanner(SoftDialog& dialog) {
    const AppTextTheme text = appTextTheme();
    QVBoxLayout* column = nullptr;
    auto* card = DialogCard::withColumn(kCardWidth, column);
    column->addWidget(new TextBlock(QStringLiteral("Escanear código"), text.titleLarge));
    TextStyle note = text.bodySmall;
    note.color = AppColors::secondaryLabel();
    column->addWidget(new TextBlock(
        QStringLiteral("Este equipo no tiene cámara para leer códigos. Pasa el producto por el lector o "
                       "escribe el código."),
        note));

    auto* field = new QLineEdit;
    field->setObjectName(QStringLiteral("code"));
    field->setAccessibleName(QStringLiteral("Código"));
    field->setPlaceholderText(QStringLiteral("Código de barras"));
    column->addWidget(field);
    column->addSpacing(8);

    QPushButton* accept =
        addDialogButtons(column, dialog, QStringLiteral("Cancelar"), QStringLiteral("Usar código"));

    QPointer<SoftDialog> guarded(&dialog);
    // Once the dialog is closing, a further click or Enter does nothing, so a second submit cannot
    // pop it again. The pointer is tested first because the field is only read while the dialog
    // exists.
    auto submit = [guarded, field] {
        if (!guarded || guarded->isClosing())
            return;
        const QString code = field->text().trimmed();
        guarded->pop(code.isEmpty() ? QVariant() : QVariant(code));
    };
    QObject::connect(accept, &QPushButton::clicked, &dialog, submit);
    QObject::connect(field, &QLineEdit::returnPressed, &dialog, submit);
    // The focus lets a scanner that types like a keyboard write into the field without a click
    // first.
    field->setFocus();
    return card;
}

} // namespace

SoftDialog* openBarcodeScanner(QWidget* context) {
    return openSoftDialog(context, buildScanner);
}

QCoro::Task<std::optional<QString>> scanBarcode(QWidget* context) {
    const QVariant result = co_await openBarcodeScanner(context)->result();
    // The type is what tells the cases apart: an empty field closes with a variant that holds no
    // string, so it becomes no value instead of an empty code.
    if (result.typeId() != QMetaType::QString)
        co_return std::nullopt;
    co_return result.toString();
}

} // namespace verallo

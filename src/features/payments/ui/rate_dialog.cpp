/*
 * Asks for one exchange rate in a dialog and hands the answer back as a Decimal. openRateDialog()
 * closes the dialog with the number as a string once parseRateValue() accepts the field.
 * askRateValue() awaits that result and turns the string back into a number, taking a result of
 * another type as no answer.
 */
#include "features/payments/ui/rate_dialog.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/dialog_card.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/text_block.h"
#include "core/money/money.h"
#include "features/payments/data/rate_value.h"
#include "features/payments/ui/rate_field.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kCardWidth = 360;

} // namespace

SoftDialog* openRateDialog(QWidget* context, const QString& currency, const QString& base,
                           const std::optional<Decimal>& current) {
    // The builder captures copies, so it does not depend on how long the caller's references last.
    return openSoftDialog(context, [currency, base, current](SoftDialog& dialog) -> QWidget* {
        const AppTextTheme text = appTextTheme();
        QVBoxLayout* column = nullptr;
        auto* card = DialogCard::withColumn(kCardWidth, column);
        column->addWidget(new TextBlock(QStringLiteral("Tasa del ") + currency, text.titleLarge));
        column->addWidget(new TextBlock(QStringLiteral("¿Cuántos ") + base + QStringLiteral(" vale 1 ") +
                                            currency + QStringLiteral("?"),
                                        text.bodyMedium));
        auto* field = new RateField(base + QStringLiteral(" por 1 ") + currency, base);
        field->setObjectName(QStringLiteral("rateField"));
        if (current)
            field->setText(Money::qty(*current));
        column->addWidget(field);
        TextStyle note = text.bodySmall;
        note.color = AppColors::secondaryLabel();
        column->addWidget(new TextBlock(QStringLiteral("Esta tasa es manual: no se cambia sola."), note));
        column->addSpacing(8);

        QPushButton* save = addDialogButtons(column, dialog, QStringLiteral("Cancelar"),
                                             QStringLiteral("Guardar tasa"), QStringLiteral("save"));
        QPointer<SoftDialog> guarded(&dialog);
        // Shared by the button and the Enter key. The isClosing() check keeps a second trigger,
        // such as Enter right after a click, from popping the dialog again. Text that does not
        // parse leaves it open with what was typed.
        const auto submit = [guarded, field] {
            if (!guarded || guarded->isClosing())
                return;
            if (const std::optional<Decimal> value = parseRateValue(field->text()))
                guarded->pop(value->toString());
        };
        QObject::connect(save, &QPushButton::clicked, &dialog, submit);
        QObject::connect(field->edit(), &QLineEdit::returnPressed, &dialog, submit);
        field->edit()->setFocus();
        // With the text selected, the first key typed replaces a rate that was filled in.
        field->edit()->selectAll();
        return card;
    });
}

QCoro::Task<std::optional<Decimal>> askRateValue(QWidget* context, QString currency, QString base,
                                                 std::optional<Decimal> current) {
    const QVariant result = co_await openRateDialog(context, currency, base, current)->result();
    // A saved rate arrives as a QString, so 410 comes back as "410" and is parsed again; a result
    // of another type ends as nullopt.
    if (result.typeId() != QMetaType::QString)
        co_return std::nullopt;
    co_return Decimal::parse(result.toString());
}

} // namespace verallo

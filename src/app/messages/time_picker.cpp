/*
 * Lets the user pick a time of day from two combo boxes in a soft dialog. pickTime awaits the
 * dialog and buildPicker fills it; the accept button pops a QTime made from the numbers stored in
 * the two boxes. That value travels back as a QVariant, which pickTime turns into an optional.
 */
#include "app/messages/time_picker.h"

#include "app/theme/theme.h"
#include "app/ui/combo_field.h"
#include "app/ui/dialog_card.h"
#include "app/ui/labeled_field.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/text_block.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kCardWidth = 320;

// Lists 0 to count - 1 as two-digit texts, with the plain number as item data: 7 reads "07" and
// carries 7. An `initial` that is not in the list makes findData return -1, which is raised to 0,
// the first entry.
ComboField* numberField(const QString& name, const QString& caption, int count, int initial,
                        QHBoxLayout* row) {
    auto* field = new ComboField;
    field->setObjectName(name);
    field->setAccessibleName(caption);
    QStringList texts;
    for (int value = 0; value < count; ++value) {
        const QString text = QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
        field->addItem(text, value);
        texts << text;
    }
    field->showWhole(texts);
    field->setCurrentIndex(std::max(0, field->findData(initial)));
    row->addWidget(new LabeledField(caption, field), 1, Qt::AlignTop);
    return field;
}

QWidget* buildPicker(SoftDialog& dialog, QTime initial, const QString& title) {
    QVBoxLayout* column = nullptr;
    auto* card = DialogCard::withColumn(kCardWidth, column);
    column->addWidget(new TextBlock(title, appTextTheme().titleLarge));
    auto* fields = new QWidget;
    fields->setObjectName(QStringLiteral("time"));
    auto* row = new QHBoxLayout(fields);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // An invalid QTime reports -1 for its hour and minute, so midnight takes its place.
    const QTime start = initial.isValid() ? initial : QTime(0, 0);
    ComboField* hour = numberField(QStringLiteral("hour"), QStringLiteral("Hora"), 24, start.hour(), row);
    ComboField* minute =
        numberField(QStringLiteral("minute"), QStringLiteral("Minuto"), 60, start.minute(), row);
    column->addWidget(fields);
    column->addSpacing(8);
    QPushButton* accept =
        addDialogButtons(column, dialog, QStringLiteral("Cancelar"), QStringLiteral("Aceptar"));
    // Reads the item data, not the padded texts. The boxes hold 0 to 23 and 0 to 59, so the QTime
    // is valid, with zero seconds. The dialog is also the connection's context, so the captured
    // reference is not used after it is gone.
    QObject::connect(accept, &QPushButton::clicked, &dialog, [&dialog, hour, minute] {
        dialog.pop(QTime(hour->currentData().toInt(), minute->currentData().toInt()));
    });
    return card;
}

} // namespace

QCoro::Task<std::optional<QTime>> pickTime(QWidget* context, QTime initial, QString title) {
    const QVariant picked = co_await showSoftDialog(
        context, [initial, title](SoftDialog& dialog) { return buildPicker(dialog, initial, title); });
    // toTime() would turn a missing value into an invalid QTime, so the variant is checked first
    // and the caller gets nullopt instead.
    if (!picked.isValid() || !picked.canConvert<QTime>())
        co_return std::nullopt;
    co_return picked.toTime();
}

} // namespace verallo

/*
 * Builds the form that asks how much is held of each payment code and turns what was typed into a
 * ClosingCount. The constructor makes a text field per code and keeps it in m_fields under that
 * code; submit() gathers the texts from there and leaves the judging to readClosingCount.
 * askClosingCount() puts the form in a card and gives it the sheet's own done callback, which is
 * how an accepted count gets back to the awaiting caller.
 */
#include "features/shifts/ui/close_sheet.h"

#include "app/messages/message_bar.h"
#include "app/theme/theme.h"
#include "app/ui/form_controls.h"
#include "app/ui/key_button.h"
#include "app/ui/labeled_field.h"
#include "app/ui/sheet_card.h"
#include "app/ui/text_block.h"
#include "core/money/pay_method.h"
#include "features/shifts/ui/shift_icons.h"
#include "features/shifts/ui/shift_widgets.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace verallo {

CloseSheet::CloseSheet(QStringList codes, std::function<void(ClosingCount)> done, QWidget* parent)
    : QWidget(parent), m_codes(std::move(codes)), m_done(std::move(done)), m_note(new QLineEdit),
      m_submit(new KeyButton({.label = QStringLiteral("Terminar turno"),
                              .onPressed = [this] { submit(); },
                              .icon = shift_icons::flag,
                              .expand = true})) {
    setObjectName(QStringLiteral("closeSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const AppTextTheme text = appTextTheme();
    column->addWidget(new TextBlock(QStringLiteral("Cuadrar caja"), text.titleLarge));
    column->addWidget(
        new TextBlock(QStringLiteral("Escribe cuánto tienes de cada forma de pago. Si no hubo nada, pon 0."),
                      withSecondaryColor(text.bodyMedium)));
    for (const QString& code : m_codes) {
        auto* field = new QLineEdit;
        field->setObjectName(QStringLiteral("counted_") + code);
        // Only a hint to the input method: other text can still arrive, so the value is read and
        // judged in submit().
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        connect(field, &QLineEdit::returnPressed, this, [this] { submit(); });
        // Codes must be distinct: a repeated one would replace the earlier field here, and what
        // was typed in that one would not be read.
        m_fields[code] = field;
        column->addWidget(new LabeledField(QStringLiteral("Tengo — ") + methodLabel(code), field));
    }
    m_note->setObjectName(QStringLiteral("note"));
    connect(m_note, &QLineEdit::returnPressed, this, [this] { submit(); });
    column->addWidget(new LabeledField(QStringLiteral("Nota (opcional)"), m_note));
    m_submit->setObjectName(QStringLiteral("finishShift"));
    column->addSpacing(4);
    column->addWidget(m_submit);
}

QLineEdit* CloseSheet::field(const QString& code) const {
    // Looked up with find, since an unknown code must give null and not add an entry.
    const auto found = m_fields.find(code);
    return found == m_fields.end() ? nullptr : found->second;
}

void CloseSheet::submit() {
    std::map<QString, QString> texts;
    for (const auto& [code, field] : m_fields)
        texts[code] = field->text();
    const auto read = readClosingCount(m_codes, texts, m_note->text());
    // The result holds either a message or the counts. Returning here skips m_done, so the form
    // stays up with its texts.
    if (const QString* message = std::get_if<QString>(&read)) {
        showMessage(this, *message);
        return;
    }
    if (m_done)
        m_done(std::get<ClosingCount>(read));
}

QCoro::Task<std::optional<ClosingCount>> askClosingCount(QWidget* context, QStringList codes) {
    return askInSheet<ClosingCount>(context, [codes](SoftDialog&, std::function<void(ClosingCount)> done) {
        auto* sheet = new CloseSheet(codes, done);
        QWidget* card = sheetCard([&](QVBoxLayout* column) { column->addWidget(sheet); });
        // As the cash move sheet: the first count gets the keys once the sheet sits in its card.
        if (!codes.isEmpty())
            sheet->field(codes.first())->setFocus();
        return card;
    });
}

} // namespace verallo

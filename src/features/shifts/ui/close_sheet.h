#pragma once

#include "features/shifts/data/shift_forms.h"

#include <QCoroTask>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

class QLineEdit;

namespace verallo {

class KeyButton;

// "Cuadrar caja": how much the user holds of each payment code, and a note. "Terminar turno" hands the
// counts over when every field reads as zero or more; otherwise a message says which field to fill or fix,
// and everything typed stays.
class CloseSheet : public QWidget {
    Q_OBJECT
public:
    CloseSheet(QStringList codes, std::function<void(ClosingCount)> done, QWidget* parent = nullptr);

    QLineEdit* field(const QString& code) const;
    QLineEdit* noteField() const { return m_note; }
    KeyButton* submitButton() const { return m_submit; }

    void submit();

private:
    QStringList m_codes;
    std::function<void(ClosingCount)> m_done;
    std::map<QString, QLineEdit*> m_fields;
    QLineEdit* m_note;
    KeyButton* m_submit;
};

// Opens the closing sheet for `codes` over `context`; none when it is dismissed.
QCoro::Task<std::optional<ClosingCount>> askClosingCount(QWidget* context, QStringList codes);

} // namespace verallo

#pragma once

#include "features/shifts/data/shift_forms.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;

namespace verallo {

class KeyButton;
class ProviderContainer;
class VrPill;

// The cash move sheet: "Anotar gasto" (kind "out") or "Entrada de caja" ("in"): the amount, the cash code
// when the shop offers more than one, the quick reasons and the reason. Its button hands the move over when
// CashMoveForm accepts it; otherwise a message says what is missing, and everything typed stays.
class MoveSheet : public QWidget {
    Q_OBJECT
public:
    MoveSheet(QString kind, QStringList codes, QString preselected, std::function<void(CashMoveAnswer)> done,
              QWidget* parent = nullptr);

    const CashMoveForm& form() const { return m_form; }
    QLineEdit* amountField() const { return m_amount; }
    QLineEdit* reasonField() const { return m_reason; }
    const QList<VrPill*>& methodChips() const { return m_methods; }
    const QList<VrPill*>& shortcutChips() const { return m_shortcuts; }
    KeyButton* submitButton() const { return m_submit; }

    void submit();

private:
    void chooseMethod(const QString& code);
    void chooseShortcut(const QString& label);

    CashMoveForm m_form;
    std::function<void(CashMoveAnswer)> m_done;
    QLineEdit* m_amount;
    QLineEdit* m_reason;
    QList<VrPill*> m_methods;
    QList<VrPill*> m_shortcuts;
    KeyButton* m_submit;
};

// Opens the cash move sheet over `context`; none when it is dismissed.
QCoro::Task<std::optional<CashMoveAnswer>> askCashMove(QWidget* context, QString kind, QStringList codes,
                                                       QString preselected);

// How a cash move is asked for: the sheet, or a test's own answer.
using AskCashMove = std::function<QCoro::Task<std::optional<CashMoveAnswer>>(
    QWidget* context, QString kind, QStringList codes, QString preselected)>;

// Asks for a move of `kind` over the shop's offered cash codes (the base one chosen) and records it on the
// open shift. Completes with true when it was recorded (sent or queued: "Gasto anotado." or "Entrada de caja
// anotada."), false when the sheet was dismissed, the screen went away or the server refused it (its
// friendly text shown as an error).
QCoro::Task<bool> addCashMove(QWidget* context, ProviderContainer& container, QString kind,
                              AskCashMove ask = {});

} // namespace verallo

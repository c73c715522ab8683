#pragma once

#include "features/team/ui/salary_forms.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace verallo {

class KeyButton;
class SegmentedChoice;
class SoftDialog;
class TextBlock;
class ToneCard;

// "Salario de …": the amount with its currency, the cadence, the next pay date and a note. Everything typed
// goes into `form` at once; "Guardar" closes the dialog with true, "Cancelar", Esc or a tap outside without.
class SalaryEditDialog : public QWidget {
    Q_OBJECT
public:
    SalaryEditDialog(SoftDialog& dialog, std::shared_ptr<SalaryEditForm> form, QWidget* parent = nullptr);

    QLineEdit* amountField() const { return m_amount; }
    SegmentedChoice* currencyChoice() const { return m_currency; }
    SegmentedChoice* cadenceChoice() const { return m_cadence; }
    KeyButton* dateButton() const { return m_date; }
    TextBlock* dateHint() const { return m_hint; }
    QLineEdit* noteField() const { return m_note; }
    QPushButton* saveButton() const { return m_save; }

    QCoro::Task<> pickDate();

private:
    void refresh();

    std::shared_ptr<SalaryEditForm> m_form;
    QLineEdit* m_amount;
    TextBlock* m_amountCurrency;
    SegmentedChoice* m_currency;
    SegmentedChoice* m_cadence;
    KeyButton* m_date;
    TextBlock* m_hint;
    QLineEdit* m_note;
    QPushButton* m_save;
};

// "Pagar a …": the salary paid, the owed commission when there is one (and whether it goes with it), what
// that comes to in the salary's currency, the total handed over (worked out until written by hand) and a
// note. "Registrar pago" closes the dialog with true.
class SalaryPayDialog : public QWidget {
    Q_OBJECT
public:
    SalaryPayDialog(SoftDialog& dialog, std::shared_ptr<SalaryPayForm> form, QWidget* parent = nullptr);

    QLineEdit* salaryField() const { return m_salary; }
    // Null without a commission owed.
    QCheckBox* commissionSwitch() const { return m_include; }
    ToneCard* infoCard() const { return m_info; }
    TextBlock* infoText() const { return m_infoText; }
    TextBlock* rateText() const { return m_rate; }
    QLineEdit* totalField() const { return m_total; }
    TextBlock* totalHint() const { return m_totalHint; }
    QLineEdit* noteField() const { return m_note; }
    QPushButton* payButton() const { return m_pay; }

private:
    void refresh();

    std::shared_ptr<SalaryPayForm> m_form;
    QLineEdit* m_salary;
    QCheckBox* m_include = nullptr;
    ToneCard* m_info;
    TextBlock* m_infoText;
    TextBlock* m_rate;
    QLineEdit* m_total;
    TextBlock* m_totalHint;
    QLineEdit* m_note;
    QPushButton* m_pay;
};

// The dialogs over the page of `context`; each gives its dialog back at once.
SoftDialog* openSalaryEditDialog(QWidget* context, std::shared_ptr<SalaryEditForm> form);
SoftDialog* openSalaryPayDialog(QWidget* context, std::shared_ptr<SalaryPayForm> form);

// "Comisión de …": the percentage, 0 to 50; "Guardar" closes the dialog with the text typed.
SoftDialog* openCommissionDialog(QWidget* context, const QString& name, const QString& percent);

} // namespace verallo

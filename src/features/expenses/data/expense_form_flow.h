#pragma once

#include "core/state/state.h"
#include "features/expenses/data/expense.h"
#include "features/expenses/data/expenses_repository.h"

#include <QCoroTask>
#include <QDate>
#include <QObject>
#include <QString>

#include <optional>

namespace verallo {

// How a press of "Guardar gasto" ended.
struct ExpenseSaveOutcome {
    enum class Kind {
        // The form was not sent: `message` says what to fix.
        Invalid,
        // Saved: the form closes.
        Saved,
        // The server or the connection failed: `message` is the friendly text; everything typed stays.
        Failed,
        // A save was already under way.
        Busy,
    };
    Kind kind = Kind::Busy;
    QString message;
};

// The state of the expense form: what is typed and chosen, whether it changed since the form opened, the
// checks before a save and the save itself, one at a time.
class ExpenseFormFlow : public QObject {
    Q_OBJECT
public:
    static constexpr int kDescriptionMax = 200;

    // For a new expense (`editing` none) the form starts empty, in "mercancia", "CUP" and `today`.
    ExpenseFormFlow(ProviderContainer& container, std::optional<Expense> editing, QDate today,
                    QObject* parent = nullptr);

    bool isCorrection() const { return m_editing.has_value(); }
    // "Nuevo gasto" or "Corregir gasto".
    QString title() const;
    // "Gasto registrado" or "Gasto corregido", said once the form closed saved.
    QString savedMessage() const;

    const QString& amountText() const { return m_amountText; }
    const QString& description() const { return m_description; }
    const QString& notes() const { return m_notes; }
    const QString& category() const { return m_category; }
    const QString& currency() const { return m_currency; }
    const QDate& date() const { return m_date; }
    // The form's day as the "Fecha" row writes it: "lun 3 de mar".
    QString dateText() const;
    // The note under the categories, shown only for goods.
    bool showsGoodsNote() const { return m_category == kGoodsCategory; }
    bool isSaving() const { return m_saving; }

    void setAmountText(const QString& text);
    void setDescription(const QString& text);
    void setNotes(const QString& text);
    void setCategory(const QString& id);
    void setCurrency(const QString& currency);
    void setDate(const QDate& date);

    // Everything the form holds, in one text (its parts joined by U+0001).
    QString contentKey() const;
    bool hasChanges() const { return contentKey() != m_startKey; }

    // What stops a save, in the order the user is told: the description first, then the amount.
    std::optional<QString> problem() const;
    // Checks, then saves through the form's saver (a lost answer is read back before the next try).
    QCoro::Task<ExpenseSaveOutcome> save();

signals:
    void changed();

private:
    ProviderContainer& m_container;
    std::optional<Expense> m_editing;
    QString m_amountText;
    QString m_description;
    QString m_notes;
    QString m_category;
    QString m_currency;
    QDate m_date;
    QString m_startKey;
    bool m_saving = false;
    ExpenseSaver m_saver;
};

} // namespace verallo

#pragma once

#include "core/state/state.h"
#include "features/sales/data/sale_row.h"
#include "features/sales/data/sales_history_repository.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <map>

namespace verallo {

// How "Registrar devolución" ended.
struct ReturnOutcome {
    enum class Kind {
        // The server recorded the return; the sheet closes.
        Saved,
        // No quantity chosen: nothing was sent.
        NothingChosen,
        // A send was already running; this press did nothing.
        Busy,
        // Refused or not sent, or another return than the unfinished one; the sheet keeps its choices.
        Failed,
    };
    Kind kind = Kind::Saved;
    // The friendly text of a failure, "Indica cuántas unidades devuelve el cliente." when nothing was chosen.
    QString message;
};

// The return sheet of one sale without its widgets: the lines that can still be returned (fixed when it
// opens), the quantity chosen for each (0 at first), the note, and the idempotency key sent with every
// attempt, so that a retry after an unclear failure is still one return. A return whose answer never came
// stays with the sale until its outcome is known (recorded, or refused by the server), also when the sheet
// is opened again: the sheet then opens with its quantities, note and key, and no other return of the sale
// goes meanwhile (kUnfinishedReturn).
class ReturnFlow : public QObject {
    Q_OBJECT
public:
    static inline const QString kUnfinishedReturn =
        QStringLiteral("La devolución anterior no se confirmó. Envíala otra vez tal como estaba para saber "
                       "si llegó; después podrás registrar otra.");

    ReturnFlow(ProviderContainer& container, SaleRow sale, QObject* parent = nullptr);

    const SaleRow& sale() const { return m_sale; }
    // The returnable lines, in the sale's order.
    const QList<SaleItemRow>& items() const { return m_items; }
    Decimal chosen(const QString& itemId) const;
    // Plus is possible while the chosen quantity is below what is left, minus while it is above 0.
    bool canIncrease(const QString& itemId) const;
    bool canDecrease(const QString& itemId) const;
    // One more, or the fraction that remains when less than one is left (2,5 left: 0, 1, 2, 2,5).
    void increase(const QString& itemId);
    // One less, or down to 0 from below one (2,5: 1,5, 0,5, 0).
    void decrease(const QString& itemId);
    // The lines with a quantity above 0, in the sale's order.
    QList<ReturnItem> chosenItems() const;

    const QString& note() const { return m_note; }
    void setNote(const QString& note) { m_note = note; }
    const QString& idempotencyKey() const { return m_key; }
    bool isSaving() const { return m_saving; }
    // Whether a send of this sheet got the return recorded.
    bool isRecorded() const { return m_recorded; }

    // Sends the return of the chosen quantities for the current business.
    QCoro::Task<ReturnOutcome> save();
    // Waits for a send that is running (the sheet may have closed meanwhile), then tells whether the return
    // was recorded.
    QCoro::Task<bool> settled();

signals:
    // A quantity or the saving flag changed.
    void changed();

private:
    const SaleItemRow* item(const QString& itemId) const;

    ProviderContainer& m_container;
    SaleRow m_sale;
    QList<SaleItemRow> m_items;
    std::map<QString, Decimal> m_chosen;
    QString m_note;
    QString m_key;
    bool m_saving = false;
    bool m_recorded = false;
};

} // namespace verallo

#pragma once

#include "core/money/decimal.h"
#include "core/state/state.h"
#include "features/parties/data/business_call.h"
#include "features/parties/data/customer_picker_flow.h"
#include "features/sales/data/credit_collection.h"
#include "features/sales/data/receivables.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <exception>
#include <optional>
#include <vector>

namespace verallo {

// One credit sale as the receivables screen shows it, in both of its forms.
struct ReceivableRow {
    Receivable sale;
    // The sale's customer by the book; none without one or for a customer the book does not have.
    std::optional<QString> customerName;
    // The customer's phone as the book has it; empty without one.
    QString customerPhone;
    int ageDays = 0;
    // kOverdueDays days or more.
    bool overdue = false;
    // "hoy", "hace 1 día", "hace N días".
    QString ageText;
    // "d MMM" of the sale, local time.
    QString dateText;
    // The card's main line: the notes, or "Venta N.º <n>".
    QString title;
    // The card's small line: "<fecha> · <edad>", and " · N.º <n>" when the notes took the title.
    QString caption;
    // The table's detail: "<notas> · N.º <n>", or "Venta N.º <n>".
    QString detail;
    QString amount;
    // "Asignar cliente" or "Cambiar cliente".
    QString assignLabel;

    bool operator==(const ReceivableRow& other) const = default;
};

// The state of the receivables screen: the credit sales still to collect (less those whose collection waits
// in this user's outbox), the customers' names, the total owed and the actions on a sale.
class ReceivablesFlow : public QObject {
    Q_OBJECT
public:
    enum class Content { Loading, Error, Empty, List };

    explicit ReceivablesFlow(ProviderContainer& container, QObject* parent = nullptr);

    ProviderContainer& container() const { return m_container; }

    Content content() const;
    const QList<ReceivableRow>& rows() const { return m_rows; }
    // The row of the sale `saleId`; null when it is not shown.
    const ReceivableRow* row(const QString& saleId) const;
    const Decimal& total() const { return m_total; }
    // Every pending sale of the server is listed (see Receivables::complete).
    bool isComplete() const { return m_complete; }
    // The total with `Money.cup`; "Más de <total>" when the list is not complete.
    QString totalText() const;
    // "1 venta por cobrar", "3 ventas por cobrar" (and "más de" for an incomplete list).
    QString countText() const;
    // The desktop header's "Te deben <total> · <n> venta(s)"; empty with nothing to show.
    QString subtitle() const;
    QString shopName() const { return m_shopName; }
    QString reminderFor(const ReceivableRow& row) const;

    // The pull and "Actualizar".
    void refresh();
    // Collects the sale through the outbox (the caller asked first); the list is read again.
    QCoro::Task<CollectOutcome> collect(QString saleId);
    // The undo of a collection; the list is read again.
    QCoro::Task<UncollectOutcome> undo(CollectOutcome collected);
    // Gives the sale the customer picked (none: takes it off) within 15 s; the list and the book are read
    // again.
    QCoro::Task<BusinessCallOutcome> assign(QString saleId, PickedCustomer picked);

    // The clock moves between reads: the ages are those of the last read.
    static ReceivableRow rowFor(const Receivable& sale, std::optional<QString> customerName,
                                const QDateTime& now);

signals:
    void changed();

private:
    void read();

    ProviderContainer& m_container;
    AsyncValue<Receivables> m_read = AsyncValue<Receivables>::loading();
    QList<ReceivableRow> m_rows;
    Decimal m_total;
    bool m_complete = true;
    QString m_shopName;
    std::vector<ProviderSubscription> m_subscriptions;
};

} // namespace verallo

/*
 * Builds the rows, total and texts of the unpaid credit sales. read() is the single place that
 * rebuilds this state, joining the receivables with the customer book and the collections in
 * flight, and it runs on a change of any of the four providers followed. Actions do not edit the
 * rows: they call the server and invalidate providers, whose changes lead back to read().
 */
#include "features/parties/data/receivables_flow.h"

#include "core/money/money.h"
#include "core/providers.h"
#include "core/time/clock.h"
#include "core/time/spanish_dates.h"
#include "features/parties/data/customer.h"
#include "features/parties/data/customers_providers.h"

namespace verallo {

namespace {

QString numbered(int saleNumber) {
    return QStringLiteral("N.º ") + QString::number(saleNumber);
}

} // namespace

ReceivablesFlow::ReceivablesFlow(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container) {
    const auto update = [this](const auto&) { read(); };
    m_subscriptions.push_back(container.listen(membershipProvider, update));
    m_subscriptions.push_back(container.listen(receivablesProvider, update));
    m_subscriptions.push_back(container.listen(collectsInFlightProvider, update));
    m_subscriptions.push_back(container.listen(customersProvider, update));
    // Takes the state as it stands now, since the listeners above serve later changes.
    read();
}

// Works from its arguments alone, leaving the customer's phone for read() to add.
ReceivableRow ReceivablesFlow::rowFor(const Receivable& sale, std::optional<QString> customerName,
                                      const QDateTime& now) {
    ReceivableRow row;
    row.sale = sale;
    row.customerName = std::move(customerName);
    // A sale without a time counts as 0 days old and has an empty date text.
    row.ageDays = sale.soldAt ? wholeDaysBetween(*sale.soldAt, now) : 0;
    // The limit is inclusive: a sale exactly kOverdueDays old is already overdue.
    row.overdue = row.ageDays >= kOverdueDays;
    row.ageText = ageText(row.ageDays);
    row.dateText = sale.soldAt ? spanishShortDay(sale.soldAt->toLocalTime().date()) : QString();
    const QString number = numbered(sale.saleNumber);
    // Notes take over the title and push the number to the caption: sale 12 noted "Pan" is titled
    // "Pan" with the detail "Pan · N.º 12", and without notes both read "Venta N.º 12".
    if (sale.notes.isEmpty()) {
        row.title = QStringLiteral("Venta ") + number;
        row.caption = row.dateText + QStringLiteral(" · ") + row.ageText;
        row.detail = row.title;
    } else {
        row.title = sale.notes;
        row.caption = row.dateText + QStringLiteral(" · ") + row.ageText + QStringLiteral(" · ") + number;
        row.detail = sale.notes + QStringLiteral(" · ") + number;
    }
    row.amount = Money::cup(sale.total);
    // Follows the sale's own customer id, so a customer missing from the book still reads as one
    // to change.
    row.assignLabel = sale.customerId ? QStringLiteral("Cambiar cliente") : QStringLiteral("Asignar cliente");
    return row;
}

ReceivablesFlow::Content ReceivablesFlow::content() const {
    // Judged by the rows left after filtering, so a list whose sales are all being collected shows
    // as empty.
    return m_read.when(
        [this](const Receivables&) { return m_rows.isEmpty() ? Content::Empty : Content::List; },
        [] { return Content::Loading; }, [](std::exception_ptr) { return Content::Error; });
}

// The pointer leads into m_rows and holds only until the next read() rebuilds them.
const ReceivableRow* ReceivablesFlow::row(const QString& saleId) const {
    for (const ReceivableRow& row : m_rows)
        if (row.sale.id == saleId)
            return &row;
    return nullptr;
}

QString ReceivablesFlow::totalText() const {
    const QString total = Money::cup(m_total);
    return m_complete ? total : QStringLiteral("Más de ") + total;
}

QString ReceivablesFlow::countText() const {
    const auto count = m_rows.size();
    // One row of a complete list gives "1 venta por cobrar"; three of an incomplete one give "Más
    // de 3 ventas por cobrar".
    return (m_complete ? QString() : QStringLiteral("Más de ")) + QString::number(count) +
           (count == 1 ? QStringLiteral(" venta por cobrar") : QStringLiteral(" ventas por cobrar"));
}

QString ReceivablesFlow::subtitle() const {
    if (content() != Content::List)
        return {};
    const auto count = m_rows.size();
    return QStringLiteral("Te deben ") + totalText() + QStringLiteral(" · ") +
           (m_complete ? QString() : QStringLiteral("más de ")) + QString::number(count) +
           (count == 1 ? QStringLiteral(" venta") : QStringLiteral(" ventas"));
}

QString ReceivablesFlow::reminderFor(const ReceivableRow& row) const {
    return reminderText(row.sale, m_shopName, row.customerName.value_or(QString()));
}

void ReceivablesFlow::refresh() {
    m_container.invalidate(receivablesProvider);
}

QCoro::Task<CollectOutcome> ReceivablesFlow::collect(QString saleId) {
    // Taken before the first suspension, so the code after it needs no member of the flow.
    ProviderContainer& container = m_container;
    const ReceivableRow* shown = row(saleId);
    // Copied out of the row before suspending, because a read() in the meantime would leave
    // `shown` dangling.
    const Decimal amount = shown ? shown->sale.total : Decimal(0);
    CollectOutcome outcome = co_await collectCreditSale(container, saleId, amount);
    // The list is read again only once the sale was collected; otherwise it stays as it was.
    if (outcome.collected())
        container.invalidate(receivablesProvider);
    co_return outcome;
}

QCoro::Task<UncollectOutcome> ReceivablesFlow::undo(CollectOutcome collected) {
    ProviderContainer& container = m_container;
    UncollectOutcome outcome = co_await uncollectCreditSale(container, std::move(collected));
    if (!outcome.error)
        container.invalidate(receivablesProvider);
    co_return outcome;
}

QCoro::Task<BusinessCallOutcome> ReceivablesFlow::assign(QString saleId, PickedCustomer picked) {
    ProviderContainer& container = m_container;
    std::shared_ptr<CustomerRepository> repository = container.read(customerRepositoryProvider);
    // The callback owns copies of the repository and both ids, so it does not depend on this flow
    // or on `picked`.
    const BusinessCallOutcome outcome = co_await callForBusiness(
        container,
        [repository, saleId, customer = picked.id](QString business) {
            return repository->assignSale(business, saleId, customer);
        },
        QStringLiteral("Changing a sale's customer"));
    if (outcome.kind == BusinessCallOutcome::Kind::Done) {
        container.invalidate(receivablesProvider);
        // Moving a sale between customers changes what each owes, a figure the server computes, so
        // the book is read again as well.
        container.invalidate(customersProvider);
    }
    co_return outcome;
}

void ReceivablesFlow::read() {
    m_shopName = shopNameOf(loadedMembership(m_container));
    m_read = m_container.read(receivablesProvider);
    // Stays empty while the customers load or when they failed; the rows then appear without
    // names, and a later change of the book fills them in.
    QHash<QString, Customer> book;
    if (const auto customers = m_container.read(customersProvider).valueOrNull())
        for (const Customer& customer : *customers)
            book.insert(customer.id(), customer);
    const QSet<QString> inFlight = m_container.read(collectsInFlightProvider);
    // One moment for all rows, so their ages are measured alike.
    const QDateTime now = appClock().now();
    m_rows.clear();
    m_total = Decimal(0);
    // Without a value there is nothing partial to announce, so the texts carry no "Más de".
    m_complete = true;
    if (const auto& read = m_read.valueOrNull()) {
        m_complete = read->complete;
        for (const Receivable& sale : read->rows) {
            // Skipped before rows and total alike, so the two agree: of sales of 100 and 50, with
            // the 50 being collected, one row and a total of 100 remain.
            if (inFlight.contains(sale.id))
                continue;
            // A sale without a customer takes the end iterator, and so ends up like one whose
            // customer is not in the book.
            const auto found = sale.customerId ? book.constFind(*sale.customerId) : book.cend();
            const bool known = found != book.cend();
            m_rows.append(rowFor(sale, known ? std::optional<QString>(found->name()) : std::nullopt, now));
            if (known)
                m_rows.back().customerPhone = found->phone().trimmed();
            m_total += sale.total;
        }
    }
    // Comes last, so listeners find rows, total and completeness from the same reading.
    emit changed();
}

} // namespace verallo

/*
 * Supplies the customer book and each customer's sales to whatever watches them. Both readers wait
 * for the membership first, because its business id scopes the request, and give an empty list
 * without one. The book goes through the offline cache under a key of its own per business, while
 * the sales come straight from the repository.
 */
#include "features/parties/data/customers_providers.h"

#include "core/cache/cached_fetch.h"
#include "core/database/app_database.h"
#include "core/errors.h"
#include "core/json/rows_read.h"
#include "core/providers.h"

namespace verallo {

namespace {

QCoro::Task<QList<Customer>> readCustomers(Ref& ref) {
    // Held as shared pointers, so the database and the repository outlive the suspensions below.
    std::shared_ptr<AppDatabase> db = ref.watch(databaseProvider);
    std::shared_ptr<CustomerRepository> repository = ref.watch(customerRepositoryProvider);
    const std::optional<Membership> membership = co_await ref.watchFuture(membershipProvider);
    if (!membership)
        co_return QList<Customer>{};
    const QString business = membership->businessId();
    // The business id in the key keeps one business's copy from being read for another.
    const Cached<Json> book = co_await cachedFetch<Json>(
        *db, customersCacheKey(business), [repository, business] { return repository->list(business); });
    // Checked before the loop, so an answer of another shape fails the provider instead of passing
    // for a book.
    if (!book.value.is_array())
        throw FormatException(QStringLiteral("The customer book is not a list"));
    QList<Customer> customers;
    customers.reserve(qsizetype(book.value.size()));
    for (const Json& record : book.value)
        customers.append(Customer::fromJson(record));
    // A customer the server listed twice is one customer, owing once.
    keepFirstOfEachId(customers, [](const Customer& customer) { return customer.id(); });
    co_return customers;
}

// Takes the id by value: it is used after a suspension, when a reference from the caller might no
// longer hold.
QCoro::Task<QList<CustomerSale>> readSales(Ref& ref, QString customerId) {
    std::shared_ptr<CustomerRepository> repository = ref.watch(customerRepositoryProvider);
    const std::optional<Membership> membership = co_await ref.watchFuture(membershipProvider);
    if (!membership)
        co_return QList<CustomerSale>{};
    co_return co_await repository->sales(membership->businessId(), customerId);
}

} // namespace

QString customersCacheKey(const QString& businessId) {
    return QStringLiteral("customers:") + businessId;
}

const Provider<std::shared_ptr<CustomerRepository>> customerRepositoryProvider{
    "customerRepository",
    [](Ref& ref) { return std::make_shared<CustomerRepository>(*ref.watch(backendProvider)); }};

const FutureProvider<QList<Customer>> customersProvider{"customers", readCustomers, Lifetime::autoDispose};

const Family<FutureProvider<QList<CustomerSale>>, QString> customerSalesProvider{
    "customerSales", [](Ref& ref, const QString& customerId) { return readSales(ref, customerId); },
    Lifetime::autoDispose};

} // namespace verallo

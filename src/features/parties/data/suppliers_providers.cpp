/*
 * Provides suppliers and purchases, deciding from the role whether the server is asked at all.
 * Both readers take the repository, wait for the membership and only then fetch; the suppliers
 * reader also consults a shop setting for members who are not administrators.
 */
#include "features/parties/data/suppliers_providers.h"

#include "core/providers.h"
#include "features/payments/data/payments_providers.h"

namespace verallo {

namespace {

QCoro::Task<QList<Supplier>> readSuppliers(Ref& ref) {
    // Held as a shared_ptr, so this repository lasts through the waits below even if its provider
    // makes a new one.
    std::shared_ptr<SupplierRepository> repository = ref.watch(supplierRepositoryProvider);
    const std::optional<Membership> membership = co_await ref.watchFuture(membershipProvider);
    if (!membership)
        co_return QList<Supplier>{};
    if (!membership->isAdmin()) {
        // Administrators skip this, so their list neither waits for the payment settings nor
        // depends on them.
        const PaymentConfig config = co_await ref.watchFuture(paymentConfigProvider);
        if (!config.sellersCanReceive)
            co_return QList<Supplier>{};
    }
    co_return co_await repository->list(membership->businessId());
}

// The id is taken by value: the coroutine may resume after the reference its caller holds is gone.
QCoro::Task<QList<SupplierPurchase>> readPurchases(Ref& ref, QString supplierId) {
    std::shared_ptr<SupplierRepository> repository = ref.watch(supplierRepositoryProvider);
    const std::optional<Membership> membership = co_await ref.watchFuture(membershipProvider);
    if (!membership || !membership->isAdmin())
        co_return QList<SupplierPurchase>{};
    co_return co_await repository->purchases(membership->businessId(), supplierId);
}

} // namespace

const Provider<std::shared_ptr<SupplierRepository>> supplierRepositoryProvider{
    "supplierRepository",
    [](Ref& ref) { return std::make_shared<SupplierRepository>(*ref.watch(backendProvider)); }};

const FutureProvider<QList<Supplier>> suppliersProvider{"suppliers", readSuppliers, Lifetime::autoDispose};

const Family<FutureProvider<QList<SupplierPurchase>>, QString> supplierPurchasesProvider{
    "supplierPurchases", [](Ref& ref, const QString& supplierId) { return readPurchases(ref, supplierId); },
    Lifetime::autoDispose};

} // namespace verallo

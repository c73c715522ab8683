#include "features/products/data/products_providers.h"

#include "features/products/data/product_mirror.h"

#include "core/backend/backend_client.h"
#include "core/backend/repeat_safe_write.h"
#include "core/database/app_database.h"
#include "core/errors.h"
#include "core/follow_business.h"
#include "core/logging/log.h"
#include "core/sync/sync_service.h"
#include "core/text/visible.h"
#include "features/products/data/product_keys.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <functional>

namespace verallo {

namespace {

constexpr Millis kCategoriesLimit{15000};
constexpr Millis kCostMethodLimit{6000};

const QString kAverage = QStringLiteral("average");
const QString kLast = QStringLiteral("last");

QString currentUser(Ref& ref) {
    return ref.watch(currentUserIdProvider).value_or(QString());
}

const StreamProvider<QList<SharedProductRow>> localRowsProvider{
    "products.localRows", [](Ref& ref, StreamSink<QList<SharedProductRow>> sink) {
        followBusiness<QList<SharedProductRow>>(ref, sink, std::nullopt,
                                                [](AppDatabase& db, const QString& business, const QString&) {
                                                    return ProductMirror(db).watch(business);
                                                });
    }};

const StreamProvider<QList<OutboxOp>> stockOpsProvider{
    "products.stockOps", [](Ref& ref, StreamSink<QList<OutboxOp>> sink) {
        followBusiness<QList<OutboxOp>>(ref, sink, currentUser(ref),
                                        [](AppDatabase& db, const QString& business, const QString& user) {
                                            return ProductMirror(db).watchStockOps(business, user);
                                        });
    }};

QList<ProductCategory> decodeCategories(const Json& list) {
    if (!list.is_array())
        throw FormatException(QStringLiteral("Categories must be a list"));
    QList<ProductCategory> categories;
    for (const Json& element : list)
        categories.append(ProductCategory::fromJson(element));
    return categories;
}

QCoro::Task<QList<ProductCategory>> buildCategories(Ref& ref) {
    std::shared_ptr<AppDatabase> db = ref.watch(databaseProvider);
    BackendClient* backend = ref.watch(backendProvider);
    const std::optional<Membership> membership = co_await ref.watchFuture(membershipProvider);
    if (!membership)
        co_return QList<ProductCategory>{};
    const QString business = membership->businessId();
    const QString key = kv::categories(business).name();
    std::optional<QList<ProductCategory>> fresh;
    try {
        ApiQuery query = backend->from(QStringLiteral("categories")).select(QStringLiteral("id, name"));
        query.eq(QStringLiteral("business_id"), sstr(business)).order(QStringLiteral("name"));
        const std::vector<Json> rows = co_await query.timeout(kCategoriesLimit);
        const Json answer(rows);
        fresh = decodeCategories(answer);
        // A copy for offline use: no wait for the disk.
        co_await db->setValue(key, qstr(answer.dump()), Durability::Light);
    } catch (...) {
        // Offline, slow or refused: the copy answers below.
        qCInfo(lcNetwork).noquote() << "categories not fetched:" << errorLogText(std::current_exception());
    }
    if (fresh)
        co_return *fresh;
    try {
        const std::optional<QString> stored = co_await db->getValue(key);
        if (stored)
            co_return decodeCategories(Json::parse(sstr(*stored)));
    } catch (...) {
        // No usable copy: no categories rather than no product screen.
        qCWarning(lcDatabase).noquote()
            << "categories copy unreadable:" << errorLogText(std::current_exception());
    }
    co_return QList<ProductCategory>{};
}

QString methodOf(const Json& settings) {
    if (settings.is_object() && settings.value("cost_method", Json(nullptr)) == "last")
        return kLast;
    return kAverage;
}

QCoro::Task<QString> buildCostMethod(Ref& ref) {
    std::shared_ptr<AppDatabase> db = ref.watch(databaseProvider);
    BackendClient* backend = ref.watch(backendProvider);
    const std::optional<Membership> membership = co_await ref.watchFuture(membershipProvider);
    if (!membership)
        co_return kAverage;
    const QString key = kv::costMethod(membership->businessId()).name();
    std::optional<QString> method;
    try {
        ApiQuery query = backend->from(QStringLiteral("businesses")).select(QStringLiteral("settings"));
        query.eq(QStringLiteral("id"), sstr(membership->businessId()));
        const Json row = co_await query.single().timeout(kCostMethodLimit);
        method = methodOf(row.value("settings", Json(nullptr)));
        co_await db->setValue(key, *method);
    } catch (...) {
        // Offline or refused: the stored choice answers below.
        qCInfo(lcNetwork).noquote() << "cost method not fetched:" << errorLogText(std::current_exception());
    }
    if (method)
        co_return *method;
    try {
        const std::optional<QString> stored = co_await db->getValue(key);
        if (stored == kLast)
            co_return kLast;
    } catch (...) {
        // The average is the method a business starts with.
        qCWarning(lcDatabase).noquote()
            << "cost method copy unreadable:" << errorLogText(std::current_exception());
    }
    co_return kAverage;
}

QCoro::Task<std::map<QString, Decimal>> buildCosts(Ref& ref) {
    std::shared_ptr<ProductRepository> repository = ref.watch(productRepositoryProvider);
    const std::optional<Membership> membership = co_await ref.watchFuture(membershipProvider);
    if (!membership || membership->role() != QLatin1String("admin"))
        co_return std::map<QString, Decimal>{};
    co_return co_await repository->costs(membership->businessId());
}

QCoro::Task<std::map<QString, ProductFx>> buildFx(Ref& ref) {
    std::shared_ptr<ProductRepository> repository = ref.watch(productRepositoryProvider);
    const std::optional<Membership> membership = co_await ref.watchFuture(membershipProvider);
    if (!membership || !membership->isAdmin())
        co_return std::map<QString, ProductFx>{};
    co_return co_await repository->fxList(membership->businessId());
}

// What the unsent operations still take from each product's stock. A row that only moves on its way (pending,
// being sent, sent) changes no figure: the product list is not rebuilt for it.
const Provider<PendingQuantities> pendingQuantitiesProvider{
    "products.pendingQuantities", [](Ref& ref) {
        // A failed or reloading operations stream keeps its last list, so stock figures stay usable.
        const std::optional<QList<OutboxOp>> ops = ref.watch(stockOpsProvider).valueOrNull();
        return ProductMirror::pendingQuantities(ops.value_or(QList<OutboxOp>{}));
    }};

// A product list and what it was built with: the next one takes its unchanged products from it.
struct BuiltProducts {
    QList<Product> products;
    PendingQuantities pending;
    std::optional<TiersByProduct> tiers;
    // The position of each id in `products`, once it was needed; kept while the places do not move.
    std::shared_ptr<const QHash<QString, qsizetype>> positions;
};

// The ids whose entry differs between two maps ordered by id, each once, in order.
template <typename Map> void differingIds(const Map& a, const Map& b, QStringList& out) {
    auto first = a.cbegin();
    auto second = b.cbegin();
    while (first != a.cend() || second != b.cend()) {
        if (second == b.cend() || (first != a.cend() && first->first < second->first)) {
            out << (first++)->first;
        } else if (first == a.cend() || second->first < first->first) {
            out << (second++)->first;
        } else {
            if (!(first->second == second->second))
                out << first->first;
            ++first;
            ++second;
        }
    }
}

// The products of `rows`, each taken from `previous` (the list built before) where its row is the same shared
// one and its pending quantity and tiers are as they were: after a sale two products of thousands are made
// again, and every screen skips the others by their shared data. A product taken is never read, only its
// address compared: which pending quantities and tiers changed is worked out from the maps, and their rows
// found by id once (in a shop of thousands, reading each product's id was most of the build).
BuiltProducts productsOf(const QList<SharedProductRow>& rows, PendingQuantities pending,
                         std::optional<TiersByProduct> tiers, const BuiltProducts& previous) {
    const QList<Product>& before = previous.products;
    QStringList touchedIds;
    differingIds(previous.pending.quantities, pending.quantities, touchedIds);
    static const TiersByProduct noTiers;
    differingIds(previous.tiers ? *previous.tiers : noTiers, tiers ? *tiers : noTiers, touchedIds);
    std::shared_ptr<const QHash<QString, qsizetype>> positions = previous.positions;
    QSet<const LocalProduct*> touched;
    if (!touchedIds.isEmpty() && !before.isEmpty()) {
        if (!positions) {
            auto byId = std::make_shared<QHash<QString, qsizetype>>();
            byId->reserve(before.size());
            for (qsizetype at = 0; at < before.size(); ++at)
                byId->insert(before[at].id(), at);
            positions = std::move(byId);
        }
        for (const QString& id : std::as_const(touchedIds))
            if (const auto at = positions->constFind(id); at != positions->constEnd())
                touched.insert(before[*at].sharedRow().get());
    }
    // Where each row was before: lists move little between two changes, so the place of the last row found
    // (shifted by what was inserted or removed) is looked at first, the table only when that misses.
    QHash<const LocalProduct*, qsizetype> previousAt;
    qsizetype shift = 0;
    bool samePlaces = rows.size() == before.size();
    const auto find = [&](qsizetype at, const SharedProductRow& row) -> const Product* {
        if (before.isEmpty())
            return nullptr;
        const qsizetype guess = at + shift;
        if (guess >= 0 && guess < before.size()) {
            samePlaces = samePlaces && shift == 0;
            if (before[guess].sharedRow() == row)
                return &before[guess];
            // Changed where it stood: there is nothing to take, and the places around it hold.
            if (before[guess].id() == row->id)
                return nullptr;
        }
        samePlaces = false;
        if (previousAt.isEmpty()) {
            previousAt.reserve(before.size());
            for (qsizetype i = 0; i < before.size(); ++i)
                previousAt.insert(before[i].sharedRow().get(), i);
        }
        const auto found = previousAt.constFind(row.get());
        if (found == previousAt.constEnd())
            return nullptr;
        shift = *found - at;
        return &before[*found];
    };
    static const QList<PriceTier> none;
    QList<Product> products;
    products.reserve(rows.size());
    for (qsizetype at = 0; at < rows.size(); ++at) {
        const SharedProductRow& row = rows[at];
        if (const Product* was = find(at, row); was && !touched.contains(row.get())) {
            products.append(*was);
            continue;
        }
        const auto quantity = pending.quantities.find(row->id);
        const QList<PriceTier>* productTiers = &none;
        if (tiers) {
            if (auto found = tiers->find(row->id); found != tiers->end())
                productTiers = &found->second;
        }
        products.append(Product(row, quantity == pending.quantities.end() ? Decimal(0) : quantity->second,
                                *productTiers));
    }
    return BuiltProducts{std::move(products), std::move(pending), std::move(tiers),
                         samePlaces ? std::move(positions) : nullptr};
}

// What productsProvider built last, which the next build takes its unchanged products from.
const Provider<std::shared_ptr<BuiltProducts>> lastProductsProvider{
    "products.last", [](Ref&) { return std::make_shared<BuiltProducts>(); }};

AsyncValue<QList<Product>> buildProducts(Ref& ref) {
    const std::shared_ptr<BuiltProducts> last = ref.watch(lastProductsProvider);
    const AsyncValue<QList<SharedProductRow>> rows = ref.watch(localRowsProvider);
    if (rows.isLoading() || rows.hasError() || !rows.hasValue()) {
        // Another business or user may come next: nothing of this one is kept for it.
        *last = BuiltProducts();
        return rows.hasError() && !rows.isLoading() ? AsyncValue<QList<Product>>::error(rows.error())
                                                    : AsyncValue<QList<Product>>::loading();
    }
    *last = productsOf(*rows.valueOrNull(), ref.watch(pendingQuantitiesProvider),
                       ref.watch(priceTiersProvider).valueOrNull(), *last);
    return AsyncValue<QList<Product>>::data(last->products);
}

} // namespace

const Provider<std::shared_ptr<ProductRepository>> productRepositoryProvider{
    "productRepository", [](Ref& ref) {
        return std::make_shared<ProductRepository>(*ref.watch(backendProvider), ref.watch(databaseProvider),
                                                   ref.watch(syncServiceProvider));
    }};

const Provider<AsyncValue<QList<Product>>> productsProvider{"products", buildProducts};

QCoro::Task<QList<Product>> readProducts(std::shared_ptr<AppDatabase> db, QString businessId,
                                         QString userId) {
    ProductMirror mirror(*db);
    const QList<SharedProductRow> rows = co_await mirror.watch(businessId).first();
    const QList<OutboxOp> ops = co_await mirror.watchStockOps(businessId, userId).first();
    co_return productsOf(rows, ProductMirror::pendingQuantities(ops), std::nullopt, BuiltProducts()).products;
}

const StreamProvider<QList<OutboxOp>> unsyncedOpsProvider{
    "unsyncedOps", [](Ref& ref, StreamSink<QList<OutboxOp>> sink) {
        followBusiness<QList<OutboxOp>>(ref, sink, currentUser(ref),
                                        [](AppDatabase& db, const QString& business, const QString& user) {
                                            return db.watchUnsynced(business, user);
                                        });
    }};

const StreamProvider<TiersByProduct> priceTiersProvider{
    "priceTiers", [](Ref& ref, StreamSink<TiersByProduct> sink) {
        std::shared_ptr<AppDatabase> db = ref.watch(databaseProvider);
        auto subscription = std::make_shared<CancelHandle>(
            db->watchValue(kv::tiers.name())
                .listen(
                    [sink](const std::optional<KeyValue>& row) {
                        sink.add(parseTiers(row ? std::optional<QString>(row->value) : std::nullopt));
                    },
                    [sink](std::exception_ptr error) { sink.addError(error); }));
        ref.onDispose([subscription] { subscription->cancel(); });
    }};

const FutureProvider<QList<ProductCategory>> categoriesProvider{"categories", buildCategories};

const FutureProvider<std::map<QString, Decimal>> productCostsProvider{"productCosts", buildCosts};

const FutureProvider<std::map<QString, ProductFx>> productFxProvider{"productFx", buildFx};

const FutureProvider<QString> costMethodProvider{"costMethod", buildCostMethod};

QCoro::Task<> changeCostMethod(ProviderContainer& container, QString businessId, QString method) {
    ProviderContainer* scope = &container;
    std::shared_ptr<ProductRepository> repository = scope->read(productRepositoryProvider);
    std::shared_ptr<AppDatabase> db = scope->read(databaseProvider);
    co_await repository->setCostMethod(businessId, method);
    co_await db->setValue(kv::costMethod(businessId).name(), method);
    scope->invalidate(costMethodProvider);
}

QCoro::Task<QString> createCategory(ProviderContainer& container, QString name) {
    const std::optional<Membership> membership = co_await container.readFuture(membershipProvider);
    if (!membership)
        throw StateError(QStringLiteral("NO_MEMBERSHIP"));
    BackendClient* backend = container.read(backendProvider);
    const QString business = membership->businessId();
    const QString trimmed = name.trimmed();
    if (rendersAsNothing(trimmed))
        throw StateError(QStringLiteral("NAME_REQUIRED"));
    const auto send = [backend, business, trimmed]() -> QCoro::Task<QString> {
        const Json answer = co_await backend
                                ->rpc(QStringLiteral("create_category"),
                                      Json{{"p_business", sstr(business)}, {"p_name", sstr(trimmed)}})
                                .timeout(kCategoriesLimit);
        if (!answer.is_string())
            throw FormatException(QStringLiteral("create_category did not answer an id"));
        co_return qstr(answer.get<std::string>());
    };
    // A business has one category of a name (whatever its case): after a lost answer, one of that name is
    // the one just made.
    const auto find = [backend, business, trimmed]() -> QCoro::Task<std::optional<QString>> {
        ApiQuery query = backend->from(QStringLiteral("categories")).select(QStringLiteral("id, name"));
        query.eq(QStringLiteral("business_id"), sstr(business));
        const std::vector<Json> rows = co_await query.timeout(kCategoriesLimit);
        for (const ProductCategory& category : decodeCategories(Json(rows)))
            if (category.name.trimmed().compare(trimmed, Qt::CaseInsensitive) == 0)
                co_return category.id;
        co_return std::nullopt;
    };
    std::exception_ptr failure;
    QString id;
    try {
        id = co_await RepeatSafeWrite<QString>().run(send, find);
    } catch (...) {
        failure = std::current_exception();
    }
    container.invalidate(categoriesProvider);
    if (failure)
        std::rethrow_exception(failure);
    co_return id;
}

} // namespace verallo

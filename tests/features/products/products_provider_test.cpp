#include "core/database/db_fixture.h"

#include "core/providers.h"
#include "core/state/state.h"
#include "features/products/data/product_keys.h"
#include "features/products/data/product_mirror.h"
#include "features/products/data/products_providers.h"
#include "support/settle.h"

#include <QUuid>

#include <random>

namespace verallo::test {
namespace {

// The product list over a real mirror, outbox and tiers copy, for the business "b1" and the user "u1".
class ProductsProviderTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // The fixture owns the database; the container only borrows it.
        database = std::shared_ptr<AppDatabase>(&db(), [](AppDatabase*) {});
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            databaseProvider.overrideWithValue(database),
            currentUserIdProvider.overrideWithValue(std::optional<QString>(QStringLiteral("u1"))),
            membershipProvider.overrideWithValue(
                std::optional<Membership>(Membership(QStringLiteral("America/Havana"), QStringLiteral("b1"),
                                                     QStringLiteral("Bodega"), QStringLiteral("admin"))))});
        subscription = container->listen(productsProvider, [](const auto&) {});
    }

    void TearDown() override {
        settle(db(), {.container = container.get()});
        subscription = {};
        container->dispose();
        container.reset();
        DatabaseTest::TearDown();
    }

    // The list the provider holds once everything written has landed.
    QList<Product> listed() {
        settle(db(), {.container = container.get()});
        const AsyncValue<QList<Product>> value = container->read(productsProvider);
        EXPECT_TRUE(value.hasValue() && !value.isLoading());
        return value.valueOrNull().value_or(QList<Product>{});
    }

    // The list made from nothing: the mirror, the outbox and the tiers each read whole.
    QList<Product> readFresh() {
        const QList<SharedProductRow> rows = await(ProductMirror(db()).watch("b1").first());
        const PendingQuantities pending =
            ProductMirror::pendingQuantities(await(ProductMirror(db()).watchStockOps("b1", "u1").first()));
        const TiersByProduct tiers = parseTiers(await(db().getValue(kv::tiers.name())));
        QList<Product> products;
        for (const SharedProductRow& row : rows) {
            const auto quantity = pending.quantities.find(row->id);
            const auto productTiers = tiers.find(row->id);
            products.append(Product(*row,
                                    quantity == pending.quantities.end() ? Decimal(0) : quantity->second,
                                    productTiers == tiers.end() ? QList<PriceTier>{} : productTiers->second));
        }
        return products;
    }

    // The product `id` written whole again, changed by `change`.
    void edit(const QString& id, const std::function<void(LocalProduct&)>& change) {
        Query query;
        query.where = Col("id").eq(sqlText(id));
        const QList<LocalProduct> found = await(db().select(db().localProducts, query));
        ASSERT_EQ(found.size(), 1);
        LocalProduct row = found.front();
        change(row);
        await(upsertAll(db(), {LocalProductChanges::insert(
                                  row.id, row.businessId, row.name, row.unit, row.allowsFraction,
                                  row.priceCup, row.stockQuantity, row.minStock, row.isActive, row.updatedAt,
                                  row.sku, row.categoryId, row.imageUrl, row.showInCatalog, row.packSize)}));
    }

    std::shared_ptr<AppDatabase> database;
    std::unique_ptr<ProviderContainer> container;
    ProviderSubscription subscription;
};

QString saleOf(const QString& product, int quantity) {
    return QStringLiteral(R"({"p_business":"b1","p_items":[{"product_id":"%1","quantity":%2}]})")
        .arg(product)
        .arg(quantity);
}

// After every change the list is built from the one before, taking each product whose row, pending quantity
// and tiers are as they were: whatever changes, it must equal the list made from nothing, and the products
// that did not change must be the very ones of the list before (so the screens can skip them).
TEST_F(ProductsProviderTest, EachListBuiltFromTheOneBeforeIsTheOneAFreshReadGives) {
    const QString names[] = {QStringLiteral("Café"),  QStringLiteral("café"), QStringLiteral("Árbol"),
                             QStringLiteral("arroz"), QStringLiteral("Pan"),  QStringLiteral("Ñame")};
    std::mt19937 random(48);
    const auto pick = [&random](int count) {
        return std::uniform_int_distribution<int>(0, count - 1)(random);
    };
    QList<LocalProductChanges> seed;
    int nextId = 0;
    for (; nextId < 40; ++nextId)
        seed.append(product(QStringLiteral("p%1").arg(nextId), names[nextId % 6]));
    await(ProductMirror(db()).upsert(seed));
    QStringList ids;
    for (int i = 0; i < nextId; ++i)
        ids << QStringLiteral("p%1").arg(i);
    // Unsent sales by id, so one can be sent (it stops counting) later.
    QStringList unsent;
    Json tiers = Json::object();

    QList<Product> before = listed();
    ASSERT_EQ(before, readFresh());
    ASSERT_EQ(before.size(), 40);
    for (int round = 0; round < 150; ++round) {
        const int changes = 1 + pick(3);
        QString what;
        for (int change = 0; change < changes; ++change) {
            const QString id = ids.isEmpty() ? QString() : ids[pick(int(ids.size()))];
            const int kind = ids.isEmpty() ? 0 : pick(10);
            what += QString::number(kind) + QLatin1Char(' ');
            switch (kind) {
            case 0: {
                const QString added = QStringLiteral("p%1").arg(nextId++);
                await(ProductMirror(db()).upsert({product(added, names[pick(6)])}));
                ids << added;
                break;
            }
            case 1: {
                const QString name = names[pick(6)] + (pick(2) ? QString() : QStringLiteral(" grande"));
                edit(id, [&](LocalProduct& row) { row.name = name; });
                break;
            }
            case 2: {
                const int price = 10 + pick(3), stock = pick(4);
                edit(id, [&](LocalProduct& row) {
                    row.priceCup = Decimal(price);
                    row.stockQuantity = Decimal(stock);
                });
                break;
            }
            case 3:
                await(ProductMirror(db()).remove(id));
                ids.removeOne(id);
                break;
            case 4: {
                const QString op = QUuid::createUuid().toString(QUuid::WithoutBraces);
                await(db().enqueue(OutboxOpChanges::insert(
                    op, "b1", "u1", "create_sale", saleOf(id, 1 + pick(3)), m_clock.now(), m_clock.now())));
                unsent << op;
                break;
            }
            case 5:
                if (!unsent.isEmpty()) {
                    OutboxOpChanges failed;
                    failed.status = OutboxStatus::Failed;
                    await(db().updateOp(unsent.takeAt(pick(int(unsent.size()))), failed));
                }
                break;
            case 6:
                if (pick(3) == 0)
                    tiers.erase(sstr(id));
                else
                    tiers[sstr(id)] = Json::array({Json::array({2 + pick(3), "9.5"})});
                await(db().setValue(kv::tiers.name(), qstr(tiers.dump())));
                break;
            case 7:
                // Written again as it stands, as a refresh that asks for a little more does.
                edit(id, [](LocalProduct&) {});
                break;
            case 8:
                // Another business's product: nothing of b1's list changes.
                await(ProductMirror(db()).upsert(
                    {product(QStringLiteral("x%1").arg(pick(5)), names[pick(6)], "b2")}));
                break;
            default: {
                const bool active = pick(2) == 0;
                const int minimum = pick(3);
                edit(id, [&](LocalProduct& row) {
                    row.isActive = active;
                    row.minStock = Decimal(minimum);
                });
                break;
            }
            }
        }
        const QList<Product> now = listed();
        ASSERT_EQ(now, readFresh()) << "round " << round << ", changes " << qPrintable(what);
        for (const Product& product : now)
            for (const Product& was : before)
                if (was.id() == product.id() && was == product)
                    ASSERT_TRUE(was.sharesDataWith(product))
                        << "round " << round << ", changes " << qPrintable(what) << ": "
                        << qPrintable(product.id()) << " was made again";
        before = now;
    }
}

} // namespace
} // namespace verallo::test

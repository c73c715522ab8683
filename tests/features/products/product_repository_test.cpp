/*
 * Runs ProductRepository and the product providers against a local database, an outbox and a
 * scripted server. A new product or a stock change is first queued as an operation, and the call
 * then waits a limited time for a sync pass to send it; it ends up sent, still queued, or refused
 * with the server's text. The product list combines the mirror with the operations the mirror does
 * not yet reflect, so tests use productsWhen to wait until a change shows. goOffline and
 * clearFaults cut and restore the connection, and membership() comes before the repository calls,
 * which need a business the user belongs to.
 */
#include "products_fixture.h"

#include "features/products/data/product_keys.h"

using namespace verallo;
using namespace verallo::test;

namespace {

// Pack size, SKU, description and category stay unset, so that the tests can see how a missing
// value is sent.
ProductRepository::NewProduct galletas(const QString& business) {
    ProductRepository::NewProduct product;
    product.businessId = business;
    product.name = QStringLiteral("Galletas de soda");
    product.priceCup = Decimal(120);
    product.costCup = Decimal(80);
    product.initialStock = Decimal(12);
    product.minStock = Decimal(3);
    product.unit = QStringLiteral("paquete");
    return product;
}

Json payloadOf(const OutboxOp& op) {
    return Json::parse(sstr(op.payload));
}

// Returns the first match, or nothing. Some callers use the result without checking it, so they
// must have queued that kind before.
std::optional<OutboxOp> opOfKind(const QList<OutboxOp>& ops, const QString& kind) {
    for (const OutboxOp& op : ops)
        if (op.kind == kind)
            return op;
    return std::nullopt;
}

} // namespace

TEST_F(ProductsTest, ProductCreatedOfflineShowsAtOnceAndKeepsItsIdWhenSent) {
    membership();
    goOffline();
    const QString id = await(repository->create(galletas(business())));

    // The list is rebuilt after the write and not during it, so the test waits for the product to
    // appear.
    const QList<Product> listed =
        productsWhen([&](const QList<Product>& products) { return find(products, id).has_value(); });
    EXPECT_EQ(find(listed, id)->availableStock(), Decimal(12));
    EXPECT_EQ(find(listed, id)->name(), QStringLiteral("Galletas de soda"));

    const QList<OutboxOp> ops = outbox();
    ASSERT_EQ(ops.size(), 1);
    // One id names the product, its operation and p_id. That is how findOp(id) can follow the
    // product later, and why sending it does not create a second product in the list.
    EXPECT_EQ(ops[0].id, id);
    EXPECT_EQ(ops[0].kind, QStringLiteral("create_product"));
    EXPECT_EQ(ops[0].status, OutboxStatus::Pending);
    const Json payload = payloadOf(ops[0]);
    EXPECT_EQ(payload["p_id"], sstr(id));
    // An unset pack size is left out of the payload, while the other unset fields are sent as
    // null. Amounts travel as text, so no decimal is rounded on the way.
    EXPECT_FALSE(payload.contains("p_pack_size"));
    EXPECT_TRUE(payload["p_sku"].is_null());
    EXPECT_TRUE(payload["p_description"].is_null());
    EXPECT_TRUE(payload["p_category_id"].is_null());
    EXPECT_EQ(payload["p_initial_stock"], "12");

    backend.clearFaults();
    await(sync->run(business(), true).task());
    EXPECT_EQ(await(db->findOp(id))->status, OutboxStatus::Synced);
    const Json& server = backend.table(QStringLiteral("products")).back();
    EXPECT_EQ(server["id"], sstr(id));
    EXPECT_EQ(server["stock_quantity"], 12);
    const QList<Product> after = productsWhen([&](const QList<Product>& products) {
        return find(products, id).has_value() && !products.isEmpty();
    });
    // Still 12, not 24: once the server has the product, its initial stock must not be counted a
    // second time.
    EXPECT_EQ(find(after, id)->availableStock(), Decimal(12));
}

TEST_F(ProductsTest, CreateOnlineReturnsTheIdTheServerKeeps) {
    membership();
    ProductRepository::NewProduct product = galletas(business());
    product.packSize = Decimal(24);
    product.sku = QStringLiteral("750100000099");
    const QString id = await(repository->create(product));
    EXPECT_EQ(await(db->findOp(id))->status, OutboxStatus::Synced);
    EXPECT_EQ(backend.table(QStringLiteral("products")).back()["id"], sstr(id));
    // A pack size that is set does go into the payload, as text like the other amounts.
    EXPECT_EQ(payloadOf(*await(db->findOp(id)))["p_pack_size"], "24");
}

// Products made together (the first-run samples) wait for the server once: one pass sends them all, in the
// order given, each under the id it was listed with.
TEST_F(ProductsTest, CreateAllSendsEveryProductInOnePass) {
    membership();
    QList<ProductRepository::NewProduct> made;
    for (const char* name : {"Galletas de soda", "Café molido", "Refresco de cola"}) {
        // The business inside each product is deliberately wrong, to show that the argument of
        // createAll decides.
        ProductRepository::NewProduct product =
            galletas(QStringLiteral("ignored: the call names the business"));
        product.name = QString::fromUtf8(name);
        made.append(product);
    }
    // Drops the requests made so far, so the single read counted below belongs to this call.
    backend.clearLog();
    const QList<std::optional<QString>> ids = await(repository->createAll(business(), made));
    ASSERT_EQ(ids.size(), 3);
    const Json& products = backend.table(QStringLiteral("products"));
    ASSERT_GE(products.size(), 3u);
    for (qsizetype i = 0; i < ids.size(); ++i) {
        ASSERT_TRUE(ids[i].has_value());
        EXPECT_EQ(await(db->findOp(*ids[i]))->status, OutboxStatus::Synced);
        // The server appends new rows, so the last three are these products in the order given:
        // with 10 rows they are at 7, 8 and 9. The size check above keeps the unsigned subtraction
        // from wrapping.
        const Json& server = products[products.size() - 3 + size_t(i)];
        EXPECT_EQ(server["id"], sstr(*ids[i]));
        EXPECT_EQ(server["name"], sstr(made[i].name));
        EXPECT_EQ(server["business_id"], sstr(business()));
    }
    EXPECT_EQ(calls("create_product"), 3);
    // A pass ends by reading the products again: one pass, one read.
    EXPECT_EQ(backend.count(QStringLiteral("GET"), QStringLiteral("/rest/v1/products")), 1);
}

// A refused product is told apart from the others, which are still created; offline they all wait queued.
TEST_F(ProductsTest, CreateAllTellsRefusedProductsAndQueuesWhatCannotBeSentYet) {
    membership();
    goOffline();
    // The answer holds one entry per product: an id when it was created or is queued, and nothing
    // when it was refused.
    const QList<std::optional<QString>> queued =
        await(repository->createAll(business(), {galletas(business()), galletas(business())}));
    ASSERT_EQ(queued.size(), 2);
    EXPECT_TRUE(queued[0] && queued[1]);
    EXPECT_EQ(outbox().size(), 2);
    for (const OutboxOp& op : outbox())
        EXPECT_EQ(op.status, OutboxStatus::Pending);

    // The two queued products are sent before the fault is added, so that only the new one meets
    // the refusal.
    backend.clearFaults();
    await(sync->run(business(), true).task());
    // A 400 with an error code is a final answer about the product, unlike a lost connection,
    // after which it would stay queued.
    backend.addFault(QStringLiteral("POST"), rpcPath(QStringLiteral("create_product")),
                     Fault::answer(400, Json{{"message", "NOT_ALLOWED"}, {"code", "P0001"}}));
    const QList<std::optional<QString>> refused =
        await(repository->createAll(business(), {galletas(business())}));
    ASSERT_EQ(refused.size(), 1);
    EXPECT_FALSE(refused[0].has_value());

    EXPECT_THROW(await(repository->createAll(QStringLiteral("not-my-business"), {galletas(business())})),
                 StateError);
    // Operations stay in the table after they are finished: two sent and one refused make three. A
    // fourth would mean that the foreign business got through.
    EXPECT_EQ(outbox().size(), 3) << "nothing queued for a business the user is not a member of";
}

TEST_F(ProductsTest, CreateWritesNothingForSomebodyWhoCannotQueueIt) {
    membership();
    struct Case {
        const char* name;
        std::function<void()> prepare;
        QString business;
        const char* error;
    };
    // Signing out comes last because it is not undone between cases. business() is read while the
    // list is built, when the user is still signed in.
    const std::vector<Case> cases{
        {"another business", [] {}, QStringLiteral("not-my-business"), "NOT_A_MEMBER"},
        {"signed out", [this] { await(client->auth().signOut()); }, business(), "NOT_SIGNED_IN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        try {
            await(repository->create(galletas(c.business)));
            ADD_FAILURE() << "created";
        } catch (const StateError& e) {
            EXPECT_TRUE(e.toString().contains(QLatin1String(c.error))) << e.toString().toStdString();
        }
        // The refusal has to come before the first write: neither a listed product nor an
        // operation may be left behind.
        EXPECT_TRUE(await(db->select(db->localProducts)).isEmpty());
        EXPECT_TRUE(outbox().isEmpty());
    }
}

// The optimistic product and its queued operation are one write: when queueing fails, no product is left
// listed with nothing to send it.
TEST_F(ProductsTest, CreateLeavesNoProductWhenQueueingFails) {
    membership();
    // The trigger blocks inserts into outbox_ops only, so the product row itself can still be
    // written. It can be absent afterwards only if both writes share a transaction or the row is
    // never reached.
    await(db->run<int>([](Executor& ex) {
        return ex.execute(QStringLiteral("CREATE TRIGGER refuse_ops BEFORE INSERT ON outbox_ops "
                                         "BEGIN SELECT RAISE(ABORT, 'disk full'); END"),
                          {}, {});
    }));
    EXPECT_THROW(await(repository->create(galletas(business()))), DatabaseException);
    EXPECT_TRUE(await(db->select(db->localProducts)).isEmpty());
    EXPECT_TRUE(outbox().isEmpty());
}

TEST_F(ProductsTest, AvailableStockCountsEveryUnsentOperation) {
    membership();
    // A first pass fills the mirror with the server's products.
    await(sync->run(business(), true).task());
    const QString arroz = productId(3); // stock 25, min 5
    productsWhen([&](const QList<Product>& products) { return find(products, arroz).has_value(); });
    goOffline();

    queueSale(QStringLiteral("sale-1"), arroz, "7.5");
    // False means queued and not yet confirmed. The unit cost is left unknown here, which differs
    // from a cost of zero.
    EXPECT_FALSE(await(repository->registerEntry(business(), arroz, Decimal(4), std::nullopt, QString())));
    // The line names a currency but no cost, so the payload checked below must leave the currency
    // out instead of sending half a cost.
    EXPECT_FALSE(await(repository->receiveGoods(
        business(),
        {GoodsLine{arroz, Decimal(3), std::nullopt, std::nullopt, QStringLiteral("USD"), Decimal(2)}},
        QStringLiteral("receipt-1"))));
    // adjust takes a signed change: 2 units found, then 1 unit lost.
    EXPECT_FALSE(await(repository->adjust(business(), arroz, Decimal(2), QStringLiteral("adjustment"),
                                          QStringLiteral("Sobraban 2"))));
    EXPECT_FALSE(await(repository->adjust(business(), arroz, Decimal(-1), QStringLiteral("loss"), {})));

    // 25 - 7.5 + 4 + 3 + 2 - 1
    const QList<Product> products = productsWhen([&](const QList<Product>& list) {
        auto product = find(list, arroz);
        // pending() counts what is on its way out, so entries make it negative: 7.5 - 4 - 3 - 2 +
        // 1 = -0.5. The available stock is the mirror's 25 minus that, 25.5.
        return product && product->pending() == Decimal::parse("-0.5");
    });
    EXPECT_EQ(find(products, arroz)->availableStock(), Decimal::parse("25.5"));

    const QList<OutboxOp> ops = outbox();
    const Json entry = payloadOf(*opOfKind(ops, QStringLiteral("register_stock_entry")));
    EXPECT_TRUE(entry["p_unit_cost_cup"].is_null());
    // The operation's own id is its idempotency key, so a repeated send can be recognised by the
    // server.
    EXPECT_EQ(entry["p_idempotency_key"], sstr(opOfKind(ops, QStringLiteral("register_stock_entry"))->id));
    const Json line = payloadOf(*opOfKind(ops, QStringLiteral("receive_goods")))["p_items"][0];
    EXPECT_TRUE(line["unit_cost_cup"].is_null());
    EXPECT_FALSE(line.contains("cost_currency"));
    EXPECT_FALSE(line.contains("cost_amount"));

    // Sent, the operations move the server's stock and stop counting once the mirror is refreshed.
    backend.clearFaults();
    await(sync->run(business(), true).task());
    EXPECT_EQ(serverProduct(3)["stock_quantity"], Json::parse("25.5"));
    // The next refresh, a moment later, brings the mirror past them.
    clock.advance(std::chrono::seconds(10));
    await(sync->run(business(), true).task());
    // Pending goes to zero while the available stock stays the same. If the sent operations still
    // counted on top of the refreshed stock, the result would be 26.
    const QList<Product> synced = productsWhen([&](const QList<Product>& list) {
        auto product = find(list, arroz);
        return product && product->pending() == Decimal(0);
    });
    EXPECT_EQ(find(synced, arroz)->availableStock(), Decimal::parse("25.5"));
}

// The product list is built again when what the unsent operations take from the stock changes, not at each
// step of a row on its way to the server: in a shop of thousands every rebuild is felt at the counter.
TEST_F(ProductsTest, TheListIsRebuiltForAStockChangeNotForARowOnItsWay) {
    membership();
    await(sync->run(business(), true).task());
    const QString arroz = productId(3);
    productsWhen([&](const QList<Product>& products) { return find(products, arroz).has_value(); });
    int rebuilt = 0;
    // The subscription object has to be kept, since it holds the listener that counts. It starts
    // after the first load, which is therefore not counted.
    const ProviderSubscription counting = container->listen(productsProvider, [&](const auto&) { ++rebuilt; });
    goOffline();

    const QString sale = queueSale(QStringLiteral("sale-1"), arroz, "2");
    productsWhen([&](const QList<Product>& list) {
        auto product = find(list, arroz);
        return product && product->pending() == Decimal(2);
    });
    // How many rebuilds a sale takes is left open; at least one is needed, and this number is the
    // reference for the steps that follow.
    const int afterSale = rebuilt;
    EXPECT_GE(afterSale, 1);

    // Claimed, then answered: the same 2 units are still on their way until a refresh sees them.
    ASSERT_TRUE(await(db->claimOp(sale)));
    // Lets everything the claim has set off finish, so that a late rebuild would still be counted.
    settle(*db, {.container = container.get()});
    // The answer is written into the database directly, with no sync pass. The mirror is therefore
    // not refreshed, and the 2 units must stay pending although the operation is Synced.
    OutboxOpChanges answered;
    answered.status = OutboxStatus::Synced;
    answered.result = QStringLiteral("{}");
    await(db->updateOp(sale, answered));
    settle(*db, {.container = container.get()});
    EXPECT_EQ(rebuilt, afterSale);
    const QList<Product> products = productsWhen([](const QList<Product>&) { return true; });
    EXPECT_EQ(find(products, arroz)->pending(), Decimal(2));
}

TEST_F(ProductsTest, RefusedOperationRaisesTheServersText) {
    membership();
    try {
        // While online, a refusal comes out of the call as an exception. False is kept for
        // operations that are still waiting.
        await(repository->registerEntry(business(), QStringLiteral("no-such-product"), Decimal(1), Decimal(5),
                                        QString()));
        ADD_FAILURE() << "accepted";
    } catch (const StateError& e) {
        EXPECT_TRUE(e.toString().contains(QLatin1String("PRODUCT_NOT_FOUND"))) << e.toString().toStdString();
    }
}

TEST_F(ProductsTest, UpdateSendsOnlyProductColumns) {
    membership();
    const QString id = productId(0);
    // business_id and stock_quantity are dropped before sending, as p_fields shows below, so an
    // edit can neither move a product to another business nor overwrite its stock.
    await(repository->update(
        business(), id, Json{{"name", "Refresco"}, {"business_id", "elsewhere"}, {"stock_quantity", 999}}));
    EXPECT_EQ(serverProduct(0)["name"], "Refresco");
    EXPECT_EQ(serverProduct(0)["business_id"], sstr(business()));
    EXPECT_EQ(serverProduct(0)["stock_quantity"], 48);
    // Takes the last request in the log, so update() must not send anything after its own call.
    const Json sent = backend.requests().back().json();
    EXPECT_EQ(sent["p_fields"], (Json{{"name", "Refresco"}}));
    EXPECT_FALSE(sent.contains("p_confirm_below_cost"));

    // A price of 1 is far below this product's cost of 126. The server refuses it until the call
    // repeats it with the confirmation flag, which is otherwise left out of the request.
    EXPECT_THROW(await(repository->update(business(), id, Json{{"price_cup", "1"}})), PostgrestException);
    await(repository->update(business(), id, Json{{"price_cup", "1"}}, true));
    EXPECT_EQ(serverProduct(0)["price_cup"], 1);
}

TEST_F(ProductsTest, AdminReadsAndWrites) {
    membership();
    const QString id = productId(0);
    // A product without a cost stays in the map, with a cost of 0.
    serverProduct(1)["cost_cup"] = nullptr;
    const std::map<QString, Decimal> costs = await(repository->costs(business()));
    EXPECT_EQ(costs.at(id), Decimal(126));
    EXPECT_EQ(costs.at(productId(1)), Decimal(0));

    // The argument order differs from ProductFx: the call puts each amount after its currency, the
    // struct lists both currencies and then both amounts. The second currency has no amount, and
    // that survives the round trip.
    await(repository->setFx(business(), id, "USD", Decimal::parse("1.5"), "USD", std::nullopt));
    const std::map<QString, ProductFx> fx = await(repository->fxList(business()));
    EXPECT_EQ(fx.at(id), (ProductFx{"USD", "USD", Decimal::parse("1.5"), std::nullopt}));

    await(repository->setCostMethod(business(), QStringLiteral("last")));
    EXPECT_EQ(backend.table("businesses")[0]["settings"]["cost_method"], "last");

    const QList<CostEntry> history = await(repository->costHistory(business(), id));
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].costCurrency, QStringLiteral("CUP"));
    // With no foreign cost recorded, the entry is in CUP and its amount equals the unit cost.
    EXPECT_EQ(history[0].costAmount, history[0].unitCostCup);
    EXPECT_EQ(history[0].source, QStringLiteral("initial"));
}

TEST_F(ProductsTest, MovementsNewestFirstAtMost200) {
    membership();
    const QString id = productId(0);
    Json& movements = backend.table(QStringLiteral("inventory_movements"));
    // Each row is a minute newer than the one before, so the last one added, i = 209, is the
    // newest and must come first. With more rows than the limit, the oldest are the ones left out.
    for (int i = 0; i < 210; ++i)
        movements.push_back(Json{{"business_id", sstr(business())},
                                 {"product_id", sstr(id)},
                                 {"movement_type", i == 209 ? "transfer" : "sale"},
                                 {"quantity_delta", -1},
                                 {"stock_after", 47 - i},
                                 {"notes", nullptr},
                                 {"created_by", nullptr},
                                 {"created_at", sstr(QDateTime(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC)
                                                         .addSecs(60 * i)
                                                         .toString(Qt::ISODateWithMs))}});
    const QList<Movement> list = await(repository->movements(business(), id));
    ASSERT_EQ(list.size(), 200);
    // A movement type without a label of its own is shown as it stands, while "sale" gets its
    // Spanish label.
    EXPECT_EQ(list[0].label(), QStringLiteral("transfer"));
    EXPECT_EQ(list[1].label(), QStringLiteral("Venta"));
    EXPECT_GT(list[0].createdAt, list[1].createdAt);
}

TEST_F(ProductsTest, SellerSeesNoCostsAndTheServerRefusesThem) {
    // The role is changed before membership() reads it; afterwards the owner's rights might
    // already be loaded.
    for (Json& member : backend.table(QStringLiteral("business_members")))
        member["role"] = "seller";
    membership();
    // For a seller the providers answer with nothing and do not ask the server. The count must be
    // checked before the direct calls below, which do reach it.
    EXPECT_TRUE(await(container->readFuture(productCostsProvider).task()).empty());
    EXPECT_TRUE(await(container->readFuture(productFxProvider).task()).empty());
    EXPECT_EQ(backend.count("POST", rpcPath("admin_product_costs")), 0);
    EXPECT_THROW(await(repository->costs(business())), PostgrestException);
    EXPECT_THROW(await(repository->fxList(business())), PostgrestException);
}

TEST_F(ProductsTest, CategoriesAndCostMethodComeFromTheirCopiesOffline) {
    membership();
    // This first read also leaves the local copy that the offline part depends on.
    const QList<ProductCategory> online = await(container->readFuture(categoriesProvider).task());
    ASSERT_EQ(online.size(), 3);
    EXPECT_EQ(online[0].name, QStringLiteral("Alimentos"));
    backend.table("businesses")[0]["settings"] = Json{{"cost_method", "last"}};
    EXPECT_EQ(await(container->readFuture(costMethodProvider).task()), QStringLiteral("last"));

    backend.addFault("GET", "/rest/v1/categories", Fault::answer(503, Json{{"message", "down"}}));
    backend.addFault("GET", "/rest/v1/businesses", Fault::answer(503, Json{{"message", "down"}}));
    // The providers would go on giving the value they hold. Invalidating them forces a new read,
    // which meets the 503 and has to fall back on the copy.
    container->invalidate(categoriesProvider);
    container->invalidate(costMethodProvider);
    EXPECT_EQ(await(container->readFuture(categoriesProvider).task()), online);
    EXPECT_EQ(await(container->readFuture(costMethodProvider).task()), QStringLiteral("last"));

    // No copy at all: empty and the default.
    await(db->wipeAll());
    // The faults are still in place, so neither the server nor a copy can answer now.
    container->invalidate(categoriesProvider);
    container->invalidate(costMethodProvider);
    EXPECT_TRUE(await(container->readFuture(categoriesProvider).task()).isEmpty());
    EXPECT_EQ(await(container->readFuture(costMethodProvider).task()), QStringLiteral("average"));
}

TEST_F(ProductsTest, CostMethodIsLastOnlyWhenSettingsSaySo) {
    membership();
    // Missing settings, an empty object and "LAST" in capitals all give the average: the value is
    // compared exactly, and whatever is not "last" falls back.
    for (const Json& settings :
         {Json(nullptr), Json{{"cost_method", "average"}}, Json{{"cost_method", "LAST"}}, Json::object()}) {
        backend.table("businesses")[0]["settings"] = settings;
        container->invalidate(costMethodProvider);
        EXPECT_EQ(await(container->readFuture(costMethodProvider).task()), QStringLiteral("average"))
            << settings.dump();
    }
}

TEST_F(ProductsTest, CreateCategoryRefreshesTheListAndRefusesDuplicates) {
    membership();
    // Loads the list first, so that there is an old value which createCategory has to replace.
    await(container->readFuture(categoriesProvider).task());
    const QString id = await(createCategory(*container, QStringLiteral("  Dulces ")));
    EXPECT_FALSE(id.isEmpty());
    // The test invalidates nothing itself: the new category shows only if createCategory refreshed
    // the provider. The blanks around the name are gone as well.
    const QList<ProductCategory> categories = await(container->readFuture(categoriesProvider).task());
    EXPECT_TRUE(categories.contains(ProductCategory{id, QStringLiteral("Dulces")}));
    try {
        // Only the capital letter differs, and that is enough to count as a duplicate. 23505 is
        // PostgreSQL's code for a unique violation.
        await(createCategory(*container, QStringLiteral("dulces")));
        ADD_FAILURE() << "duplicate accepted";
    } catch (const PostgrestException& e) {
        EXPECT_EQ(e.code(), QStringLiteral("23505"));
    }
}

TEST_F(ProductsTest, WithoutMembershipEverythingIsEmpty) {
    // The rows are removed before anything reads the membership, so the providers never see one.
    // They must then give empty values or the default, and not fail.
    backend.table(QStringLiteral("business_members")).clear();
    EXPECT_EQ(await(container->readFuture(membershipProvider).task()), std::nullopt);
    EXPECT_TRUE(productsWhen([](const QList<Product>&) { return true; }).isEmpty());
    EXPECT_TRUE(await(container->readFuture(unsyncedOpsProvider).task()).isEmpty());
    EXPECT_TRUE(await(container->readFuture(categoriesProvider).task()).isEmpty());
    EXPECT_TRUE(await(container->readFuture(productCostsProvider).task()).empty());
    EXPECT_TRUE(await(container->readFuture(productFxProvider).task()).empty());
    EXPECT_EQ(await(container->readFuture(costMethodProvider).task()), QStringLiteral("average"));
}

TEST_F(ProductsTest, ProductsCarryTheirTiersFromTheLocalCopy) {
    membership();
    await(sync->run(business(), true).task());
    const QString id = productId(0);
    // Written directly in the form the refresh stores, product id to pairs of text. The list has
    // to notice the changed value without a sync pass.
    await(db->setValue(kv::tiers.name(),
                       qstr(Json{{sstr(id), Json::array({Json::array({"6", "160"})})}}.dump())));
    QList<Product> products = productsWhen([&](const QList<Product>& list) {
        auto product = find(list, id);
        return product && !product->tiers().isEmpty();
    });
    EXPECT_EQ(find(products, id)->tiers(), (QList<PriceTier>{{Decimal(6), Decimal(160)}}));
    EXPECT_TRUE(find(products, productId(1))->tiers().isEmpty());

    // Unreadable tiers cost the products their tiers only: they stay listed and sell at the normal
    // price.
    await(db->setValue(kv::tiers.name(), QStringLiteral("{not json")));
    products = productsWhen([&](const QList<Product>& list) {
        auto product = find(list, id);
        return product && product->tiers().isEmpty();
    });
    EXPECT_TRUE(find(products, id)->tiers().isEmpty());
}

TEST_F(ProductsTest, SlowServerCountsAsQueuedNotAsAnError) {
    membership();
    // The answer is held back long enough for kQueueWait to run out first.
    backend.addFault("POST", rpcPath("register_stock_entry"), Fault::delayed(20000));
    auto result = SharedFuture<bool>::start(
        repository->registerEntry(business(), productId(0), Decimal(2), std::nullopt, QString()));
    // Time moves only after the server has the request, so the wait ends with the operation
    // already on its way.
    ASSERT_TRUE(runUntil([&] { return backend.count("POST", rpcPath("register_stock_entry")) == 1; }));
    EXPECT_FALSE(result.isReady());
    clock.advance(ProductRepository::kQueueWait);
    ASSERT_TRUE(runUntil([&] { return result.isReady(); }));
    EXPECT_FALSE(result.result());
    const std::optional<OutboxOp> op = opOfKind(outbox(), QStringLiteral("register_stock_entry"));
    ASSERT_TRUE(op.has_value());
    // The exact status is left open, since an operation being sent may be marked differently from
    // one that is waiting. It only must not count as done.
    EXPECT_NE(op->status, OutboxStatus::Synced);
}

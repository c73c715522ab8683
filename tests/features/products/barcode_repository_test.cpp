/*
 * Runs the product repository against the fake backend with the barcode procedures installed,
 * covering lookup in the shared base, contribution to it, and the pending state of products
 * created offline. Calls go through the repository and are then checked from both ends: the value
 * returned and the request the backend recorded. Failures are scripted as backend faults before
 * the call, and time moves only when a test advances the clock.
 */
#include "products_fixture.h"

#include "support/backend/barcode_procedures.h"

#include <QImage>

using namespace verallo;
using namespace verallo::test;

namespace {

class BarcodeRepositoryTest : public ProductsTest {
protected:
    // The base class must prepare the backend first, as the barcode procedures are installed into
    // it.
    void SetUp() override {
        ProductsTest::SetUp();
        installBarcodeProcedures(backend);
    }

    // Searches from the newest request back. Without a match it returns a JSON null, so a
    // comparison with the expected body fails cleanly.
    Json lastCall(const QString& procedure) {
        for (auto it = backend.requests().rbegin(); it != backend.requests().rend(); ++it)
            if (it->path == rpcPath(procedure))
                return it->json();
        return nullptr;
    }
};

TEST_F(BarcodeRepositoryTest, LooksUpACodeInTheSharedBase) {
    const std::optional<BarcodeHit> hit =
        await(repository->lookupBarcode(business(), QStringLiteral("7501000000107")));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->fullName(), "La Huerta Tomate triturado");
    EXPECT_EQ(hit->quantityText, "400 g");
    EXPECT_EQ(hit->sourceLabel(), "De Open Food Facts");
    ASSERT_TRUE(hit->photo);
    EXPECT_FALSE(QImage::fromData(*hit->photo, "JPEG").isNull());
    EXPECT_EQ(lastCall(QStringLiteral("lookup_barcode")),
              Json({{"p_business", sstr(business())}, {"p_code", "7501000000107"}}));

    // An unknown code is an ordinary empty result, not an error.
    EXPECT_EQ(await(repository->lookupBarcode(business(), QStringLiteral("7509999999999"))), std::nullopt);
}

TEST_F(BarcodeRepositoryTest, ALookupGivesUpAfterTenSeconds) {
    backend.addFault("POST", rpcPath(QStringLiteral("lookup_barcode")), Fault::hanging());
    // Started without awaiting it, because the test has to move the clock while the lookup is
    // still waiting.
    auto lookup = SharedFuture<std::optional<BarcodeHit>>::start(
        repository->lookupBarcode(business(), QStringLiteral("7501000000107")));
    // The request must be out before the clock moves, so that the time advanced counts against it.
    // The two steps, 9900 and 200 ms, then stop just before and just after ten seconds.
    runUntil([&] { return backend.count("POST", rpcPath(QStringLiteral("lookup_barcode"))) == 1; });
    clock.advance(std::chrono::milliseconds(9900));
    QCoreApplication::processEvents();
    EXPECT_FALSE(lookup.isReady());
    clock.advance(std::chrono::milliseconds(200));
    ASSERT_TRUE(runUntil([&] { return lookup.isReady(); }));
    EXPECT_TRUE(lookup.hasError());
}

TEST_F(BarcodeRepositoryTest, AContributionAddsTheCodeAndNeverRaises) {
    // Only a shop that shares its products gives them to the shared base.
    backend.table(QStringLiteral("businesses"))[0]["settings"]["share_products"] = true;
    await(repository->contributeProduct(business(), QStringLiteral("7700000000017"),
                                        QStringLiteral("Café Serrano")));
    // The brand and quantity that were not given travel as explicit nulls, so the body has all
    // five keys.
    EXPECT_EQ(lastCall(QStringLiteral("contribute_product")), Json({{"p_business", sstr(business())},
                                                                    {"p_barcode", "7700000000017"},
                                                                    {"p_name", "Café Serrano"},
                                                                    {"p_brand", nullptr},
                                                                    {"p_quantity_text", nullptr}}));
    const std::optional<BarcodeHit> hit =
        await(repository->lookupBarcode(business(), QStringLiteral("7700000000017")));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->name, "Café Serrano");
    EXPECT_EQ(hit->sourceLabel(), "De la base de Verallo");

    backend.addFault("POST", rpcPath(QStringLiteral("contribute_product")),
                     Fault::answer(400, Json{{"message", "NOT_ADMIN"}}));
    // Contributing is a side task: even a refusal by the server must not reach the caller as an
    // exception.
    EXPECT_NO_THROW(await(
        repository->contributeProduct(business(), QStringLiteral("7700000000024"), QStringLiteral("Otro"))));
}

TEST_F(BarcodeRepositoryTest, ACreationIsPendingUntilItReachesTheServer) {
    membership();
    goOffline();
    ProductRepository::NewProduct product;
    product.businessId = business();
    product.name = QStringLiteral("Café");
    product.priceCup = Decimal(500);
    product.unit = QStringLiteral("unidad");
    // The product gets its id while offline, which is what allows asking about its pending
    // creation before the server knows it.
    const QString id = await(repository->create(product));
    EXPECT_TRUE(await(repository->isCreationPending(id)));

    // Removing the faults brings the connection back, and the sync that follows delivers the
    // queued creation.
    backend.clearFaults();
    await(sync->run(business(), true).task());
    EXPECT_FALSE(await(repository->isCreationPending(id)));
    EXPECT_FALSE(await(repository->isCreationPending(productId(0)))) << "a product made elsewhere";
}

} // namespace

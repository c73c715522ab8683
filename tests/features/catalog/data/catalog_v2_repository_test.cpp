/*
 * Runs CatalogV2Repository against a simulated backend and checks both directions: the arguments
 * each procedure receives, and the values or errors that come back. A test typically calls the
 * repository, inspects the last logged request, then loads the value again to see that it survived
 * the round trip. Refusals must arrive with the server's code as their message, unchanged, because
 * code such as deliveryError chooses its text by that code. Awaiting a call runs it to its end, so
 * only the time limit test starts one without awaiting it.
 */
#include "features/catalog/data/catalog_v2_repository.h"

#include "core/backend/backend_errors.h"
#include "core/errors.h"
#include "core/providers/providers_fixture.h"
#include "support/backend/business_rows.h"
#include "support/backend/catalog_procedures.h"

#include <gtest/gtest.h>

namespace verallo {
namespace {

using test::await;

const QString kBusiness = QStringLiteral("b-1");

// Signs in an admin of kBusiness with the catalog procedures installed, and builds the repository
// directly on the client.
class CatalogRepositoryTest : public test::ProvidersTest {
protected:
    void SetUp() override {
        ProvidersTest::SetUp();
        installCatalogProcedures(backend);
        signIn();
        seedMembership(backend, kBusiness, userId, "admin");
        repository = std::make_shared<CatalogV2Repository>(*client);
    }

    Json& business() { return backend.table(QStringLiteral("businesses"))[0]; }

    // The newest matching request wins, and the result is null JSON when the procedure was never
    // called.
    Json lastCall(const char* procedure) const {
        Json found;
        for (const LoggedRequest& request : backend.requests())
            if (request.path == QStringLiteral("/rpc/") + QLatin1String(procedure))
                found = request.json();
        return found;
    }

    // The failure of `task`, which must fail.
    template <typename T> std::exception_ptr failureOf(QCoro::Task<T> task) {
        try {
            await(std::move(task));
        } catch (...) {
            // Keeping the exception_ptr preserves the concrete type, so the caller can still tell
            // a server refusal from another failure.
            return std::current_exception();
        }
        ADD_FAILURE() << "the call did not fail";
        return nullptr;
    }

    // Any other kind of exception gives an empty text, so a timeout or a parsing error can't pass
    // for the expected code.
    static QString messageOf(const std::exception_ptr& error) {
        try {
            std::rethrow_exception(error);
        } catch (const PostgrestException& refused) {
            return refused.message();
        } catch (...) {
            return {};
        }
    }

    std::shared_ptr<CatalogV2Repository> repository;
};

TEST_F(CatalogRepositoryTest, SettingsGiveTheDeliveryAndDescriptionSkippingABrokenZone) {
    // Cerro has a price that can't be read, so that zone is dropped and Playa stays. One bad entry
    // must not cost the shop its other settings.
    business()["settings"] = Json{
        {"catalog_description", "Dulces caseros"},
        {"catalog_delivery",
         Json{{"delivery_enabled", true},
              {"pickup_enabled", false},
              {"pickup_address", nullptr},
              {"zones",
               Json::array({Json{{"province", "La Habana"}, {"municipality", "Playa"}, {"price_cup", 300}},
                            Json{{"province", "La Habana"},
                                 {"municipality", "Cerro"},
                                 {"price_cup", "sin precio"}}})}}}};
    const CatalogSettings settings = await(repository->loadSettings(kBusiness));
    EXPECT_EQ(settings.description, "Dulces caseros");
    EXPECT_TRUE(settings.delivery.delivery);
    ASSERT_EQ(settings.delivery.zones.size(), 1);
    EXPECT_EQ(settings.delivery.zones[0].municipality, "Playa");

    // Settings that are not an object give the defaults, but a business without a row is an error.
    // The message is the one PostgREST gives when exactly one row was asked for.
    business()["settings"] = "not an object";
    EXPECT_EQ(await(repository->loadSettings(kBusiness)), CatalogSettings{});
    EXPECT_EQ(messageOf(failureOf(repository->loadSettings(QStringLiteral("b-other")))),
              "JSON object requested, multiple (or no) rows returned");
}

TEST_F(CatalogRepositoryTest, TheDescriptionGoesTrimmedOrAsNothing) {
    await(repository->saveDescription(kBusiness, QStringLiteral("  Dulces caseros del Vedado \n")));
    EXPECT_EQ(lastCall("set_catalog_profile"),
              (Json{{"p_business", "b-1"}, {"p_description", "Dulces caseros del Vedado"}}));
    EXPECT_EQ(business()["settings"]["catalog_description"], "Dulces caseros del Vedado");
    // A description of blanks is sent as null and not as an empty text. Reading it back gives an
    // empty text again, so callers never deal with null.
    await(repository->saveDescription(kBusiness, QStringLiteral("   ")));
    EXPECT_EQ(lastCall("set_catalog_profile")["p_description"], nullptr);
    EXPECT_EQ(await(repository->loadSettings(kBusiness)).description, "");
}

TEST_F(CatalogRepositoryTest, TheDeliveryIsSavedAndReadBackFromTheAnswer) {
    const DeliveryConfig config{
        true,
        true,
        QStringLiteral("  Calle 8 #12  "),
        {DeliveryZone{QStringLiteral("La Habana"), QStringLiteral("Playa"), Decimal::parse("1500")},
         DeliveryZone{QStringLiteral("La Habana"), QStringLiteral("Cerro"), Decimal::parse("250.5")}}};
    const DeliveryConfig saved = await(repository->saveDelivery(kBusiness, config));
    // The dumped texts are compared because JSON values treat 1500 and 1500.0 as equal; only the
    // text shows that a whole price travels as an integer.
    EXPECT_EQ(
        lastCall("set_catalog_delivery").dump(),
        Json({{"p_business", "b-1"},
              {"p_delivery_enabled", true},
              {"p_pickup_enabled", true},
              {"p_pickup_address", "Calle 8 #12"},
              {"p_zones", Json::parse(R"([{"province":"La Habana","municipality":"Playa","price_cup":1500},
                                              {"province":"La Habana","municipality":"Cerro","price_cup":250.5}])")}})
            .dump());
    // The result is built from the server's answer and not from the argument, which is why the
    // address comes back trimmed.
    EXPECT_EQ(saved, config.copyWith({.pickupAddress = QStringLiteral("Calle 8 #12")}));
    EXPECT_EQ(await(repository->loadSettings(kBusiness)).delivery, saved);

    // An empty address also travels as null, yet the answer reads back equal to the default
    // configuration.
    const DeliveryConfig none = await(repository->saveDelivery(kBusiness, DeliveryConfig{}));
    EXPECT_EQ(lastCall("set_catalog_delivery")["p_pickup_address"], nullptr);
    EXPECT_EQ(none, DeliveryConfig{});
}

TEST_F(CatalogRepositoryTest, TheServersDeliveryRefusalsComeAsTheirCodes) {
    const DeliveryZone playa{QStringLiteral("La Habana"), QStringLiteral("Playa"), Decimal(100)};
    struct Case {
        DeliveryConfig config;
        const char* code;
    };
    // The repository sends these configurations without checking them first, so each one reaches
    // the server and meets its rule there. The price 0.005 fails because it is finer than a cent,
    // and the address is one letter over 200.
    const Case cases[] = {
        {{true, false, {}, {}}, "DELIVERY_ZONES_REQUIRED"},
        {{true, false, {}, {playa, playa}}, "DUPLICATE_ZONE"},
        {{true, false, {}, {DeliveryZone{QStringLiteral("La Habana"), QString(), Decimal(1)}}},
         "INVALID_ZONE"},
        {{true, false, {}, {DeliveryZone{QStringLiteral("A"), QStringLiteral("B"), Decimal::parse("0.005")}}},
         "INVALID_ZONE_PRICE"},
        {{false, true, QString(201, QLatin1Char('x')), {}}, "TEXT_TOO_LONG"},
    };
    for (const Case& c : cases) {
        const std::exception_ptr failure = failureOf(repository->saveDelivery(kBusiness, c.config));
        EXPECT_EQ(messageOf(failure), QLatin1String(c.code));
    }
}

TEST_F(CatalogRepositoryTest, ReviewsComeTenAtATimeWithTheCursorSentBackAsReceived) {
    Json& reviews = backend.table(QStringLiteral("catalog_reviews"));
    // The dates repeat after 15 reviews, so eight days have two reviews with the same time. In
    // date order both page edges, after the 10th and after the 20th, fall between such a pair. A
    // cursor made of the date alone would therefore skip or repeat a review there.
    for (int i = 0; i < 23; ++i)
        reviews.push_back(Json{{"id", "r-" + std::to_string(100 + i)},
                               {"business_id", "b-1"},
                               {"rating", 1 + i % 5},
                               {"text", "Opinión " + std::to_string(i)},
                               {"name", "Cliente"},
                               {"created_at", "2026-11-" + std::to_string(10 + i % 15) + "T10:00:00Z"}});
    // This is the newest review of all but belongs to another business, so a missing filter would
    // put it first and raise the count to 24.
    reviews.push_back(
        Json{{"id", "r-far"}, {"business_id", "b-2"}, {"rating", 1}, {"created_at", "2026-11-30T10:00:00Z"}});

    QList<Review> all;
    ReviewsPage page = await(repository->reviews(kBusiness));
    // The first page is asked for without p_before; the key is left out and not sent as null.
    EXPECT_EQ(lastCall("list_reviews"), (Json{{"p_business", "b-1"}, {"p_limit", 10}}));
    EXPECT_EQ(page.count, 23);
    all << page.reviews;
    while (page.nextBefore) {
        // Copied before the call, because page is replaced by the next answer and the cursor is
        // still needed for the comparison.
        const Json cursor = *page.nextBefore;
        page = await(repository->reviews(kBusiness, cursor));
        EXPECT_EQ(lastCall("list_reviews")["p_before"], cursor);
        all << page.reviews;
    }
    EXPECT_EQ(all.size(), 23);
    // The 23 reviews come as 10, 10 and 3. The last page has no cursor, so the loop ends without
    // asking for an empty one.
    EXPECT_EQ(backend.count(QStringLiteral("POST"), QStringLiteral("/rpc/list_reviews")), 3);
    // Equal dates are allowed here, because the paired reviews share the same time.
    for (qsizetype i = 1; i < all.size(); ++i)
        EXPECT_GE(*all[i - 1].created, *all[i].created) << "newest first, none twice";
}

TEST_F(CatalogRepositoryTest, ADiscountValueTravelsAsItsExactDecimalText) {
    backend.table(QStringLiteral("products"))
        .push_back(Json{{"id", "p-1"}, {"business_id", "b-1"}, {"price_cup", 1000}, {"cost_cup", nullptr}});
    // The end date is counted from the fixture's clock in local time, so it stays three days ahead
    // whenever the test runs.
    const QDate last = clock.now().toLocalTime().date().addDays(3);
    await(repository->setDiscount(kBusiness, QStringLiteral("p-1"),
                                  ProductDiscount{DiscountKind::Percent, Decimal::parse("33.333"), last}));
    const Json sent = lastCall("set_product_discount");
    // The value is sent as text, so no conversion to a binary double can change its digits.
    EXPECT_EQ(sent["p_value"], "33.333");
    EXPECT_EQ(sent["p_ends_on"], sstr(ymd(last)));
    EXPECT_FALSE(sent.contains("p_confirm_below_cost"));
    EXPECT_EQ(await(repository->loadDiscount(QStringLiteral("p-1"))),
              (ProductDiscount{DiscountKind::Percent, Decimal::parse("33.333"), last}));

    // Passing nullopt removes the discount. The three discount fields are then sent as explicit
    // nulls, not left out.
    await(repository->setDiscount(kBusiness, QStringLiteral("p-1"), std::nullopt));
    EXPECT_EQ(lastCall("set_product_discount"), (Json{{"p_business", "b-1"},
                                                      {"p_product", "p-1"},
                                                      {"p_kind", nullptr},
                                                      {"p_value", nullptr},
                                                      {"p_ends_on", nullptr}}));
    EXPECT_EQ(await(repository->loadDiscount(QStringLiteral("p-1"))), std::nullopt);
}

TEST_F(CatalogRepositoryTest, ASellerIsRefusedByTheServer) {
    // Seeding the same user and business again changes the role. Reading reviews is refused just
    // like the two writes, so the role matters for that read as well.
    seedMembership(backend, kBusiness, userId, "seller");
    EXPECT_EQ(messageOf(failureOf(repository->reviews(kBusiness))), "ADMIN_REQUIRED");
    EXPECT_EQ(messageOf(failureOf(repository->saveDescription(kBusiness, QStringLiteral("Hola")))),
              "ADMIN_REQUIRED");
    EXPECT_EQ(messageOf(failureOf(repository->saveDelivery(kBusiness, DeliveryConfig{}))), "ADMIN_REQUIRED");
}

TEST_F(CatalogRepositoryTest, AReadThatNeverAnswersGivesUpAfterFifteenSeconds) {
    backend.addFault(QStringLiteral("POST"), QStringLiteral("/rpc/list_reviews"), Fault::hanging());
    auto page = SharedFuture<ReviewsPage>::start(repository->reviews(kBusiness));
    // The request must be out before the clock moves, or the limit might not have started to
    // count.
    ASSERT_TRUE(test::runUntil(
        [&] { return backend.count(QStringLiteral("POST"), QStringLiteral("/rpc/list_reviews")) == 1; }));
    clock.advance(CatalogV2Repository::kReadLimit - std::chrono::milliseconds(1));
    // Lets a timer that fired too early take effect; without this turn of the event loop, the next
    // check could pass merely because nothing had run yet.
    spinEvents();
    EXPECT_FALSE(page.isReady());
    // This last millisecond reaches kReadLimit exactly, which shows that the call gives up at the
    // limit and not before it.
    clock.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(test::runUntil([&] { return page.isReady(); }));
    EXPECT_THROW(page.result(), TimeoutException);
}

} // namespace
} // namespace verallo

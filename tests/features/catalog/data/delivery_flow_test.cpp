/*
 * Drives the delivery settings editor from loading to saving against a test backend whose answers
 * can be delayed, refused or lost. A test usually puts a configuration on the server, opens a
 * flow, edits its working copy and saves; it then compares that copy with what the server holds.
 * The flow counts as dirty while the working copy differs from the saved one by signature. Opening
 * comes after the server is prepared, since the flow takes the configuration it finds then and
 * ignores later reads.
 */
#include "../delivery_fixture.h"

#include "core/errors.h"
#include "features/catalog/data/catalog_v2_repository.h"
#include "features/catalog/data/cuba_geo.h"

#include <gtest/gtest.h>

namespace verallo {
namespace {

using test::zone;

QString u(const char* text) {
    return QString::fromUtf8(text);
}

class DeliveryFlowTest : public test::DeliveryTest {
protected:
    // Tests rely on these positions: Playa is zone 0, Cerro zone 1 and Cárdenas zone 2. Two zones
    // share a province so that removing one zone and removing a whole province give different
    // results.
    const DeliveryConfig kStored{true,
                                 true,
                                 u("Calle 23 #456, Vedado"),
                                 {zone("La Habana", "Playa", "250"), zone("La Habana", "Cerro", "200"),
                                  zone("Matanzas", "Cárdenas", "900")}};

    // Adds the marked `municipalities` of `province` at `price` through the zone form.
    static void addZones(DeliveryFlow& flow, const char* province, QStringList municipalities,
                         const char* price) {
        // The province goes first: changing it clears the marks, and a municipality outside the
        // chosen province cannot be marked.
        flow.chooseProvince(u(province));
        for (const QString& municipality : municipalities)
            flow.setMarked(municipality, true);
        flow.setPriceText(u(price));
        // A failed assertion leaves this helper but not the calling test, which goes on with the
        // zones missing. The macro also requires the helper to return void.
        ASSERT_TRUE(flow.add()) << province;
    }

    // Renders each zone as "Playa=250", in list order and without its province. Prices print
    // without trailing zeros, so 1500.50 shows as 1500.5.
    static QStringList places(const QList<DeliveryZone>& zones) {
        QStringList names;
        for (const DeliveryZone& each : zones)
            names << each.municipality + QLatin1Char('=') + each.price.toString();
        return names;
    }
};

TEST_F(DeliveryFlowTest, TheServersConfigurationIsTakenOnceAndEditsSurviveLaterReads) {
    store(kStored);
    auto flow = openFlow();
    ASSERT_EQ(flow->content(), DeliveryFlow::Content::Form);
    EXPECT_EQ(flow->working(), kStored);
    EXPECT_EQ(flow->saved(), kStored);
    EXPECT_FALSE(flow->isDirty());

    flow->setPickup(false);
    // The server now holds a default configuration, unlike both the saved copy and the edit, so
    // adopting it by mistake would show.
    store(DeliveryConfig{});
    const auto reads = [this] {
        return backend.count(QStringLiteral("GET"), QStringLiteral("/rest/v1/businesses"),
                             QStringLiteral("select=settings"));
    };
    const int readBefore = reads();
    container->invalidate(deliveryConfigProvider);
    // Waits for a new request as well as for the end of loading, because the loading flag alone
    // could still describe the read made before the invalidation.
    ASSERT_TRUE(
        until([&] { return reads() > readBefore && !container->read(deliveryConfigProvider).isLoading(); }));
    EXPECT_EQ(flow->working(), kStored.copyWith({.pickup = false}));
    EXPECT_TRUE(flow->isDirty());
}

TEST(DeliverySignature, ZonesCompareByTheirPlacesAndPricesNotByAJoinedText) {
    // Joined with a bar, both zones would read "A|B|C|10"; the signature has to keep the borders
    // between the fields.
    const DeliveryConfig joined{true, false, {}, {zone("A|B", "C", "10")}};
    const DeliveryConfig split{true, false, {}, {zone("A", "B|C", "10")}};
    EXPECT_NE(deliverySignature(joined), deliverySignature(split));
    // Spaces around the address and trailing zeros in a price do not count as changes.
    EXPECT_EQ(deliverySignature(DeliveryConfig{true, false, u("  Calle 8 "), {zone("A", "B", "12.50")}}),
              deliverySignature(DeliveryConfig{true, false, u("Calle 8"), {zone("A", "B", "12.5")}}));
    EXPECT_NE(deliverySignature(DeliveryConfig{false, false, {}, {zone("A", "B", "1"), zone("A", "C", "1")}}),
              deliverySignature(DeliveryConfig{false, false, {}, {zone("A", "C", "1"), zone("A", "B", "1")}}))
        << "the order of the zones is what customers see";
}

TEST_F(DeliveryFlowTest, ChangesUndoneByHandLeaveTheScreenCleanButAMovedZoneDoesNot) {
    store(kStored);
    auto flow = openFlow();
    flow->setDelivery(false);
    flow->setDelivery(true);
    // Differs from the stored address by outer spaces alone, and the price below is 250 written
    // with two decimals, so neither makes the flow dirty.
    flow->setPickupAddress(u("  Calle 23 #456, Vedado   "));
    flow->setZonePrice(u("La Habana"), u("Playa"), Decimal::parse("250.00"));
    EXPECT_FALSE(flow->isDirty());

    flow->removeZone(u("La Habana"), u("Playa"));
    EXPECT_TRUE(flow->isDirty());
    // Adding a zone that is no longer in the list appends it, so Playa moves from first to last.
    // Order is part of the signature, hence the flow stays dirty although the same three zones are
    // back.
    addZones(*flow, "La Habana", {u("Playa")}, "250");
    EXPECT_EQ(places(flow->working().zones),
              (QStringList{u("Cerro=200"), u("Cárdenas=900"), u("Playa=250")}));
    EXPECT_TRUE(flow->isDirty()) << "the zone now stands at the end of the list";
}

TEST_F(DeliveryFlowTest, RemovingTakesExactlyTheZoneOfThatProvinceAndMunicipality) {
    // The first two zones would be the same under a key joined with a bar, so removal must match
    // province and municipality separately.
    store(DeliveryConfig{
        true, false, {}, {zone("A|B", "C", "10"), zone("A", "B|C", "20"), zone("B", "C", "30")}});
    auto flow = openFlow();
    flow->removeZone(u("A"), u("B|C"));
    EXPECT_EQ(flow->working().zones, (QList<DeliveryZone>{zone("A|B", "C", "10"), zone("B", "C", "30")}));
    // Neither half is enough: "A" has a zone, but its municipality is "B|C", so nothing is
    // removed.
    flow->removeZone(u("A"), u("B"));
    EXPECT_EQ(flow->working().zones.size(), 2) << "no zone has that pair";
}

TEST_F(DeliveryFlowTest, TheZoneFormAddsInTheListsOrderAndRepricesWhatIsThere) {
    auto flow = openFlow();
    flow->setDelivery(true);
    EXPECT_EQ(flow->addLabel(), "Marca al menos un municipio");
    flow->chooseProvince(u("La Habana"));
    // Cerro is marked before Playa on purpose. The batch is added in the order of the province's
    // list, so Playa still comes out first.
    flow->setMarked(u("Cerro"), true);
    EXPECT_EQ(flow->addLabel(), "Añadir 1 zona");
    flow->setMarked(u("Playa"), true);
    EXPECT_EQ(flow->addLabel(), "Añadir 2 zonas");
    // Marks alone are not enough to add; the flow also needs a valid price. The untouched field
    // blocks adding without showing an error.
    EXPECT_FALSE(flow->canAdd()) << "no price yet";
    EXPECT_EQ(flow->priceError(), QString()) << "an empty price is not an error yet";
    flow->setPriceText(u("250"));
    ASSERT_TRUE(flow->canAdd());
    ASSERT_TRUE(flow->add());
    EXPECT_EQ(places(flow->working().zones), (QStringList{u("Playa=250"), u("Cerro=250")}));
    EXPECT_EQ(flow->markedCount(), 0);
    EXPECT_EQ(flow->province(), u("La Habana"));
    EXPECT_EQ(flow->priceText(), u("250")) << "the next batch may go at once";

    addZones(*flow, "Matanzas", {u("Colón")}, "900");
    // The dot groups thousands and the comma starts the decimals, so this is 1500.5. Playa is
    // already listed and gets the new price in its place, while Regla is new and goes after Colón.
    addZones(*flow, "La Habana", {u("Regla"), u("Playa")}, "1.500,50");
    EXPECT_EQ(places(flow->working().zones),
              (QStringList{u("Playa=1500.5"), u("Cerro=250"), u("Colón=900"), u("Regla=1500.5")}));
}

TEST_F(DeliveryFlowTest, AllMunicipalitiesFollowTheMarksAndAnotherProvinceClearsThem) {
    auto flow = openFlow();
    flow->chooseProvince(u("Cienfuegos"));
    const QStringList all = flow->municipalities();
    ASSERT_EQ(all.size(), 8);
    for (const QString& municipality : all) {
        // Checked before each mark, so seven marked out of eight must still read as not all.
        EXPECT_FALSE(flow->allMarked());
        flow->setMarked(municipality, true);
    }
    EXPECT_TRUE(flow->allMarked());
    flow->setMarked(all.last(), false);
    EXPECT_FALSE(flow->allMarked());
    flow->setAllMarked(true);
    EXPECT_EQ(flow->markedCount(), 8);
    flow->setAllMarked(false);
    EXPECT_EQ(flow->markedCount(), 0);

    // Marks and a price are both set before the province changes, to show that the marks go and
    // the price stays.
    flow->setAllMarked(true);
    flow->setPriceText(u("300"));
    flow->chooseProvince(u("Matanzas"));
    EXPECT_EQ(flow->markedCount(), 0);
    EXPECT_FALSE(flow->isMarked(all.first()));
    EXPECT_EQ(flow->priceText(), u("300"));
    // This name belongs to Cienfuegos while Matanzas is chosen, so the call has no effect.
    flow->setMarked(all.first(), true);
    EXPECT_EQ(flow->markedCount(), 0) << "a municipality of another province cannot be marked";
}

TEST_F(DeliveryFlowTest, APriceOutsideTheLimitsIsRefusedAndAddsNothing) {
    auto flow = openFlow();
    flow->setDelivery(true);
    flow->chooseProvince(u("La Habana"));
    flow->setMarked(u("Playa"), true);
    // In turn: below zero, above the maximum of 10000000, three decimals, not a number, and blank.
    // A single space counts as typed and is refused, unlike the empty field, which shows no error.
    for (const char* typed : {"-1", "10000000,01", "12,505", "diez", " "}) {
        flow->setPriceText(u(typed));
        EXPECT_EQ(flow->priceError(), DeliveryFlow::kPriceRefused) << typed;
        EXPECT_FALSE(flow->canAdd()) << typed;
        EXPECT_FALSE(flow->add()) << typed;
    }
    EXPECT_TRUE(flow->working().zones.isEmpty());
    // Both limits are allowed themselves, and two decimals are the most a price may have.
    for (const char* typed : {"0", "10000000", "12,50"}) {
        flow->setPriceText(u(typed));
        EXPECT_EQ(flow->priceError(), QString()) << typed;
        EXPECT_TRUE(flow->canAdd()) << typed;
    }
    // The field still holds the last price of the loop, "12,50", so the zone is added at 12.5.
    flow->add();
    // Repricing keeps the same limits as the form: 0.001 has too many decimals and -5 is negative,
    // so both calls leave 12.5 in place.
    flow->setZonePrice(u("La Habana"), u("Playa"), Decimal::parse("0.001"));
    flow->setZonePrice(u("La Habana"), u("Playa"), Decimal(-5));
    EXPECT_EQ(flow->working().zones, QList<DeliveryZone>{zone("La Habana", "Playa", "12.5")});
}

TEST_F(DeliveryFlowTest, TheServerRefusesAPriceOutsideTheLimitsAndKeepsWhatItHad) {
    store(kStored);
    // Goes straight to the repository, because the flow would stop these prices before a request
    // and the server's own check would never run.
    auto repository = std::make_shared<CatalogV2Repository>(*client);
    for (const char* price : {"-1", "10000000.01", "0.001"}) {
        DeliveryConfig bad = kStored;
        // One bad price among three zones, set on a fresh copy each round, so the refusal must
        // come from this zone.
        bad.zones[1].price = Decimal::parse(price);
        // Stays empty if the save does not throw, and the comparison below then fails.
        QString message;
        try {
            test::await(repository->saveDelivery(QStringLiteral("b-1"), bad));
        } catch (...) {
            message = deliveryError(std::current_exception());
        }
        EXPECT_EQ(message, u("Un precio de envío no sirve. Usa un número de 0 en adelante.")) << price;
        // The refusal covers the whole configuration: the two valid zones are not written either.
        EXPECT_EQ(stored(), kStored) << price;
    }
}

TEST_F(DeliveryFlowTest, TheSearchShowsFromNineZonesOrWhileSomethingIsTyped) {
    auto flow = openFlow();
    flow->setDelivery(true);
    flow->chooseProvince(u("La Habana"));
    const QStringList all = flow->municipalities();
    // Eight zones keep the search hidden; the ninth, added below, brings it up.
    for (int i = 0; i < 8; ++i)
        flow->setMarked(all[i], true);
    flow->setPriceText(u("100"));
    flow->add();
    EXPECT_FALSE(flow->showsSearch());
    flow->setMarked(all[8], true);
    flow->add();
    EXPECT_TRUE(flow->showsSearch());

    flow->setSearchText(u("playa"));
    // Starts at 1 to leave a single zone, far below nine, so the typed text alone keeps the search
    // visible until it is cleared.
    for (int i = 1; i < 9; ++i)
        flow->removeZone(u("La Habana"), all[i]);
    EXPECT_TRUE(flow->showsSearch()) << "a search under way stays shown";
    flow->setSearchText(QString());
    EXPECT_FALSE(flow->showsSearch());
}

TEST_F(DeliveryFlowTest, RemovingAProvinceTakesTheZonesTheSearchHidesToo) {
    store(kStored);
    auto flow = openFlow();
    flow->setSearchText(u("PLAYA"));
    ASSERT_EQ(flow->groups().size(), 1);
    // Groups hold indexes into the working zones, not copies; 0 is Playa. Cerro is in the same
    // province but hidden by the search.
    EXPECT_EQ(flow->groups().first().zones, QList<int>{0});
    flow->removeProvince(u("La Habana"));
    EXPECT_EQ(flow->working().zones, QList<DeliveryZone>{zone("Matanzas", "Cárdenas", "900")});
    // The search text is still "PLAYA", which the remaining Matanzas zone does not match, so there
    // is no group to show although a zone is left.
    EXPECT_TRUE(flow->groups().isEmpty());
}

TEST_F(DeliveryFlowTest, ASaveSendsTheWholeWorkingCopyAndTakesWhatTheServerKept) {
    auto flow = openFlow();
    flow->setPickup(true);
    flow->setPickupAddress(u("  Calle 8 #12  "));
    flow->setDelivery(true);
    addZones(*flow, "La Habana", {u("Playa")}, "250");
    // Search text is no part of the configuration; it is set here to show that a save leaves it
    // alone.
    flow->setSearchText(u("pla"));
    ASSERT_TRUE(flow->isDirty());

    const CatalogSaveOutcome outcome = saveNow(*flow);
    EXPECT_EQ(outcome, (CatalogSaveOutcome{CatalogSaveOutcome::Kind::Saved, DeliveryFlow::kSaved}));
    // The outer spaces of the address are gone. The working copy takes this form too, so the
    // screen shows what was stored.
    const DeliveryConfig kept{true, true, u("Calle 8 #12"), {zone("La Habana", "Playa", "250")}};
    EXPECT_EQ(stored(), kept);
    EXPECT_EQ(flow->working(), kept) << "the address as the server kept it";
    EXPECT_FALSE(flow->isDirty());
    EXPECT_FALSE(flow->isBusy());
    // The chosen province, the price and the search survive the save, so the user can go on adding
    // zones.
    EXPECT_EQ(flow->province(), u("La Habana"));
    EXPECT_EQ(flow->priceText(), u("250"));
    EXPECT_EQ(flow->searchText(), u("pla"));
}

TEST_F(DeliveryFlowTest, NothingChangesWhileASaveRunsSoTheAnswerOverwritesNoEdit) {
    store(kStored);
    // The answer is held back for 3000 ms of the test's clock, which keeps the save running while
    // the edits below are tried.
    backend.addFault(QStringLiteral("POST"), QStringLiteral("/rpc/set_catalog_delivery"),
                     Fault::delayed(3000));
    auto flow = openFlow();
    flow->setPickupAddress(u("Calle 8"));
    // Started without waiting: the answer needs the clock to advance, which happens further down,
    // so awaiting it here would never finish.
    auto saving = SharedFuture<CatalogSaveOutcome>::start(flow->save());
    ASSERT_TRUE(flow->isBusy());
    EXPECT_FALSE(flow->isEditable());
    EXPECT_EQ(test::await(flow->save()).kind, CatalogSaveOutcome::Kind::Ignored);

    // Taken while the save runs. Each call below tries to change something, and the copy must
    // still equal this one afterwards; otherwise the server's answer would overwrite an edit.
    const DeliveryConfig sent = flow->working();
    flow->setDelivery(false);
    flow->setPickup(false);
    flow->setPickupAddress(u("Otra calle"));
    flow->removeZone(u("La Habana"), u("Playa"));
    flow->removeProvince(u("Matanzas"));
    flow->setZonePrice(u("La Habana"), u("Cerro"), Decimal(5));
    flow->chooseProvince(u("La Habana"));
    flow->setMarked(u("Regla"), true);
    flow->setPriceText(u("100"));
    EXPECT_FALSE(flow->add());
    EXPECT_EQ(flow->working(), sent);

    // The request has to arrive before the clock moves, or its delay would start after the advance
    // and not run out.
    ASSERT_TRUE(until([&] { return saves() == 1; }));
    clock.advance(std::chrono::milliseconds(3000));
    ASSERT_TRUE(until([&] { return saving.isReady(); }));
    EXPECT_EQ(saving.result().kind, CatalogSaveOutcome::Kind::Saved);
    EXPECT_EQ(flow->working(), sent);
    EXPECT_EQ(stored(), sent);
    EXPECT_TRUE(flow->isEditable());
    EXPECT_EQ(saves(), 1) << "a second save while one runs is not sent";
}

TEST_F(DeliveryFlowTest, AConfigurationThatDoesNotPassIsToldAndNotSent) {
    auto flow = openFlow();
    // Delivery without a zone is invalid. The flow finds this itself, so it returns the reason,
    // does not stay busy and sends no request.
    flow->setDelivery(true);
    const CatalogSaveOutcome outcome = saveNow(*flow);
    EXPECT_EQ(outcome,
              (CatalogSaveOutcome{CatalogSaveOutcome::Kind::Invalid,
                                  u("Para entregar a domicilio añade al menos una zona con su precio.")}));
    EXPECT_FALSE(flow->isBusy());
    EXPECT_EQ(saves(), 0);
}

TEST_F(DeliveryFlowTest, AFailedSaveKeepsTheEditsAndSaysWhatTheServerMeant) {
    store(kStored);
    auto flow = openFlow();
    flow->removeZone(u("Matanzas"), u("Cárdenas"));
    const DeliveryConfig edited = flow->working();
    // The server's code is turned into a sentence for the user, even though the edited list has no
    // repeated zone: the message follows the answer, not a local check.
    backend.addFault(QStringLiteral("POST"), QStringLiteral("/rpc/set_catalog_delivery"),
                     Fault::answer(400, Json{{"message", "DUPLICATE_ZONE"}, {"code", "P0001"}}, 1));
    const CatalogSaveOutcome outcome = saveNow(*flow);
    EXPECT_EQ(outcome,
              (CatalogSaveOutcome{CatalogSaveOutcome::Kind::Failed,
                                  u("Hay una zona repetida. Quita la repetida y guarda otra vez.")}));
    EXPECT_EQ(flow->working(), edited);
    EXPECT_TRUE(flow->isDirty());
    EXPECT_TRUE(flow->isEditable());
    EXPECT_EQ(stored(), kStored);
}

TEST_F(DeliveryFlowTest, ALostAnswerIsReadBackToTellHowTheSaveEnded) {
    struct Case {
        Fault fault;
        CatalogSaveOutcome::Kind kind;
    };
    // In the first case the server stores the change and the answer is lost, so reading back finds
    // it and the save counts as done. In the second the request is dropped, reading back finds the
    // old configuration, and the save has failed.
    const Case cases[] = {{Fault::committedThenDropped(1), CatalogSaveOutcome::Kind::Saved},
                          {Fault::dropped(2), CatalogSaveOutcome::Kind::Failed}};
    for (const Case& c : cases) {
        // Restores the starting configuration, since the first case really changes what the server
        // holds.
        store(kStored);
        auto flow = openFlow();
        flow->setPickup(false);
        backend.addFault(QStringLiteral("POST"), QStringLiteral("/rpc/set_catalog_delivery"), c.fault);
        const CatalogSaveOutcome outcome = saveNow(*flow);
        EXPECT_EQ(outcome.kind, c.kind);
        // A confirmed save leaves nothing pending, while a failed one keeps the edit and stays
        // dirty.
        EXPECT_EQ(flow->isDirty(), c.kind == CatalogSaveOutcome::Kind::Failed);
        // The stored pickup starts as true and the edit turns it off, so it is false exactly when
        // the save went through.
        EXPECT_EQ(stored().pickup, c.kind != CatalogSaveOutcome::Kind::Saved);
        backend.clearFaults();
    }
}

TEST_F(DeliveryFlowTest, ASellerIsToldTheDeliveryIsTheOwners) {
    seedMembership(backend, QStringLiteral("b-1"), userId, "seller");
    // Drops any membership already read, so that the seller role just seeded is the one the flow
    // sees.
    container->invalidate(membershipProvider);
    auto flow = openFlow();
    // Waited for rather than checked at once, because the role may arrive after the flow has
    // opened.
    EXPECT_TRUE(until([&] { return flow->content() == DeliveryFlow::Content::Denied; }));
    EXPECT_EQ(flow->message(), DeliveryFlow::kDenied);
}

TEST_F(DeliveryFlowTest, WithoutTheServerTheFormNeverShows) {
    backend.addFault(QStringLiteral("GET"), QStringLiteral("/rest/v1/businesses"), Fault::answer(503));
    auto flow = openFlow();
    ASSERT_EQ(flow->content(), DeliveryFlow::Content::Failed);
    EXPECT_TRUE(flow->message().endsWith(u("\nPara cambiar la entrega necesitas internet.")));
    EXPECT_FALSE(flow->isLoaded());
    // With nothing loaded a save is ignored; sending the working copy now could replace a
    // configuration the user has never seen.
    EXPECT_EQ(saveNow(*flow).kind, CatalogSaveOutcome::Kind::Ignored);
}

TEST_F(DeliveryFlowTest, WithoutTheProvinceListTheConfigurationCannotBeEdited) {
    // The old container is closed before its replacement opens the same database file.
    closeContainer();
    const QString path = databasePath();
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        backendProvider.overrideWithValue(client.get()),
        databaseProvider.overrideWith([path](Ref& ref) { return openAppDatabase(ref, path); }),
        cubaGeoProvider.overrideWith([](Ref&) -> QCoro::Task<GeoMap> {
            throw StateError(QStringLiteral("Unable to load asset: cuba_geo.json"));
            // Never reached, but its co_return makes the lambda a coroutine, so the exception ends
            // up in the task like a real failed load instead of escaping from the call.
            co_return GeoMap();
        })});
    followContainer(container.get());
    auto flow = openFlow();
    ASSERT_EQ(flow->content(), DeliveryFlow::Content::GeoFailed);
    // The configuration itself did load; what blocks the form is the missing province list, which
    // has its own content state.
    EXPECT_TRUE(flow->isLoaded());
    EXPECT_FALSE(flow->message().isEmpty());
}

} // namespace
} // namespace verallo

/*
 * Takes pictures of the delivery settings screen: switched off, half filled in, with a few stored
 * zones and the price dialog, and filled up to the zone limit with a search. Stored settings are
 * written into the fake backend before a screen is built, and ready() then waits until the
 * screen's flow reports its form. From there the tests drive the flow and the fields directly and
 * shoot each state.
 */
#include "demo_shop_gallery.h"

#include "app/ui/reduced_motion.h"
#include "app/ui/search_field.h"
#include "app/ui/soft_dialog.h"
#include "features/catalog/data/cuba_geo.h"
#include "features/catalog/data/delivery_flow.h"
#include "features/catalog/ui/delivery_screen.h"
#include "features/catalog/ui/price_dialog.h"
#include "features/catalog/ui/zone_list.h"
#include "support/backend/catalog_procedures.h"
#include "support/event_loop.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

// The delivery screen over the demo shop: switched off, being filled in, with a few zones and with the most
// zones a shop may have; light, then dark after switching the theme at run time.
class DeliveryGallery : public DemoShopGallery {
protected:
    ScopedReduceMotion still{true};

    void seed() override { installCatalogProcedures(net.backend); }

    // Replaces the whole catalog_delivery value in the first businesses row. Call it before
    // building the screen, which is expected to load its zones from there.
    void store(const Json& delivery) {
        net.backend.table(QStringLiteral("businesses"))[0]["settings"]["catalog_delivery"] = delivery;
    }

    static Json zone(const QString& province, const QString& municipality, const Json& price) {
        return Json{{"province", sstr(province)}, {"municipality", sstr(municipality)}, {"price_cup", price}};
    }

    void ready(DeliveryScreen& screen) {
        ASSERT_TRUE(runUntil([&] {
            settle();
            return screen.flow()->content() == DeliveryFlow::Content::Form;
        }));
    }
};

TEST_F(DeliveryGallery, SwitchedOffAndBeingFilledIn) {
    DeliveryScreen screen(*container);
    ready(screen);
    shoot(QStringLiteral("delivery-off"), &screen, {440, 700});

    screen.deliverySwitch()->click();
    screen.pickupSwitch()->click();
    screen.addressField()->setText(QStringLiteral("Calle 23 #456 e/ J e I, Vedado"));
    // The text goes to the field and to the flow, so the two agree whatever signals a programmatic
    // setText() sets off.
    screen.flow()->setPickupAddress(screen.addressField()->text());
    screen.flow()->chooseProvince(QStringLiteral("Artemisa"));
    screen.flow()->setMarked(QStringLiteral("Mariel"), true);
    screen.flow()->setMarked(QStringLiteral("Bauta"), true);
    screen.priceField()->setText(QStringLiteral("12,505"));
    screen.flow()->setPriceText(screen.priceField()->text());
    shoot(QStringLiteral("delivery-empty-narrow"), &screen, {440, 1500});
    shoot(QStringLiteral("delivery-empty-wide"), &screen, {1100, 1300});
}

TEST_F(DeliveryGallery, AFewZones) {
    store(Json{{"delivery_enabled", true},
               {"pickup_enabled", false},
               {"pickup_address", nullptr},
               {"zones",
                Json::array({zone(QStringLiteral("Matanzas"), QStringLiteral("Cárdenas"), 900),
                             zone(QStringLiteral("La Habana"), QStringLiteral("Plaza de la Revolución"), 250),
                             zone(QStringLiteral("La Habana"), QStringLiteral("Centro Habana"), 300),
                             zone(QStringLiteral("La Habana"), QStringLiteral("La Habana del Este"), 1500.5),
                             zone(QStringLiteral("Provincia antigua"), QStringLiteral("Municipio de antes"),
                                  100)})}});
    DeliveryScreen screen(*container);
    ready(screen);
    // The removal is made on the loaded flow and not in the stored settings, so it has to follow
    // ready().
    screen.flow()->removeZone(QStringLiteral("La Habana"), QStringLiteral("Centro Habana"));
    shoot(QStringLiteral("delivery-zones-narrow"), &screen, {440, 1500});

    // Index 1 is read after the removal above, so at least two working zones must be left.
    SoftDialog* dialog = openPriceDialog(&screen, screen.flow()->working().zones[1]);
    shoot(QStringLiteral("delivery-price-dialog"), &screen, {440, 800}, dialog);
    dialog->pop();
    // A deferred deletion otherwise waits for control to return to an event loop. It is delivered
    // here, while the screen still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(DeliveryGallery, TheMostZonesSearched) {
    const GeoMap geo = loadGeoAsset(QString::fromLatin1(kCubaGeoAsset));
    Json zones = Json::array();
    // size() is read before the push, so prices climb by 5 from 200: the first zone costs 200, the
    // second 205, the third 210.
    for (const auto& [province, municipalities] : geo.entries())
        for (const QString& municipality : municipalities)
            zones.push_back(zone(province, municipality, 200 + int(zones.size()) * 5));
    // Fills the list up to the limit with made-up names that the number i keeps distinct. Odd
    // numbers go to La Habana, even ones to Santiago de Cuba, and nothing is added if the map
    // alone reaches the limit.
    for (int i = 1; zones.size() < size_t(kMaxDeliveryZones); ++i)
        zones.push_back(zone(i % 2 ? QStringLiteral("La Habana") : QStringLiteral("Santiago de Cuba"),
                             QStringLiteral("Reparto Playa %1").arg(i), 350));
    store(Json{{"delivery_enabled", true},
               {"pickup_enabled", false},
               {"pickup_address", nullptr},
               {"zones", zones}});
    DeliveryScreen screen(*container);
    ready(screen);
    screen.searchField()->setText(QStringLiteral("playa 2"));
    shoot(QStringLiteral("delivery-300-searched"), &screen, {440, 1800});
    screen.searchField()->setText(QStringLiteral("nada de esto"));
    shoot(QStringLiteral("delivery-300-no-match"), &screen, {440, 1300});
}

} // namespace

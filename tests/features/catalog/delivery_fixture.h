#pragma once

#include "core/async/shared_future.h"
#include "features/catalog/data/delivery_flow.h"
#include "ui/catalog_ui_fixture.h"

#include <gtest/gtest.h>

namespace verallo::test {

inline DeliveryZone zone(const char* province, const char* municipality, const char* price) {
    return DeliveryZone{QString::fromUtf8(province), QString::fromUtf8(municipality), Decimal::parse(price)};
}

// The catalogue's fixture with the shop's delivery configuration at hand: as the server keeps it, and as the
// delivery flow shows it once loaded.
class DeliveryTest : public CatalogUiTest {
protected:
    // Stores `config` as the server's delivery configuration of "b-1".
    void store(const DeliveryConfig& config) {
        Json zones = Json::array();
        for (const DeliveryZone& each : config.zones)
            zones.push_back(each.toJson());
        business()["settings"]["catalog_delivery"] =
            Json{{"delivery_enabled", config.delivery},
                 {"pickup_enabled", config.pickup},
                 {"pickup_address",
                  config.pickupAddress.isEmpty() ? Json(nullptr) : Json(sstr(config.pickupAddress))},
                 {"zones", zones}};
    }

    // The configuration the server keeps now.
    DeliveryConfig stored() {
        const Json settings = business().value("settings", Json::object());
        return DeliveryConfig::fromJson(settings.value("catalog_delivery", Json()));
    }

    int saves() const {
        return backend.count(QStringLiteral("POST"), QStringLiteral("/rpc/set_catalog_delivery"));
    }

    // A flow over the container, once it shows its form (or whatever it ends with).
    std::unique_ptr<DeliveryFlow> openFlow() {
        auto flow = std::make_unique<DeliveryFlow>(*container);
        EXPECT_TRUE(until([&] { return flow->content() != DeliveryFlow::Content::Loading; }));
        return flow;
    }

    // Runs a save of `flow` to its end.
    CatalogSaveOutcome saveNow(DeliveryFlow& flow) {
        auto saving = SharedFuture<CatalogSaveOutcome>::start(flow.save());
        EXPECT_TRUE(until([&] { return saving.isReady(); }));
        return saving.isReady() ? saving.result() : CatalogSaveOutcome{};
    }
};

} // namespace verallo::test

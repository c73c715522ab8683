#pragma once

#include "core/json/json.h"
#include "core/state/state.h"
#include "core/time/clock.h"
#include "features/catalog/data/catalog_records.h"
#include "features/catalog/data/product_discount.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace verallo {

class BackendClient;

// What the catalogue settings hold besides its design.
struct CatalogSettings {
    DeliveryConfig delivery;
    QString description;

    bool operator==(const CatalogSettings& other) const = default;
};

// The online catalogue's reads and writes on the server, other than its design and its publication. Every
// call is one read or one procedure with its own time limit; failures reach the caller as they came
// (the server's refusal, the time-out, no connection, an answer that does not read), each caller turning
// them into words with the message function of its area.
class CatalogV2Repository {
public:
    static constexpr Millis kReadLimit{15000};
    static constexpr Millis kWriteLimit{20000};
    // Reviews come ten at a time.
    static constexpr int kReviewsPage = 10;

    explicit CatalogV2Repository(BackendClient& client);

    // The business's delivery configuration and description, from its "settings". Fails with PGRST116 when
    // the business cannot be read.
    QCoro::Task<CatalogSettings> loadSettings(QString businessId);
    // Saves the description trimmed, or none when nothing is left of it.
    QCoro::Task<Json> saveDescription(QString businessId, QString text);
    // Saves the configuration and gives it back as the server kept it.
    QCoro::Task<DeliveryConfig> saveDelivery(QString businessId, DeliveryConfig config);
    // A page of the business's reviews: the first without `before`, else the one after that cursor.
    QCoro::Task<ReviewsPage> reviews(QString businessId, std::optional<Json> before = std::nullopt);

    // The product's catalogue discount; none when it has none. Raises when the row is missing or the read
    // failed.
    QCoro::Task<std::optional<ProductDiscount>> loadDiscount(QString productId);
    // Sets the product's discount, or removes it when `discount` is none. Raises the server's refusal
    // ("INVALID_DISCOUNT", "INVALID_DATE", "PRODUCT_NOT_FOUND", "BELOW_COST" unless `confirmBelowCost`).
    QCoro::Task<Json> setDiscount(QString businessId, QString productId,
                                  std::optional<ProductDiscount> discount, bool confirmBelowCost = false);

    // The catalogue's design as the server keeps it: the bundle of "get_catalog_theme" ({"theme",
    // "resolved", "presets"}).
    QCoro::Task<Json> loadTheme(QString businessId);
    // Stores `theme` as the design, or the default design for none; answers the bundle of what was stored.
    QCoro::Task<Json> saveTheme(QString businessId, std::optional<Json> theme);

private:
    BackendClient* m_client;
};

extern const Provider<std::shared_ptr<CatalogV2Repository>> catalogV2Provider;

} // namespace verallo

#pragma once

#include "core/json/json.h"
#include "core/state/state.h"
#include "features/catalog/data/product_discount.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace verallo {

class BackendClient;

// The online catalogue's reads and writes on the server.
class CatalogV2Repository {
public:
    explicit CatalogV2Repository(BackendClient& client);

    // The product's catalogue discount; none when it has none. Raises when the row is missing or the read
    // failed (after kDiscountReadLimit).
    QCoro::Task<std::optional<ProductDiscount>> loadDiscount(QString productId);
    // Sets the product's discount, or removes it when `discount` is none. Raises the server's refusal
    // ("INVALID_DISCOUNT", "INVALID_DATE", "PRODUCT_NOT_FOUND", "BELOW_COST" unless `confirmBelowCost`).
    QCoro::Task<Json> setDiscount(QString businessId, QString productId,
                                  std::optional<ProductDiscount> discount, bool confirmBelowCost = false);

    static constexpr std::chrono::milliseconds kDiscountReadLimit{15000};
    static constexpr std::chrono::milliseconds kDiscountWriteLimit{20000};

private:
    BackendClient* m_client;
};

extern const Provider<std::shared_ptr<CatalogV2Repository>> catalogV2Provider;

} // namespace verallo

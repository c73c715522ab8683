#pragma once

#include "core/json/json.h"

#include <QString>

#include <memory>

namespace verallo {

class TestBackend;

// The maker's release feed: GET "/releases/latest.json" (any query) answers 200 with the feed as it is
// published now, or 404 while nothing is. Returns the published feed, which the caller changes at will.
std::shared_ptr<Json> installReleaseFeed(TestBackend& backend, Json feed = nullptr);

// The realtime "alert" events the server's triggers send to a business's room, for the alert watcher: a
// completed sale recorded by "create_sale" (the row with "id", "sale_number", "sold_by", "total_cup" and
// "status"), once per sale however often its call is repeated.
void installNoticeEvents(TestBackend& backend);

// A catalogue order placed in the business: its row goes into "catalog_orders" as pending, and the "alert"
// event on it to the business's room. Returns the row.
Json placeCatalogOrder(TestBackend& backend, const QString& businessId, const QString& customerName);

} // namespace verallo

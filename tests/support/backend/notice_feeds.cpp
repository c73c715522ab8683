/*
 * Supplies what a client watches for news: a release feed it fetches, and "alert" events pushed to
 * a business's realtime room. installReleaseFeed and installNoticeEvents only register handlers
 * that run later, so the state these need lives in shared pointers the handlers hold.
 * placeCatalogOrder acts at once.
 */
#include "support/backend/notice_feeds.h"

#include "support/backend/realtime_rooms.h"
#include "support/backend/test_backend.h"

#include <QDateTime>
#include <QUuid>

#include <set>

namespace verallo {

namespace {

Json alert(const char* table, Json row) {
    return Json{{"t", "alert"}, {"table", table}, {"row", std::move(row)}};
}

} // namespace

// The route and the caller share one Json, so an assignment by the caller shows in the next
// answer, and assigning null brings back the 404.
std::shared_ptr<Json> installReleaseFeed(TestBackend& backend, Json feed) {
    auto published = std::make_shared<Json>(std::move(feed));
    backend.registerRoute(QStringLiteral("GET"), QStringLiteral("/releases/latest.json"),
                          [published](const RequestContext&) -> std::pair<int, Json> {
                              if (published->is_null())
                                  return {404, Json{{"message", "Not found"}}};
                              return {200, *published};
                          });
    return published;
}

void installNoticeEvents(TestBackend& backend) {
    auto announced = std::make_shared<std::set<std::string>>();
    backend.afterProcedures(
        [announced](const QString& name, const Json&, const Json& result, const RequestContext& context) {
            if (name != QLatin1String("create_sale") || !result.is_object())
                return;
            const Json id = result.value("sale_id", Json());
            // insert reports false for an id already in the set, which is how a repeated call that
            // answers with the same sale stays silent.
            if (!id.is_string() || !announced->insert(id.get<std::string>()).second)
                return;
            for (const Json& sale : context.backend.table(QStringLiteral("sales"))) {
                if (sale.value("id", Json()) != id)
                    continue;
                Json row;
                // Only these columns are sent; one the sale lacks goes out as null.
                for (const char* key : {"id", "sale_number", "sold_by", "total_cup", "status"})
                    row[key] = sale.value(key, Json());
                context.backend.realtime().push(qstr(sale.value("business_id", std::string())),
                                                alert("sales", std::move(row)));
                return;
            }
        });
}

Json placeCatalogOrder(TestBackend& backend, const QString& businessId, const QString& customerName) {
    Json row{{"id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()},
             {"business_id", sstr(businessId)},
             {"status", "pending"},
             {"customer_name", sstr(customerName)},
             {"created_at", sstr(backend.clock().now().toUTC().toString(Qt::ISODateWithMs))}};
    // Stored before the event goes out, because the event has just the id and whoever receives it
    // must find the row.
    backend.table(QStringLiteral("catalog_orders")).push_back(row);
    backend.realtime().push(businessId, alert("catalog_orders", Json{{"id", row["id"]}}));
    return row;
}

} // namespace verallo

/*
 * Carries a stock count to the server and reads past counts back. `apply` turns the counted
 * products into one remote call and reduces its answer to a number, while `history` reads a list
 * whose rows go through `StockCountHistoryEntry::fromJson`. The helpers at the top decide what a
 * missing, null or badly shaped field becomes, so both paths read figures alike. A history answer
 * that is not a list fails the whole read, whereas a single unreadable row is dropped.
 */
#include "features/inventory/data/stock_count_repository.h"

#include "core/backend/backend_client.h"
#include "core/backend/repeat_safe_write.h"
#include "core/errors.h"
#include "core/json/json_decimal.h"
#include "core/json/rows_read.h"
#include "core/money/money.h"

#include <limits>

namespace verallo {

namespace {

// Missing and null both become 0 here. A text that is no number is left to Money::parse, whose
// FormatException goes on to the caller.
Decimal figure(const Json& json, const char* key) {
    const Json& value = json.value(key, Json());
    return value.is_null() ? Decimal(0) : Money::parse(value);
}

// A number of products: missing or null is 0; none for what is not a whole number an int holds (a count
// that does not fit must not pass for 0).
std::optional<int> countOf(const Json& json, const char* key) {
    const Decimal value = figure(json, key);
    // The range is checked before the narrowing to int: 12 gives 12, while 2.5, -1 and 2147483648
    // (one above the largest int) give none.
    if (!value.isInteger() || value < Decimal(0) || value > Decimal(std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(value.toInt64());
}

std::optional<QString> optionalText(const Json& json, const char* key) {
    const Json& value = json.value(key, Json());
    if (!value.is_string() || value.get<std::string>().empty())
        return std::nullopt;
    return qstr(value.get<std::string>());
}

} // namespace

StockCountHistoryEntry StockCountHistoryEntry::fromJson(const Json& json) {
    if (!json.is_object())
        throw FormatException(QStringLiteral("A stock count is not an object"));
    StockCountHistoryEntry entry;
    // The server's id when it gives one, else the row itself: a row repeated is the same count.
    const Json& id = json.value("id", Json());
    entry.key = id.is_string() ? qstr(id.get<std::string>()) : qstr(json.dump());
    const Json& created = json.value("created_at", Json());
    // A missing or unreadable time leaves `createdAt` invalid, and the entry is still kept.
    if (created.is_string())
        entry.createdAt = QDateTime::fromString(qstr(created.get<std::string>()), Qt::ISODateWithMs);
    const std::optional<int> adjusted = countOf(json, "adjusted");
    if (!adjusted)
        throw FormatException(QStringLiteral("A stock count's \"adjusted\" is not a count"));
    entry.adjusted = *adjusted;
    entry.shortageCost = figure(json, "shortage_cost_cup");
    entry.surplusCost = figure(json, "surplus_cost_cup");
    entry.byName = optionalText(json, "by_name");
    entry.note = optionalText(json, "note");
    const Json& items = json.value("items", Json());
    if (items.is_array()) {
        for (const Json& item : items) {
            // A line that is not an object is passed over, so it does not cost the whole count.
            if (!item.is_object())
                continue;
            const Json& name = item.value("name", Json());
            entry.items.append(StockCountHistoryItem{
                name.is_string() ? qstr(name.get<std::string>()) : QString(), figure(item, "expected"),
                figure(item, "counted"), figure(item, "diff")});
        }
    }
    return entry;
}

StockCountRepository::StockCountRepository(BackendClient& client) : m_client(&client) {}

QCoro::Task<int> StockCountRepository::apply(QString businessId, QString countId, QList<StockCountItem> items,
                                             QString note) {
    Json lines = Json::array();
    for (const StockCountItem& item : items)
        lines.push_back(Json{{"product_id", sstr(item.productId)}, {"counted", item.counted.toStdString()}});
    const Json params{{"p_business", sstr(businessId)},
                      {"p_id", sstr(countId)},
                      {"p_items", std::move(lines)},
                      {"p_note", note.isEmpty() ? Json() : Json(sstr(note))}};
    BackendClient* client = m_client;
    // The parameters are built once, outside the lambda, so a repeated send carries the same p_id
    // and the server can recognise it. The time limit sits inside the lambda and so covers one
    // send, not all of them together.
    const Json answer = co_await sendWithKey<Json>([client, params]() -> QCoro::Task<Json> {
        co_return co_await client->rpc(QStringLiteral("apply_stock_count"), params).timeout(kApplyLimit);
    });
    if (!answer.is_object())
        co_return 0;
    // The call has answered by now, so an unreadable "adjusted" becomes kUnknownCount instead of
    // an error that would make the count look failed. For 2.5 countOf gives none, and for a text
    // that is no number it throws; both end as -1.
    try {
        co_return countOf(answer, "adjusted").value_or(kUnknownCount);
    } catch (const FormatException&) {
        co_return kUnknownCount;
    }
}

QCoro::Task<QList<StockCountHistoryEntry>> StockCountRepository::history(QString businessId) {
    const Json answer =
        co_await m_client->rpc(QStringLiteral("stock_count_history"), Json{{"p_business", sstr(businessId)}})
            .timeout(kHistoryLimit);
    if (!answer.is_array())
        throw FormatException(QStringLiteral("stock_count_history did not answer a list"));
    // A count listed twice is one count; one whose figures cannot be read is left out (logged) rather than
    // shown with figures it does not have.
    co_return readRowsOnce<StockCountHistoryEntry>(
        answer, [](const Json& row) { return StockCountHistoryEntry::fromJson(row); },
        [](const StockCountHistoryEntry& entry) { return entry.key; })
        .rows;
}

} // namespace verallo

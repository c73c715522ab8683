#include "features/inventory/data/stock_count_repository.h"

#include "core/backend/backend_client.h"
#include "core/errors.h"
#include "core/json/json_decimal.h"
#include "core/money/money.h"

namespace verallo {

namespace {

Decimal figure(const Json& json, const char* key) {
    const Json& value = json.value(key, Json());
    return value.is_null() ? Decimal(0) : Money::parse(value);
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
    const Json& created = json.value("created_at", Json());
    if (created.is_string())
        entry.createdAt = QDateTime::fromString(qstr(created.get<std::string>()), Qt::ISODateWithMs);
    entry.adjusted = figure(json, "adjusted").truncate().toString().toInt();
    entry.shortageCost = figure(json, "shortage_cost_cup");
    entry.surplusCost = figure(json, "surplus_cost_cup");
    entry.byName = optionalText(json, "by_name");
    entry.note = optionalText(json, "note");
    const Json& items = json.value("items", Json());
    if (items.is_array()) {
        for (const Json& item : items) {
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
    const Json answer =
        co_await m_client->rpc(QStringLiteral("apply_stock_count"), params).timeout(kApplyLimit);
    if (!answer.is_object())
        co_return 0;
    co_return figure(answer, "adjusted").truncate().toString().toInt();
}

QCoro::Task<QList<StockCountHistoryEntry>> StockCountRepository::history(QString businessId) {
    const Json answer =
        co_await m_client->rpc(QStringLiteral("stock_count_history"), Json{{"p_business", sstr(businessId)}})
            .timeout(kHistoryLimit);
    if (!answer.is_array())
        throw FormatException(QStringLiteral("stock_count_history did not answer a list"));
    QList<StockCountHistoryEntry> entries;
    for (const Json& row : answer)
        entries.append(StockCountHistoryEntry::fromJson(row));
    co_return entries;
}

} // namespace verallo

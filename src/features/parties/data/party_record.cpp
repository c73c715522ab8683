/*
 * Reads the fields shared by every person's record out of the server's JSON. The helpers each
 * settle what a missing, null or oddly typed value becomes, and readRecord() fills the record
 * through them.
 */
#include "features/parties/data/party_record.h"

#include "core/money/money.h"
#include "core/time/server_time.h"

namespace verallo {

QString recordText(const Json& map, const char* key) {
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return {};
    if (it->is_string())
        return qstr(it->get<std::string>());
    return qstr(it->dump());
}

Decimal recordAmount(const Json& map, const char* key) {
    const auto it = map.find(key);
    // A missing key is handed on as a JSON null, so both cases take one path.
    return Money::parse(it == map.end() ? Json() : *it);
}

std::optional<Decimal> recordKnownAmount(const Json& map, const char* key) {
    const auto it = map.find(key);
    // A missing key is a known 0, while a null is an unknown figure.
    if (it == map.end())
        return Decimal(0);
    if (it->is_null())
        return std::nullopt;
    return Money::parse(*it);
}

std::optional<QDateTime> recordTime(const Json& map, const char* key) {
    const auto it = map.find(key);
    if (it == map.end() || !it->is_string())
        return std::nullopt;
    return parseServerTime(qstr(it->get<std::string>()));
}

void PartyRecord::readRecord(const Json& map, QString id) {
    m_id = std::move(id);
    m_json = map;
    m_name = recordText(map, "name");
    m_phone = recordText(map, "phone");
    m_notes = recordText(map, "notes");
    const std::optional<Decimal> owed = recordKnownAmount(map, "owed_cup");
    m_owed = owed.value_or(Decimal(0));
    // Keeps a real debt of 0 apart from the 0 that stands in for an unknown one.
    m_owedKnown = owed.has_value();
    m_lastPurchaseAt = recordTime(map, "last_purchase_at");
}

} // namespace verallo

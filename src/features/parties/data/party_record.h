#pragma once

#include "core/json/json.h"
#include "core/money/decimal.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace verallo {

// The text under `key` of a record: a text as it stands, missing or null as empty, anything else in its JSON
// form.
QString recordText(const Json& map, const char* key);
// The amount under `key`; missing or null as 0 (FormatException for what is neither a number nor a decimal
// text).
Decimal recordAmount(const Json& map, const char* key);
// The amount under `key`: missing as 0, as recordAmount, but none for null, which a figure the server could
// not give comes as (FormatException for what is neither a number nor a decimal text).
std::optional<Decimal> recordKnownAmount(const Json& map, const char* key);
// The server time under `key`; none when it is missing or not a time text.
std::optional<QDateTime> recordTime(const Json& map, const char* key);

// What the server's record of every person of the shop (a customer, a supplier) carries: the map kept whole,
// so the offline copy is the server's, the id, name, phone and notes, what is owed and the last purchase.
// The server computes the figures; the record only carries them.
class PartyRecord {
public:
    const Json& json() const { return m_json; }
    const QString& id() const { return m_id; }
    // The name as text: a text as it stands, null as empty, anything else in its JSON form.
    const QString& name() const { return m_name; }
    // The phone as stored (not trimmed); empty for null.
    const QString& phone() const { return m_phone; }
    const QString& notes() const { return m_notes; }
    // What is owed; 0 when the server sent no readable figure (`owedKnown` false), which no total may count
    // as nothing owed.
    const Decimal& owed() const { return m_owed; }
    bool owedKnown() const { return m_owedKnown; }
    const std::optional<QDateTime>& lastPurchaseAt() const { return m_lastPurchaseAt; }

protected:
    // Takes `map` whole, with `id` already read from it, and the fields every person's record has: "name",
    // "phone", "notes", "owed_cup" and "last_purchase_at".
    void readRecord(const Json& map, QString id);

private:
    Json m_json;
    QString m_id;
    QString m_name;
    QString m_phone;
    QString m_notes;
    Decimal m_owed;
    bool m_owedKnown = false;
    std::optional<QDateTime> m_lastPurchaseAt;
};

} // namespace verallo

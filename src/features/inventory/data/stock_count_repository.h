#pragma once

#include "core/json/json.h"
#include "core/money/decimal.h"
#include "core/time/clock.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace verallo {

class BackendClient;

// One counted product as applied: the counted quantity only, never the expected one.
struct StockCountItem {
    QString productId;
    Decimal counted;

    bool operator==(const StockCountItem& other) const = default;
};

// One product line of a past count.
struct StockCountHistoryItem {
    QString name;
    Decimal expected;
    Decimal counted;
    Decimal diff;

    bool operator==(const StockCountHistoryItem& other) const = default;
};

// A past count as the server keeps it. Missing figures read as 0; numbers may come as texts.
struct StockCountHistoryEntry {
    // What tells this count from another in the list: the server's id, else the whole row.
    QString key;
    QDateTime createdAt;
    int adjusted = 0;
    Decimal shortageCost;
    Decimal surplusCost;
    std::optional<QString> byName;
    std::optional<QString> note;
    QList<StockCountHistoryItem> items;

    // FormatException when `json` is not an object, or its "adjusted" is not a count.
    static StockCountHistoryEntry fromJson(const Json& json);
    bool operator==(const StockCountHistoryEntry& other) const = default;
};

// The stock count on the server; online only. Server refusals are PostgrestException, a call that takes too
// long a time-out error.
class StockCountRepository {
public:
    // An "adjusted" the answer gave that is not a count.
    static constexpr int kUnknownCount = -1;
    static constexpr Millis kApplyLimit{25000};
    static constexpr Millis kHistoryLimit{20000};

    explicit StockCountRepository(BackendClient& client);

    // "apply_stock_count": sets the stock of each counted product to its counted quantity. `countId` is the
    // draft's id: the server applies one id once and answers a repeat with the first answer. Gives
    // "adjusted" (0 when absent, kUnknownCount when it is not a count).
    QCoro::Task<int> apply(QString businessId, QString countId, QList<StockCountItem> items, QString note);
    // "stock_count_history": past counts in the server's order.
    QCoro::Task<QList<StockCountHistoryEntry>> history(QString businessId);

private:
    BackendClient* m_client;
};

} // namespace verallo

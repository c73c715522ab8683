#pragma once

#include "core/async/timeout.h"
#include "core/json/json.h"
#include "core/state/state.h"
#include "features/sales/data/sale_row.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace verallo {

class AppDatabase;
class BackendClient;

// What the history reads. The days are calendar dates of the device; fetchSales reads their midnights as
// times of the business's clock.
struct HistoryFilter {
    // Midnight of the first day, inclusive; none for no lower bound.
    std::optional<QDate> from;
    // Midnight of the day after the last day, exclusive; none for no upper bound.
    std::optional<QDate> to;
    // A member's user id; none for every seller.
    std::optional<QString> seller;

    bool operator==(const HistoryFilter&) const = default;
    bool operator<(const HistoryFilter& other) const {
        return std::tie(from, to, seller) < std::tie(other.from, other.to, other.seller);
    }
};

// The sales of one filter, newest first, and when they were saved when they came from the offline copy.
// A row that cannot be read is left out and counted; a row the server gave twice is kept once. `capped`: the
// read stopped at its page cap, so older sales of the range are not there.
struct SalesHistory {
    QList<SaleRow> rows;
    std::optional<QDateTime> savedAt;
    int unreadable = 0;
    bool capped = false;

    bool operator==(const SalesHistory&) const = default;
};

// The columns of a history read, with the sale's lines embedded.
extern const QString kSalesHistorySelect;

// Pages of this many rows, at most kSalesHistoryPages of them (the newest 10,000 sales) for the history.
inline constexpr int kSalesHistoryPageSize = 1000;
inline constexpr int kSalesHistoryPages = 10;
inline constexpr Millis kSalesHistoryPageLimit{30000};
// For a reader that needs every sale of the filter, however many there are (an export).
inline constexpr int kAllSalesPages = std::numeric_limits<int>::max();

// The business's confirmed sales of `filter` as the server gives them, newest first (sold_at descending,
// then id ascending), in at most `pageLimit` pages. Each page after the first continues after the last row
// read (a key on (sold_at, id), not an offset), so sales recorded while the pages are read neither repeat a
// row nor push one out of reach. Raises what a page raises: PostgrestException, or TimeoutException after
// 30 s; rows of earlier pages are then not given.
QCoro::Task<std::vector<Json>> fetchSales(BackendClient& client, QString businessId, HistoryFilter filter,
                                          int pageLimit = kSalesHistoryPages);

// "sales:" + business + ":" + from + ":" + to + ":" + seller, each date as its local midnight with
// milliseconds ("2026-11-02T00:00:00.000") and an absent field as "null".
QString salesHistoryKey(const QString& businessId, const HistoryFilter& filter);

// How many offline copies of the history a business keeps: each range and each day makes a key of its own,
// and one copy may hold 10,000 sales, so only the most recently saved ones stay.
inline constexpr int kKeptSalesHistoryCopies = 6;
// Deletes the business's history copies beyond the `keep` most recently saved ones.
QCoro::Task<> keepRecentSalesCopies(std::shared_ptr<AppDatabase> db, QString businessId,
                                    int keep = kKeptSalesHistoryCopies);

// The sales of one filter for the current business, through the offline cache: fresh when the server
// answers, else the last copy of the same filter with its time, else the error. Read again whenever the
// user's unsent operations change (a sale that reaches the server shows up by itself) and after
// invalidateSalesHistory. An empty list without a membership. Disposed when nothing watches it.
extern const Family<FutureProvider<SalesHistory>, HistoryFilter> salesHistoryProvider;

// Reads every live member of salesHistoryProvider again (pull to refresh, after a cancellation or a return).
void invalidateSalesHistory(ProviderContainer& container);

} // namespace verallo

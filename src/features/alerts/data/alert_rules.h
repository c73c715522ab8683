#pragma once

#include "core/backend/realtime_hub.h"
#include "core/database/records.h"
#include "core/json/json.h"
#include "core/money/decimal.h"
#include "features/notices/data/notice_types.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace verallo {

class Product;
struct AppUpdate;
struct Receivable;
struct ShiftInfo;
struct TodaySummary;

// A notice the watcher raises: its kind and texts, and what it is about (the default dedupe key's object)
// or an explicit dedupe key.
struct AlertNotice {
    NoticeType type = NoticeType::StockOut;
    QString title;
    QString body;
    std::optional<QString> dedupe;
    QString object;

    bool operator==(const AlertNotice& other) const = default;
};

// A realtime "alert" event: a catalogue order, or a completed sale sold by someone other than `userId`.
// None for any other event.
std::optional<AlertNotice> realtimeAlert(const RealtimeEvent& event, const QString& userId, qint64 nowMicros);

// What changed between two product lists, for the active products in both: a product whose available stock
// fell to 0 or below (at most one a minute per product, `nowMs` on the epoch), or one that became low as its
// stock fell. Nothing for an empty `previous`.
QList<AlertNotice> productAlerts(const QList<Product>& previous, const QList<Product>& next, qint64 nowMs);

// Credit sales sold at least 7 days before `now`, with their exact sum; none when there are none.
std::optional<AlertNotice> receivableAlert(const QList<Receivable>& sales, const QDateTime& now);

// The exchange-rate check: the reference to store (the first rate seen, or a rate that moved 5 % or more
// from the reference) and the notice of such a move.
struct RateCheck {
    std::optional<Decimal> newReference;
    std::optional<AlertNotice> notice;
};
// `storedReference` is the text kept for the business; missing, unreadable or not above 0 is no reference.
RateCheck rateAlert(const Decimal& rate, const std::optional<QString>& storedReference);

// Today's total above 99 % of the weekday average.
std::optional<AlertNotice> goalAlert(const std::optional<TodaySummary>& today,
                                     const std::optional<Decimal>& average);

// Operations that will not get through by themselves: failed, or tried 5 times and made more than 2 h
// before `now`; synced ones never count.
int persistentSyncFailures(const QList<OutboxOp>& ops, const QDateTime& now);
std::optional<AlertNotice> syncAlert(const QList<OutboxOp>& ops, const QDateTime& now);

// The user's shift open more than 12 h, or opened on another day of the month than `now`'s (local times).
std::optional<AlertNotice> shiftAlert(const std::optional<ShiftInfo>& shift, const QDateTime& now);
std::optional<AlertNotice> updateAlert(const std::optional<AppUpdate>& update);
// From 20:00 (local) with sales today.
std::optional<AlertNotice> summaryAlert(const std::optional<TodaySummary>& today, const QDateTime& now);

// The team check: the other active members now (sorted), and who of them is new since the stored list. No
// newcomers on a first check (nothing stored, or what is stored cannot be read as a list).
struct MemberCheck {
    QStringList current;
    QStringList newcomers;
};
MemberCheck memberChanges(const Json& rows, const QString& userId, const std::optional<QString>& stored);
AlertNotice inviteAlert(const QString& memberId, const std::optional<QString>& name);

} // namespace verallo

#pragma once

#include "core/json/json.h"
#include "core/money/decimal.h"
#include "core/state/state.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace verallo {

// The periods of the waste report, in the order of their chips.
enum class WastePeriod { Today, Week, Month, LastMonth, Year };

const QList<WastePeriod>& wastePeriods();
// "Hoy", "7 días", "Este mes", "Mes pasado", "Este año".
QString wastePeriodLabel(WastePeriod period);
// The provider key of a period ("today", "week", "month", "last_month", "year"), and back (none for others).
QString wastePeriodCode(WastePeriod period);
std::optional<WastePeriod> wastePeriodFromCode(const QString& code);

// [from, to) of `period` as UTC instants, for the business day `today`: the bounds are the business's
// midnights, so the report and the sale history agree on what a day is.
std::pair<QDateTime, QDateTime> wastePeriodBounds(WastePeriod period, const QDate& today);

// One waste record of the report.
struct WasteRecord {
    QString name;
    Decimal quantity;
    std::optional<QString> unit;
    // 0 when the server sent none.
    Decimal costCup;
    QString reason;
    QString byName;
    QDateTime at;

    // Requires an object with a "name" text and an "at" time (FormatException otherwise).
    static WasteRecord fromJson(const Json& json);
    // The quantity, a space and the unit (nothing after the space without one).
    QString quantityText() const;
    // The non-empty reason, the non-empty author and the local time "dd/MM/yyyy HH:mm", joined by " · ".
    QString subtitle() const;
    bool operator==(const WasteRecord& other) const = default;
};

// Σ cost of `records`.
Decimal wasteTotal(const QList<WasteRecord>& records);

// The waste records of a period (by wastePeriodCode), in the server's order; the bounds are computed from the
// clock when it is read. Administrators only: empty for anybody else, and without a membership, with no call.
// Online only (30 s at most); an answer that is not a list is its error. Dropped when nothing watches it.
extern const Family<FutureProvider<QList<WasteRecord>>, QString> wasteReportProvider;

} // namespace verallo

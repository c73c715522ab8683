#pragma once

#include "core/json/json.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <map>

namespace verallo {

// The platform's usage counters over a period, as `admin_stats` answers them. Malformed values are softened:
// a count that is not a number is 0.
struct AdminStats {
    // The days of the period, and its first day ("yyyy-MM-dd").
    int days = 0;
    QString from;
    // Counter key -> day ("yyyy-MM-dd") -> count.
    std::map<QString, std::map<QString, qint64>> series;
    // Counter key -> count over the period, in the order of the keys' text.
    std::map<QString, qint64> totals;
    qint64 users = 0;
    qint64 businesses = 0;
    qint64 businessesSellingToday = 0;
    qint64 salesToday = 0;

    static AdminStats fromJson(const Json& answer);
    // A number truncated to an integer; 0 for anything else.
    static qint64 integer(const Json& value);

    // The counts of `key` day by day from `from`, one per day of the period (0 for a day without any); empty
    // when `from` is not a date.
    QList<QPair<QDate, double>> daily(const QString& key) const;
    // The keys of `totals` but the app versions' ("app:open:v..."), in order.
    QStringList counterKeys() const;
    // The 8 app versions opened most, most first: the version (from its "v") and its count.
    QList<QPair<QString, qint64>> topVersions() const;
};

// The name shown for a counter key; an unknown key as it is.
QString statsKeyName(const QString& key);

} // namespace verallo

#pragma once

#include "core/money/decimal.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace verallo {

// The current US dollar rate as this device holds it: downloaded from the business's rates or set by hand.
class ExchangeRate {
public:
    static constexpr qint64 kFreshSeconds = 7200;

    ExchangeRate(QString id, Decimal cupPerUsd, QString source, QDateTime fetchedAt,
                 std::optional<QDateTime> sourceTimestamp = std::nullopt, bool stale = false);

    // The server's rate id, or the id made for a manual rate; a sale sends it as "p_exchange_rate_id".
    const QString& id() const { return m_id; }
    const Decimal& cupPerUsd() const { return m_cupPerUsd; }
    // "manual", or the source the server names.
    const QString& source() const { return m_source; }
    const QDateTime& fetchedAt() const { return m_fetchedAt; }
    const std::optional<QDateTime>& sourceTimestamp() const { return m_sourceTimestamp; }
    // The server marked the last downloaded rate as stale.
    bool stale() const { return m_stale; }

    // Marked stale, or fetched more than two hours before `now` (exactly two hours is still fresh).
    bool isStale(const QDateTime& now) const;
    bool isManual() const { return m_source == QLatin1String("manual"); }
    // "manual", or "elTOQUE" for a rate of the informal market (the receipt prints it).
    QString sourceLabel() const;

    bool operator==(const ExchangeRate& other) const = default;

private:
    QString m_id;
    Decimal m_cupPerUsd;
    QString m_source;
    QDateTime m_fetchedAt;
    std::optional<QDateTime> m_sourceTimestamp;
    bool m_stale;
};

} // namespace verallo

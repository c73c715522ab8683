/*
 * Holds one dollar rate as plain values and judges its age and label.
 */
#include "features/exchange_rates/data/exchange_rate.h"

namespace verallo {

ExchangeRate::ExchangeRate(QString id, Decimal cupPerUsd, QString source, QDateTime fetchedAt,
                           std::optional<QDateTime> sourceTimestamp, bool stale)
    : m_id(std::move(id)), m_cupPerUsd(std::move(cupPerUsd)), m_source(std::move(source)),
      m_fetchedAt(std::move(fetchedAt)), m_sourceTimestamp(std::move(sourceTimestamp)), m_stale(stale) {}

bool ExchangeRate::isStale(const QDateTime& now) const {
    // The limit is 7200 s = 7,200,000 ms: an age of 7,200,001 ms is stale, while a `fetchedAt`
    // later than `now` gives a negative age and counts as fresh.
    return m_stale || m_fetchedAt.msecsTo(now) > kFreshSeconds * 1000;
}

QString ExchangeRate::sourceLabel() const {
    return isManual() ? QStringLiteral("manual") : QStringLiteral("elTOQUE");
}

} // namespace verallo

#pragma once

#include "core/json/json.h"
#include "core/state/async_value.h"
#include "features/statistics/data/product_stats.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace verallo {

class ProviderContainer;

// The state of the product figures: the unit (the day at first) and the load of it. Nothing loads until
// reload() is called; each reload starts a new load and forgets the one before, so an answer that arrives
// after a newer load began is never shown. The flow may go while a load runs: its answer is then dropped.
class ProductStatsFlow : public QObject {
    Q_OBJECT
public:
    ProductStatsFlow(ProviderContainer& container, std::optional<QString> productId,
                     QObject* parent = nullptr);

    bool isRanking() const { return !m_productId; }
    const std::optional<QString>& productId() const { return m_productId; }
    StatsUnit unit() const { return m_unit; }
    // None before the first reload; then the current load, loading until its answer arrives.
    const std::optional<AsyncValue<std::vector<Json>>>& state() const { return m_state; }
    // How many loads were started; the newest one is the one shown.
    int generation() const { return m_generation; }

    // Makes `unit` the unit and loads it, also when it was already the unit.
    void choose(StatsUnit unit);
    void reload();

signals:
    void changed();

private:
    QCoro::Task<> load(int generation);

    ProviderContainer& m_container;
    std::optional<QString> m_productId;
    StatsUnit m_unit = StatsUnit::day;
    std::optional<AsyncValue<std::vector<Json>>> m_state;
    int m_generation = 0;
};

} // namespace verallo

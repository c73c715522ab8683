/*
 * Keeps the latest load of the product figures and tells its listeners through changed(). A reload
 * first publishes the loading state and then starts a coroutine that carries its own number; when
 * the answer or error arrives, that number decides whether it may replace the state.
 */
#include "features/statistics/data/product_stats_flow.h"

#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"

#include <QPointer>

namespace verallo {

ProductStatsFlow::ProductStatsFlow(ProviderContainer& container, std::optional<QString> productId,
                                   QObject* parent)
    : QObject(parent), m_container(container), m_productId(std::move(productId)) {}

void ProductStatsFlow::choose(StatsUnit unit) {
    m_unit = unit;
    reload();
}

void ProductStatsFlow::reload() {
    // Raised before the load starts, so any load still running holds an older number and drops its
    // result.
    const int generation = ++m_generation;
    m_state = AsyncValue<std::vector<Json>>::loading();
    emit changed();
    fireAndForget(load(generation), lcApp(), QStringLiteral("loading the product figures"));
}

QCoro::Task<> ProductStatsFlow::load(int generation) {
    // The flow can be destroyed during the co_await. After it, members may be reached only through
    // `self`, once it is known not to be null; the outcome is therefore built in a local.
    QPointer<ProductStatsFlow> self(this);
    AsyncValue<std::vector<Json>> outcome = AsyncValue<std::vector<Json>>::loading();
    try {
        // The unit and the product id are passed by value, so a later choose() does not alter a
        // load under way.
        std::vector<Json> rows = co_await loadProductStats(m_container, m_unit, m_productId);
        outcome = AsyncValue<std::vector<Json>>::data(std::move(rows));
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        qCWarning(lcApp).noquote() << "The product figures did not load:" << errorLogText(error);
        outcome = AsyncValue<std::vector<Json>>::error(error);
    }
    // A newer load owns the screen now.
    if (!self || generation != self->m_generation)
        co_return;
    self->m_state = std::move(outcome);
    emit self->changed();
}

} // namespace verallo

#pragma once

#include "core/json/json.h"

#include <QCoroTask>

#include <QWidget>

#include <optional>
#include <vector>

class QVBoxLayout;

namespace verallo {

class ProviderContainer;

// "Ventas por cantidad": for the products sold at quantity prices, what the last 30 days sold at the normal
// price and at each tier. It asks the server once, the first time it is shown, and takes no room at all until
// there is something to show: for a seller, while it loads, after a failure (only logged) and when no product
// has tiers. A new section asks again.
class QuantityTierStatsSection : public QWidget {
    Q_OBJECT
public:
    explicit QuantityTierStatsSection(ProviderContainer& container, QWidget* parent = nullptr);

    bool hasStarted() const { return m_started; }
    // The products shown, in order; empty while nothing is.
    const std::vector<Json>& products() const { return m_products; }
    // What each card says, line by line (the name, then each tier's two lines).
    QList<QStringList> shownCards() const { return m_cards; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> load();
    void present(std::vector<Json> products);

    ProviderContainer& m_container;
    QVBoxLayout* m_column;
    bool m_started = false;
    std::vector<Json> m_products;
    QList<QStringList> m_cards;
};

} // namespace verallo

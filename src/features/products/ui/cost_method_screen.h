#pragma once

#include "app/ui/hub_page.h"
#include "core/state/state.h"

#include <QCoroTask>
#include <QList>

class QVBoxLayout;

namespace verallo {

class CostMethodFlow;
class EmptyState;

// "/mas/costo": how the server computes a product's cost when the same product is bought at different
// prices, the average (recommended) or the last price paid. Admins choose; everybody else is told only the
// admin can.
class CostMethodScreen : public HubPage {
    Q_OBJECT
public:
    explicit CostMethodScreen(ProviderContainer& container, QWidget* parent = nullptr);

    CostMethodFlow* flow() const { return m_flow; }
    // Chooses `method` as a tap on its card would; nothing while it cannot be chosen.
    QCoro::Task<> choose(QString method);

    // --- parts, for tests and the gallery
    // The option cards in order (average, last); empty while the screen shows the placeholder.
    QList<QWidget*> optionCards() const { return m_cards; }
    EmptyState* placeholder() const { return m_placeholder; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    CostMethodFlow* m_flow;
    QVBoxLayout* m_bodyHolder = nullptr;
    QWidget* m_body = nullptr;
    int m_shownAdmin = -1;
    QList<QWidget*> m_cards;
    EmptyState* m_placeholder = nullptr;
};

} // namespace verallo

#pragma once

#include "app/state/provider_watcher.h"
#include "app/ui/hub_page.h"
#include "features/team/data/risk_alerts.h"

#include <QList>

#include <optional>

class QVBoxLayout;

namespace verallo {

class EmptyState;
class ScreenIntro;
class VeralloLoader;

// "Alertas del equipo": what the server finds unusual in the sellers' recent activity, for the
// administrator, each alert with its severity and what it is about; a seller sees the state without alerts.
// The alerts on screen stay while they are read again; "Actualizar" (or F5) reads them again.
class RiskAlertsScreen : public HubPage {
    Q_OBJECT
public:
    explicit RiskAlertsScreen(ProviderContainer& container, QWidget* parent = nullptr);

    VeralloLoader* loader() const { return m_loader; }
    EmptyState* errorState() const { return m_error; }
    ScreenIntro* intro() const { return m_intro; }
    QWidget* explanation() const { return m_explanation; }
    EmptyState* emptyState() const { return m_empty; }
    // The alert cards in the server's order.
    const QList<QWidget*>& cards() const { return m_cards; }

    // What each card shows: the severity label and its colour, the title line and the detail.
    struct CardText {
        QString label;
        QColor color;
        QString titleLine;
        QString detail;
    };
    static CardText cardText(const RiskAlert& alert);

    void reload();

private:
    void refresh();

    ProviderWatcher m_watch;
    VeralloLoader* m_loader = nullptr;
    EmptyState* m_error = nullptr;
    QWidget* m_data = nullptr;
    ScreenIntro* m_intro = nullptr;
    QWidget* m_explanation = nullptr;
    EmptyState* m_empty = nullptr;
    QVBoxLayout* m_cardsLayout = nullptr;
    QList<QWidget*> m_cards;
    std::optional<QList<RiskAlert>> m_shown;
};

} // namespace verallo

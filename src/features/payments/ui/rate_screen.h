#pragma once

#include "app/state/provider_watcher.h"
#include "app/ui/hub_page.h"

#include <QList>

#include <optional>

class QVBoxLayout;

namespace verallo {

class EuroRateCard;
class KeyButton;
class RateField;
class RateScreenFlow;
class TextBlock;

// "Tasa de cambio": the dollar rate the whole app converts with, where it comes from and when it was
// fetched, the euro card, a way to ask for a fresh rate, and the last 15 dollar rates of the business. An
// administrator writes the day's rate by hand while the shop has no rate or a manual one.
class RateScreen : public HubPage {
    Q_OBJECT
public:
    explicit RateScreen(ProviderContainer& container, QWidget* parent = nullptr);

    RateScreenFlow* flow() const { return m_flow; }
    // What the current-rate block shows: the rate's value and caption, the empty text, the error text or
    // nothing while it loads.
    QString currentValue() const { return m_shownValue; }
    QString currentCaption() const { return m_shownCaption; }
    QString sourceNote() const;
    // The manual entry; null while not offered.
    RateField* manualField() const;
    KeyButton* manualSaveButton() const;
    EuroRateCard* euroCard() const { return m_euro; }
    KeyButton* refreshButton() const { return m_refresh; }
    // The rows of the history as shown ("1 USD = 410 CUP", the time, "Manual" or "elTOQUE"), newest first.
    struct HistoryRow {
        QString title;
        QString time;
        QString source;
    };
    QList<HistoryRow> historyRows() const { return m_historyRows; }

private:
    void refresh();
    void updateCurrent();
    void updateHistory();
    QCoro::Task<> pressRefresh();
    QCoro::Task<> saveManual();

    ProviderWatcher m_watch;
    RateScreenFlow* m_flow;
    QVBoxLayout* m_currentHolder = nullptr;
    QWidget* m_current = nullptr;
    std::optional<QString> m_shownCurrent;
    QString m_shownValue;
    QString m_shownCaption;
    TextBlock* m_note = nullptr;
    QWidget* m_manualBox = nullptr;
    RateField* m_field = nullptr;
    KeyButton* m_saveManual = nullptr;
    EuroRateCard* m_euro = nullptr;
    KeyButton* m_refresh = nullptr;
    QVBoxLayout* m_historyHolder = nullptr;
    QWidget* m_history = nullptr;
    QList<HistoryRow> m_historyRows;
    std::optional<QString> m_shownHistory;
};

// The screen of the route "/mas/tasa".
QWidget* buildRateScreen(ProviderContainer& container);

} // namespace verallo

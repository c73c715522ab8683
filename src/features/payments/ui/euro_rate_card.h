#pragma once

#include "app/state/provider_watcher.h"

#include <QWidget>

namespace verallo {

class EuroRateFlow;
class KeyButton;
class KeyCard;
class RateField;
class SegmentedChoice;
class TextBlock;

// The shop's euro rate on a list card: what 1 euro is worth in the base currency and where that comes from;
// for an administrator, whether it follows the market and, while it does not, the value to write. Shows
// nothing at all when the base currency is the euro.
class EuroRateCard : public QWidget {
    Q_OBJECT
public:
    explicit EuroRateCard(ProviderContainer& container, QWidget* parent = nullptr);

    EuroRateFlow* flow() const { return m_flow; }
    QString valueText() const;
    QString sourceText() const;
    // Administrators only; null or hidden otherwise.
    SegmentedChoice* modeChoice() const;
    // Shown to administrators while the rate is manual; null otherwise.
    RateField* field() const;
    KeyButton* saveButton() const;

private:
    void refresh();
    QCoro::Task<> setMode(QString mode);
    QCoro::Task<> save();

    ProviderWatcher m_watch;
    EuroRateFlow* m_flow;
    KeyCard* m_card;
    TextBlock* m_value;
    TextBlock* m_source;
    QWidget* m_adminBox;
    SegmentedChoice* m_mode;
    QWidget* m_manualBox;
    RateField* m_field;
    KeyButton* m_save;
};

} // namespace verallo

#pragma once

#include "app/ui/key_card.h"
#include "features/payments/data/rate_info.h"

#include <functional>

class QPushButton;

namespace verallo {

class TextBlock;

// One business rate on a list card: what 1 unit of the currency is worth in the base currency (or that it
// has no value yet), where it comes from, and "Poner" or "Cambiar" when it may be written.
class BusinessRateCard : public KeyCard {
    Q_OBJECT
public:
    // Without `onWrite` the card offers no button.
    BusinessRateCard(const RateInfo& rate, const QString& base, std::function<void()> onWrite,
                     QWidget* parent = nullptr);

    const QString& currency() const { return m_currency; }
    QString title() const;
    QString subtitle() const;
    // "Poner" or "Cambiar"; null without one.
    QPushButton* writeButton() const { return m_write; }

private:
    QString m_currency;
    TextBlock* m_title;
    TextBlock* m_subtitle;
    QPushButton* m_write = nullptr;
};

} // namespace verallo

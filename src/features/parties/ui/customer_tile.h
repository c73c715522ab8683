#pragma once

#include "features/parties/data/customer.h"
#include "features/parties/data/customer_row_texts.h"
#include "features/parties/ui/party_tile.h"

#include <QDateTime>

#include <functional>

namespace verallo {

// One customer of the book: the name, what is owed and since when (or the phone, or "Al día"), and at the
// end the amount owed in orange or red, or a green check for a customer who owes nothing. A tap opens the
// customer's page.
class CustomerTile : public PartyTile {
    Q_OBJECT
public:
    CustomerTile(std::function<void(const QString& id)> onOpen, QWidget* parent = nullptr);

    // Shows `customer` as it stands at `now`.
    void setCustomer(const Customer& customer, const QDateTime& now);
    const QString& customerId() const { return partyId(); }
    const CustomerRowTexts& texts() const { return m_texts; }

private:
    CustomerRowTexts m_texts;
};

// The theme colour of a customer figure's tone.
ThemeColor customerToneColor(CustomerTone tone);

} // namespace verallo

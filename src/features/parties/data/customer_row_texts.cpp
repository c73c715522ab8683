/*
 * Chooses the texts and tones of a customer's row in the book. Subtitle and amount are decided by
 * two separate chains over the same facts, and both keep an unknown debt apart from a settled one.
 */
#include "features/parties/data/customer_row_texts.h"

#include "core/money/money.h"

namespace verallo {

CustomerRowTexts customerRowTexts(const Customer& customer, const QDateTime& now) {
    CustomerRowTexts texts;
    texts.title = customer.name();
    const int days = customer.daysOwed(now);
    // Tested before plain owing, since a customer over the limit usually owes too and the warning
    // would be hidden.
    if (customer.overLimit()) {
        texts.subtitle = QStringLiteral("Pasa su límite de ") + Money::cup(*customer.creditLimit());
        texts.subtitleTone = CustomerTone::Danger;
        texts.subtitleBold = true;
    } else if (customer.isOwing()) {
        texts.subtitle =
            QStringLiteral("%1 %2 por cobrar · %3")
                .arg(customer.owedCount())
                .arg(customer.owedCount() == 1 ? QStringLiteral("venta") : QStringLiteral("ventas"),
                     ageText(days));
    } else if (!customer.owedKnown()) {
        // The server sent no figure: nothing says this customer is paid up.
        texts.subtitle = customer.phone().trimmed().isEmpty() ? QString() : customer.phone();
    } else {
        texts.subtitle = customer.phone().trimmed().isEmpty() ? QStringLiteral("Al día") : customer.phone();
    }
    if (!customer.owedKnown()) {
        texts.amount = kUnknownOwed;
        texts.amountTone = CustomerTone::Secondary;
    } else if (customer.isOwing()) {
        texts.amount = Money::cup(customer.owed());
        // A debt 14 days old within its limit is a Warning; at 15 days it turns to Danger.
        texts.amountTone =
            customer.overLimit() || days >= kOverdueDays ? CustomerTone::Danger : CustomerTone::Warning;
    } else {
        // Only the tone is set: a settled customer gets no amount text.
        texts.amountTone = CustomerTone::Success;
    }
    return texts;
}

} // namespace verallo

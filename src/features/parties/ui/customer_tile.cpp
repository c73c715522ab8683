/*
 * Turns a customer into the words and colours of a list row. customerRowTexts decides the texts
 * and tones for the given moment, customerToneColor maps the tones to theme colours, and
 * setCustomer styles the blocks before showParty passes the texts to the base tile. Each call
 * replaces m_texts, so one tile can show different customers in turn.
 */
#include "features/parties/ui/customer_tile.h"

#include "app/theme/app_colors.h"
#include "app/ui/text_block.h"

namespace verallo {

ThemeColor customerToneColor(CustomerTone tone) {
    switch (tone) {
    case CustomerTone::Danger:
        return AppColors::danger();
    case CustomerTone::Warning:
        return AppColors::warning();
    case CustomerTone::Success:
        return AppColors::success();
    case CustomerTone::Secondary:
        // Leaves the switch for the shared return, which also serves a value outside the
        // enumerators.
        break;
    }
    return AppColors::secondaryLabel();
}

CustomerTile::CustomerTile(std::function<void(const QString& id)> onOpen, QWidget* parent)
    : PartyTile(std::move(onOpen), 2, appTextTheme().bodySmall, withWeight(appTextTheme().bodyLarge, 700),
                parent) {
    setObjectName(QStringLiteral("customerTile"));
}

void CustomerTile::setCustomer(const Customer& customer, const QDateTime& now) {
    m_texts = customerRowTexts(customer, now);
    const AppTextTheme text = appTextTheme();
    TextStyle subtitle = m_texts.subtitleBold ? withWeight(text.bodySmall, 700) : text.bodySmall;
    subtitle.color = customerToneColor(m_texts.subtitleTone);
    subtitleBlock()->setStyle(subtitle);
    if (m_texts.amount) {
        TextStyle amount = withWeight(text.bodyLarge, 700);
        amount.color = customerToneColor(m_texts.amountTone);
        amountBlock()->setStyle(amount);
    }
    // Title "Ana" and subtitle "Al día" without an amount are spoken as "Ana, Al día"; an amount
    // adds ", debe " and the figure.
    QString spoken = m_texts.title + QStringLiteral(", ") + m_texts.subtitle;
    if (m_texts.amount)
        spoken += QStringLiteral(", debe ") + *m_texts.amount;
    showParty(customer.id(), m_texts.title, m_texts.subtitle, m_texts.amount, spoken);
}

} // namespace verallo

/*
 * Shows one customer of the list and can be refilled for another. The constructor lays the parts
 * out once with empty texts; setCustomer then writes the texts, tones and spoken label that
 * customerRowTexts derives. The end of the row holds either the amount owed or the check,
 * depending on whether those texts carry an amount.
 */
#include "features/customers/ui/customer_tile.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/text_block.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace verallo {

// Secondary breaks out of the switch to share the last return, so a value outside the enum gets
// the secondary colour too.
ThemeColor customerToneColor(CustomerTone tone) {
    switch (tone) {
    case CustomerTone::Danger:
        return AppColors::danger();
    case CustomerTone::Warning:
        return AppColors::warning();
    case CustomerTone::Success:
        return AppColors::success();
    case CustomerTone::Secondary:
        break;
    }
    return AppColors::secondaryLabel();
}

CustomerTile::CustomerTile(std::function<void(const QString& id)> onOpen, QWidget* parent)
    : KeyCard(new QWidget, {}, QMargins(16, 12, 14, 12), QMargins(0, 0, 0, 8), {}, KeyCardKind::List, parent),
      m_onOpen(std::move(onOpen)) {
    setObjectName(QStringLiteral("customerTile"));
    const AppTextTheme text = appTextTheme();
    auto* row = new QHBoxLayout(child());
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    m_title = new TextBlock(QString(), withWeight(text.bodyLarge, 600), 1);
    m_subtitle = new TextBlock(QString(), text.bodySmall, 2);
    words->addWidget(m_title);
    words->addWidget(m_subtitle);
    row->addLayout(words, 1);
    m_amount = new TextBlock(QString(), withWeight(text.bodyLarge, 700), 1, Qt::AlignRight);
    m_amount->setObjectName(QStringLiteral("owed"));
    row->addWidget(m_amount, 0, Qt::AlignVCenter);
    m_check = new QLabel(VrIcons::checkCircle.text());
    m_check->setObjectName(QStringLiteral("settled"));
    m_check->setTextFormat(Qt::PlainText);
    setTextStyle(m_check, VrIcons::font(24), AppColors::success());
    row->addWidget(m_check, 0, Qt::AlignVCenter);
    // The parts let the mouse through so that a click anywhere lands on the card. This must come
    // after the layouts are filled, because findChildren sees only the widgets already there.
    for (QWidget* part : child()->findChildren<QWidget*>())
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    setExcludeChildSemantics(true);
    // The id is read at the tap, so a refilled tile opens its present customer; before the first
    // setCustomer it is empty and a tap does nothing.
    setOnTap([this] {
        if (m_onOpen && !m_id.isEmpty())
            m_onOpen(m_id);
    });
}

void CustomerTile::setCustomer(const Customer& customer, const QDateTime& now) {
    m_id = customer.id();
    m_texts = customerRowTexts(customer, now);
    const AppTextTheme text = appTextTheme();
    m_title->setText(m_texts.title);
    TextStyle subtitle = m_texts.subtitleBold ? withWeight(text.bodySmall, 700) : text.bodySmall;
    subtitle.color = customerToneColor(m_texts.subtitleTone);
    m_subtitle->setStyle(subtitle);
    m_subtitle->setText(m_texts.subtitle);
    m_amount->setVisible(m_texts.amount.has_value());
    m_check->setVisible(!m_texts.amount.has_value());
    if (m_texts.amount) {
        TextStyle amount = withWeight(text.bodyLarge, 700);
        amount.color = customerToneColor(m_texts.amountTone);
        m_amount->setStyle(amount);
        m_amount->setText(*m_texts.amount);
    }
    // The children are left out of the semantics, so this label has to carry the whole row: title,
    // subtitle and, with a debt, ", debe " and the amount.
    QString label = m_texts.title + QStringLiteral(", ") + m_texts.subtitle;
    if (m_texts.amount)
        label += QStringLiteral(", debe ") + *m_texts.amount;
    setSemanticLabel(label);
}

} // namespace verallo

/*
 * Draws one business rate as a row of icon, two lines of text and an optional button. The
 * constructor decides everything from the RateInfo it is given, and the card watches no provider,
 * so a changed rate needs a new card. Whether the rate has a value drives the icon colour, the
 * title, the subtitle and the button's label together.
 */
#include "features/payments/ui/business_rate_card.h"

#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/theme/vr_icons.h"
#include "app/ui/text_block.h"
#include "core/money/money.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr VrIcon kDollar{0xE02F};
constexpr VrIcon kEuro{0xE030};

} // namespace

BusinessRateCard::BusinessRateCard(const RateInfo& rate, const QString& base, std::function<void()> onWrite,
                                   QWidget* parent)
    : KeyCard(new QWidget, {}, QMargins(16, 12, 12, 12), QMargins(0, 0, 0, 8), QString(), KeyCardKind::List,
              parent),
      m_currency(rate.currency) {
    setObjectName(QStringLiteral("rate-") + rate.currency);
    auto* row = new QHBoxLayout(child());
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* icon = new QLabel;
    icon->setTextFormat(Qt::PlainText);
    // Only "EUR" has its own icon; every other currency gets the dollar one.
    icon->setText((rate.currency == QLatin1String("EUR") ? kEuro : kDollar).text());
    icon->setAlignment(Qt::AlignCenter);
    icon->setFixedWidth(28);
    setTextStyle(icon, VrIcons::font(24), rate.value ? AppColors::accent() : AppColors::warning());
    row->addWidget(icon, 0, Qt::AlignVCenter);

    // With base "CUP", a USD rate reads "1 USD = ", the amount and " CUP"; without a value it
    // reads "Sin tasa del USD".
    const QString titleText = rate.value ? QStringLiteral("1 ") + rate.currency + QStringLiteral(" = ") +
                                               Money::amount(*rate.value) + QStringLiteral(" ") + base
                                         : QStringLiteral("Sin tasa del ") + rate.currency;
    QString subtitleText;
    if (!rate.value) {
        subtitleText = QStringLiteral("Escríbela para poder vender en ") + rate.currency;
    } else {
        // `mode` is optional, and an empty one is not equal to "auto", so a rate without a mode is
        // labelled "Manual".
        subtitleText = rate.mode == QStringLiteral("auto") ? QStringLiteral("Automática · elTOQUE")
                                                           : QStringLiteral("Manual");
        // The time is added for either mode, for example "Manual · 05/03 14:20".
        if (rate.fetchedAt)
            subtitleText += QStringLiteral(" · ") + rate.fetchedAt->toString(QStringLiteral("dd/MM HH:mm"));
    }
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    m_title = new TextBlock(titleText, withWeight(appTextTheme().bodyLarge, 600));
    TextStyle small = appTextTheme().bodySmall;
    small.color = AppColors::secondaryLabel();
    m_subtitle = new TextBlock(subtitleText, small);
    words->addWidget(m_title);
    words->addWidget(m_subtitle);
    row->addLayout(words, 1);

    // An empty function means the rate may not be written here: no button is made and `m_write`
    // stays null.
    if (onWrite) {
        m_write = new QPushButton(rate.value ? QStringLiteral("Cambiar") : QStringLiteral("Poner"));
        m_write->setObjectName(QStringLiteral("writeRate"));
        m_write->setProperty("variant", QStringLiteral("text"));
        // Cards side by side can carry the same button text, so the spoken name adds the currency:
        // "Cambiar la tasa del USD".
        m_write->setAccessibleName(m_write->text() + QStringLiteral(" la tasa del ") + rate.currency);
        // `onWrite` is moved into the connection and must not be used after this line.
        connect(m_write, &QPushButton::clicked, this, std::move(onWrite));
        row->addWidget(m_write, 0, Qt::AlignVCenter);
    }
}

QString BusinessRateCard::title() const {
    return m_title->text();
}

QString BusinessRateCard::subtitle() const {
    return m_subtitle->text();
}

} // namespace verallo

/*
 * Shows one person as a tappable card: title and subtitle on the left, and on the right either an
 * amount or a check mark. showParty fills the tile and stores the id that a tap hands to `onOpen`,
 * so the same tile can be filled again for another person.
 */
#include "features/parties/ui/party_tile.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme_changes.h"
#include "app/ui/text_block.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace verallo {

PartyTile::PartyTile(std::function<void(const QString& id)> onOpen, int subtitleLines,
                     const TextStyle& subtitle, const TextStyle& amount, QWidget* parent)
    : KeyCard(new QWidget, {}, QMargins(16, 12, 14, 12), QMargins(0, 0, 0, 8), {}, KeyCardKind::List, parent),
      m_onOpen(std::move(onOpen)) {
    const AppTextTheme text = appTextTheme();
    auto* row = new QHBoxLayout(child());
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    m_title = new TextBlock(QString(), withWeight(text.bodyLarge, 600), 1);
    m_subtitle = new TextBlock(QString(), subtitle, subtitleLines);
    words->addWidget(m_title);
    words->addWidget(m_subtitle);
    row->addLayout(words, 1);
    // Two lines at most, in half the row at most: a long amount wraps instead of squeezing the name away.
    m_amount = new TextBlock(QString(), amount, 2, Qt::AlignRight);
    m_amount->setObjectName(QStringLiteral("owed"));
    // Installed only once m_amount exists, because the filter uses it.
    child()->installEventFilter(this);
    row->addWidget(m_amount, 0, Qt::AlignVCenter);
    m_check = new QLabel(VrIcons::checkCircle.text());
    m_check->setObjectName(QStringLiteral("settled"));
    m_check->setTextFormat(Qt::PlainText);
    setTextStyle(m_check, VrIcons::font(24), AppColors::success());
    row->addWidget(m_check, 0, Qt::AlignVCenter);
    // Runs after all parts are made, so that each lets the mouse through to the card beneath.
    for (QWidget* part : child()->findChildren<QWidget*>())
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    setExcludeChildSemantics(true);
    setOnTap([this] {
        // Taps do nothing until showParty has given an id that is not empty.
        if (m_onOpen && !m_id.isEmpty())
            m_onOpen(m_id);
    });
}

bool PartyTile::eventFilter(QObject* watched, QEvent* event) {
    // A content width of 301 allows the amount 150; the lower bound of 1 covers a width of 0. The
    // event still goes on to KeyCard.
    if (watched == child() && event->type() == QEvent::Resize)
        m_amount->setMaximumWidth(std::max(1, child()->width() / 2));
    return KeyCard::eventFilter(watched, event);
}

void PartyTile::showParty(const QString& id, const QString& title, const QString& subtitle,
                          const std::optional<QString>& amount, const QString& spoken) {
    m_id = id;
    m_title->setText(title);
    m_subtitle->setText(subtitle);
    // Having a value decides, not its text: an empty string still counts as an amount and hides
    // the check mark.
    m_amount->setVisible(amount.has_value());
    m_amount->setText(amount.value_or(QString()));
    m_check->setVisible(!amount.has_value());
    setSemanticLabel(spoken);
}

} // namespace verallo

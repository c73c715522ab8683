/*
 * Lays out one tappable line: icon tile, a column of texts, chevron. The tap handler goes to the
 * FoldHeader base, and the tile and the texts let mouse events through, so that a click on them
 * reaches the row.
 */
#include "features/help/ui/help_row.h"

#include "app/theme/theme.h"
#include "app/ui/text_block.h"
#include "app/ui/tile_icon.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace verallo {

HelpRow::HelpRow(VrIcon icon, std::optional<ThemeColor> tint, QString title, QString subtitle,
                 std::function<void()> onTap, QWidget* parent)
    : FoldHeader(12, std::move(onTap), parent), m_title(std::move(title)), m_subtitle(std::move(subtitle)) {
    setObjectName(QStringLiteral("helpRow"));
    // The arguments were moved into the members, so from here on the text has to be read from
    // m_title and m_subtitle.
    setAccessibleName(m_title);
    setAccessibleLabel(m_subtitle.isEmpty() ? m_title : m_title + QStringLiteral(". ") + m_subtitle);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 12, 12);
    row->setSpacing(12);
    auto* tile = new TileIcon(icon, std::move(tint));
    row->addWidget(tile, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleText = new TextBlock(m_title, withWeight(appTextTheme().bodyLarge, 600), 2);
    titleText->setObjectName(QStringLiteral("helpRowTitle"));
    texts->addWidget(titleText);
    // Without a subtitle the column holds the title alone, and the label above is the bare title,
    // without the ". " that joins the two.
    if (!m_subtitle.isEmpty()) {
        auto* subtitleText = new TextBlock(m_subtitle, withSecondaryColor(appTextTheme().bodySmall));
        subtitleText->setObjectName(QStringLiteral("helpRowSubtitle"));
        texts->addWidget(subtitleText);
        subtitleText->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    row->addLayout(texts, 1);
    auto* chevron = new Chevron(20);
    chevron->setTurns(-0.25);
    row->addWidget(chevron, 0, Qt::AlignVCenter);
    for (QWidget* child : {static_cast<QWidget*>(tile), static_cast<QWidget*>(titleText)})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

} // namespace verallo

/*
 * Stacks given rows on one rounded card, with dividers between them and optional texts above and
 * below. The constructor builds everything once; afterwards only the footer's text and the text
 * styles change. The header and footer blocks are made without a style, and restyle fills it in,
 * both at the end of construction and on each palette change.
 */
#include "app/ui/grouped_section.h"

#include "app/theme/painting.h"
#include "app/theme/theme.h"
#include "app/ui/accessible_node.h"
#include "app/ui/key_card.h"
#include "app/ui/padded.h"
#include "app/ui/rounded_clip.h"
#include "app/ui/text_block.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace verallo {

namespace {

// A hairline that starts past the rows' leading icons.
class RowDivider : public QWidget {
public:
    RowDivider() {
        setFixedHeight(1);
        hideFromAccessibility(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The line starts 56 in; on a narrower widget the width is held at 0 instead of going
        // negative.
        painter.fillRect(QRect(56, 0, std::max(0, width() - 56), 1), AppColors::separator());
    }
};

} // namespace

GroupedSection::GroupedSection(QList<QWidget*> children, bool inset, std::optional<QString> header,
                               std::optional<QString> footer, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(inset ? 16 : 0, 0, inset ? 16 : 0, 24);
    layout->setSpacing(0);
    if (header) {
        m_header = new TextBlock(header->toUpper(), {});
        layout->addWidget(padded(m_header, QMargins(16, 0, 16, 6)));
    }
    // The rows are clipped to the same corner radii as the List card, so that a row's background
    // does not stick out at its corners.
    auto* rows = new RoundedClip(KeyCard::decorationFor(KeyCardKind::List).radii);
    auto* column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (qsizetype i = 0; i < children.size(); ++i) {
        // Dividers go before each row but the first, so three rows get two and a single row gets
        // none.
        if (i > 0) {
            column->addWidget(new RowDivider);
            ++m_dividers;
        }
        column->addWidget(children[i]);
    }
    m_card = new KeyCard(rows, nullptr, QMargins(), QMargins());
    layout->addWidget(m_card);
    if (footer) {
        m_footer = new TextBlock(*footer, {});
        layout->addWidget(padded(m_footer, QMargins(16, 6, 16, 0)));
    }
    restyle();
}

QString GroupedSection::footer() const {
    return m_footer ? m_footer->text() : QString();
}

void GroupedSection::setFooter(const QString& footer) {
    // Without a footer at construction there is no block to fill, and the call does nothing.
    if (!m_footer)
        return;
    m_footer->setText(footer);
    // An empty footer takes no room under the card.
    m_footer->parentWidget()->setVisible(!footer.isEmpty());
}

void GroupedSection::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Covers a palette change of the whole application as well as one of this widget alone.
    if (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::PaletteChange)
        restyle();
}

// The header and footer take their colours from the theme in force, so a switch to dark mode restyles them.
void GroupedSection::restyle() {
    const auto text = appTextTheme();
    if (m_header) {
        auto style = text.labelMedium;
        style.font.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
        m_header->setStyle(style);
    }
    if (m_footer)
        m_footer->setStyle(text.bodySmall);
}

} // namespace verallo

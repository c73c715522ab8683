#include "app/ui/grouped_section.h"

#include "app/theme/painting.h"
#include "app/theme/theme.h"
#include "app/ui/accessible_node.h"
#include "app/ui/key_card.h"
#include "app/ui/rounded_clip.h"
#include "app/ui/text_block.h"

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
        painter.fillRect(QRect(56, 0, std::max(0, width() - 56), 1), AppColors::separator());
    }
};

QWidget* padded(QWidget* widget, QMargins margins) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(margins);
    layout->addWidget(widget);
    return box;
}

} // namespace

GroupedSection::GroupedSection(QList<QWidget*> children, bool inset, std::optional<QString> header,
                               std::optional<QString> footer, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(inset ? 16 : 0, 0, inset ? 16 : 0, 24);
    layout->setSpacing(0);
    const auto text = appTextTheme();
    if (header) {
        auto style = text.labelMedium;
        style.font.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
        layout->addWidget(padded(new TextBlock(header->toUpper(), style), QMargins(16, 0, 16, 6)));
    }
    auto* rows = new RoundedClip(KeyCard::decorationFor(KeyCardKind::List).radii);
    auto* column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (qsizetype i = 0; i < children.size(); ++i) {
        if (i > 0) {
            column->addWidget(new RowDivider);
            ++m_dividers;
        }
        column->addWidget(children[i]);
    }
    m_card = new KeyCard(rows, nullptr, QMargins(), QMargins());
    layout->addWidget(m_card);
    if (footer)
        layout->addWidget(padded(new TextBlock(*footer, text.bodySmall), QMargins(16, 6, 16, 0)));
}

} // namespace verallo

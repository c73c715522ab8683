/*
 * Builds a card with a header over a child that folds, and keeps the parts in step. A click on the
 * header runs toggle(), which flips m_open and calls apply() to bring the body, the header and the
 * chevron to that state. The constructor ends with the same call, without animation.
 */
#include "features/statistics/ui/stats_fold.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/animated_size.h"
#include "app/ui/fold_header.h"
#include "app/ui/key_card.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/text_block.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace verallo {

StatsFold::StatsFold(VrIcon icon, QString title, QWidget* child, bool open, QWidget* parent)
    : QWidget(parent), m_child(child), m_open(open) {
    setObjectName(QStringLiteral("fold"));
    const AppTextTheme text = appTextTheme();
    auto* inside = new QWidget;
    auto* column = new QVBoxLayout(inside);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new FoldHeader(14, [this] { toggle(); });
    m_header->setAccessibleLabel(title);
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    auto* glyph = new TextBlock(icon.text(), TextStyle{VrIcons::font(20), AppColors::accent()});
    row->addWidget(glyph, 0, Qt::AlignVCenter);
    row->addWidget(new TextBlock(title, withWeight(text.bodyMedium, 700), 2), 1, Qt::AlignVCenter);
    m_chevron = new Chevron(20);
    row->addWidget(m_chevron, 0, Qt::AlignVCenter);
    // Clicks on the icon, title or chevron pass through to the header. This has to follow the
    // addWidget() calls, which make those widgets children of the header.
    for (QWidget* each : m_header->findChildren<QWidget*>())
        each->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(m_header);
    auto* childBox = new QWidget;
    auto* childLayout = new QVBoxLayout(childBox);
    // The margins belong to the box that folds, so the 14 pixels under the child disappear with it
    // when closed.
    childLayout->setContentsMargins(14, 0, 14, 14);
    childLayout->addWidget(child);
    m_body = new AnimatedSize(childBox, kFoldMs);
    column->addWidget(m_body);
    auto* card = new KeyCard(inside, {}, QMargins(), QMargins());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
    apply(false);
}

void StatsFold::toggle() {
    m_open = !m_open;
    apply(true);
}

void StatsFold::apply(bool animate) {
    // Asked again at each change, so the current motion setting counts; a duration of 0 makes the
    // body jump to its state.
    const int ms = motionDur(kFoldMs);
    m_body->setDuration(ms);
    m_body->setOpen(m_open, animate && ms > 0);
    m_header->setExpanded(m_open);
    m_chevron->setUp(m_open);
}

} // namespace verallo

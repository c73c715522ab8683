/*
 * Builds a foldable group of tools: a header that toggles on press, above a body that grows and
 * shrinks, both inside one rounded card. The open flag lives twice, in the section and in a
 * process-wide map keyed by id, so a section built again with the same id starts as the last one
 * was left. Changes of state pass through apply(), which brings the header, the body and the
 * chevron into line with the flag, at once or animated.
 */
#include "app/ui/accordion_section.h"

#include "app/theme/painting.h"
#include "app/theme/theme.h"
#include "app/ui/animated_size.h"
#include "app/ui/fold_header.h"
#include "app/ui/key_card.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/rounded_clip.h"
#include "app/ui/text_block.h"
#include "app/ui/tile_icon.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace verallo {

// The map is created on the first call and handed out by reference, so writes through it are seen
// by later sections. Sections with equal ids share one entry.
QHash<QString, bool>& accordionMemory() {
    static QHash<QString, bool> memory;
    return memory;
}

AccordionSection::AccordionSection(QString id, QString title, VrIcon icon, QList<QWidget*> children,
                                   QString subtitle, QWidget* parent)
    : QWidget(parent), m_id(std::move(id)), m_title(std::move(title)) {
    // Two plain tools next to a nested section of three give 2 + 3 = 5, the figure the header's
    // accessible label speaks.
    for (QWidget* child : children) {
        auto* nested = qobject_cast<AccordionSection*>(child);
        m_count += nested ? nested->count() : 1;
    }
    auto& memory = accordionMemory();
    m_open = memory.value(m_id, false);
    // An id seen for the first time is recorded as closed, so setId() on another section finds an
    // entry for it.
    if (!memory.contains(m_id))
        memory.insert(m_id, m_open);

    const auto text = appTextTheme();
    m_header = new FoldHeader(0, [this] { toggle(); });
    m_header->setMinimumHeight(56);
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(0);
    row->addWidget(new TileIcon(icon), 0, Qt::AlignVCenter);
    row->addSpacing(12);
    auto* words = new QVBoxLayout;
    words->setSpacing(0);
    words->addWidget(new TextBlock(m_title, withWeight(text.titleMedium, 600), 2));
    auto subtitleStyle = text.bodySmall;
    subtitleStyle.color = AppColors::secondaryLabel();
    words->addWidget(new TextBlock(std::move(subtitle), subtitleStyle, 2));
    row->addLayout(words, 1);
    m_chevron = new Chevron(20);
    row->addWidget(m_chevron, 0, Qt::AlignVCenter);
    m_header->setAccessibleLabel(m_title + QStringLiteral(", ") + QString::number(m_count) +
                                 QStringLiteral(" herramientas"));

    auto* tools = new QWidget;
    auto* column = new QVBoxLayout(tools);
    column->setContentsMargins(12, 0, 12, 12);
    column->setSpacing(0);
    for (QWidget* child : children)
        column->addWidget(child);
    m_body = new AnimatedSize(tools, kFoldMs);

    const CornerRadii radii = KeyCard::decorationFor(KeyCardKind::List).radii;
    auto* content = new RoundedClip(radii);
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(m_header);
    stack->addWidget(m_body);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 0, 16, 12);
    outer->addWidget(new KeyCard(content, nullptr, QMargins(), QMargins()));

    m_turn.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_turn, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { m_chevron->setTurns(v.toReal()); });
    apply(false);
}

// An id without an entry leaves the section as it is and adds nothing to the map; the next
// toggle() records it.
void AccordionSection::setId(const QString& id) {
    m_id = id;
    const auto& memory = accordionMemory();
    if (memory.contains(id) && memory.value(id) != m_open) {
        m_open = memory.value(id);
        apply(true);
    }
}

void AccordionSection::toggle() {
    m_open = !m_open;
    accordionMemory().insert(m_id, m_open);
    apply(true);
}

// The body's duration has to be set before setOpen(), which reads it when it starts the animation.
// A duration of 0 from motionDur() takes the same path as `animate` false.
void AccordionSection::apply(bool animate) {
    m_header->setExpanded(m_open);
    const int ms = animate ? motionDur(kFoldMs) : 0;
    m_body->setDuration(ms);
    m_body->setOpen(m_open, ms > 0);
    const qreal to = m_open ? 0.5 : 0.0;
    m_turn.stop();
    if (ms <= 0) {
        m_chevron->setTurns(to);
        return;
    }
    // Starting from the chevron's current angle lets a second press halfway turn it back from
    // where it stands, without a jump to 0 or 0.5.
    m_turn.setStartValue(m_chevron->turns());
    m_turn.setEndValue(to);
    m_turn.setDuration(ms);
    m_turn.start();
}

} // namespace verallo

/*
 * Shows a row of push buttons of which one at a time can be chosen. A click goes through the
 * button group to `chosen`, while `setSelected` moves the selection from code. Colours are baked
 * into a style sheet, so `changeEvent` has `restyle` build it again when the palette changes.
 */
#include "app/ui/segmented_choice.h"

#include "app/theme/app_colors.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>

namespace verallo {

SegmentedChoice::SegmentedChoice(const QStringList& labels, QWidget* parent)
    : QWidget(parent), m_group(new QButtonGroup(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_group->setExclusive(true);
    for (int i = 0; i < labels.size(); ++i) {
        auto* button = new QPushButton(labels[i], this);
        button->setCheckable(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The id is the position in `labels`, so the signal, the setter and the getters share one
        // index: 0 to 2 for three labels.
        m_group->addButton(button, i);
        layout->addWidget(button);
    }
    // `idClicked` comes from clicks and not from `setChecked`, so `setSelected` does not emit
    // `chosen`.
    connect(m_group, &QButtonGroup::idClicked, this, &SegmentedChoice::chosen);
    restyle();
}

void SegmentedChoice::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if ((event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::PaletteChange) &&
        !m_restyling)
        restyle();
}

// A track in the fill colour with the chosen segment lifted on a card; no check mark.
void SegmentedChoice::restyle() {
    // Setting a style sheet can itself bring a palette change here; the flag keeps `changeEvent`
    // from calling back in.
    m_restyling = true;
    setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 10px;"
                                 " padding: 9px 12px; font-weight: 500; }"
                                 "QPushButton:checked { background: %3; color: %4; font-weight: 600;"
                                 " border: 1px solid %5; }")
                      .arg(AppColors::fill().name(), AppColors::secondaryLabel().name(),
                           AppColors::card().name(), AppColors::label().name(),
                           AppColors::separator().name()));
    m_restyling = false;
}

void SegmentedChoice::setSelected(int index) {
    if (auto* button = m_group->button(index)) {
        button->setChecked(true);
        return;
    }
    // No segment: an exclusive group keeps one checked, so it lets go of it for a moment.
    if (QAbstractButton* checked = m_group->checkedButton()) {
        m_group->setExclusive(false);
        checked->setChecked(false);
        m_group->setExclusive(true);
    }
}

int SegmentedChoice::selected() const {
    // -1 when no segment is checked.
    return m_group->checkedId();
}

QAbstractButton* SegmentedChoice::segment(int index) const {
    return m_group->button(index);
}

} // namespace verallo

/*
 * Keeps a checkable button in step with a caller's predicate: construction, clicks and palette
 * changes all lead to sync(), which asks the predicate again and sets the check state and the icon
 * from the answer.
 */
#include "app/ui/choice_chip.h"

#include "app/theme/app_colors.h"

#include <QEvent>

namespace verallo {

ChoiceChip::ChoiceChip(const QString& label, std::function<bool()> chosen, std::function<void()> choose,
                       VrIcon icon, QWidget* parent)
    : QPushButton(label, parent), m_chosen(std::move(chosen)), m_icon(icon) {
    setObjectName(QStringLiteral("chip:") + label);
    setProperty("chip", true);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QPushButton::clicked, this, [this, choose = std::move(choose)] {
        // A click has already flipped the checked state by now, so sync() has to follow choose()
        // to put the predicate's answer in its place.
        choose();
        sync();
    });
    sync();
}

void ChoiceChip::sync() {
    const bool chosen = m_chosen();
    setChecked(chosen);
    if (chosen)
        setIcon(glyphIcon(VrIcons::check, 16, AppColors::onAccent()));
    else if (!m_icon.isNull())
        setIcon(glyphIcon(m_icon, 16, AppColors::secondaryLabel()));
    else
        setIcon(QIcon());
}

void ChoiceChip::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    // The glyph is drawn in the colour of the theme of the moment.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        sync();
}

} // namespace verallo

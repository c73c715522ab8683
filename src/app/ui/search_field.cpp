#include "app/ui/search_field.h"

#include "app/theme/app_colors.h"
#include "app/theme/focus_ring.h"
#include "app/theme/fonts.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QSignalBlocker>

namespace verallo {

SearchField::SearchField(const QString& placeholder, const QString& accessibleName, int iconSize,
                         std::function<void(const QString&)> onChanged, QWidget* parent)
    : QLineEdit(parent), m_iconSize(iconSize), m_onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("search"));
    setAccessibleName(accessibleName);
    setPlaceholderText(placeholder);
    setClearButtonEnabled(true);
    // The toolkit's clear button has no name of its own: unnamed, a screen reader reads nothing.
    if (auto* clear = findChild<QAction*>(QStringLiteral("_q_qlineeditclearaction"))) {
        clear->setText(QStringLiteral("Borrar búsqueda"));
        for (QObject* shown : clear->associatedObjects())
            if (auto* button = qobject_cast<QWidget*>(shown); button && button != this)
                button->setAccessibleName(clear->text());
    }
    m_icon = addAction(glyphIcon(VrIcons::search, iconSize, AppColors::secondaryLabel()), LeadingPosition);
    m_icon->setText(QStringLiteral("Buscar"));
    connect(this, &QLineEdit::textChanged, this, [this](const QString& typed) {
        if (m_onChanged)
            m_onChanged(typed);
    });
}

void SearchField::showText(const QString& text) {
    if (this->text() == text)
        return;
    const QSignalBlocker quiet(this);
    setText(text);
}

void SearchField::keyPressEvent(QKeyEvent* event) {
    // Held with Ctrl, Alt or Meta, Enter is a shortcut of the window (Ctrl+Enter charges the sale), not the
    // end of what was typed: the field lets it go by without acting on it.
    if (isEnterKey(*event) && isShortcutChord(*event)) {
        event->ignore();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void SearchField::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        m_icon->setIcon(glyphIcon(VrIcons::search, m_iconSize, AppColors::secondaryLabel()));
}

} // namespace verallo
